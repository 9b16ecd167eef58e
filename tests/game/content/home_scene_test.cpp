// The preloader and the home screen as the player meets them: the fade and the load at 3 s, the
// objects kept for the whole program, every control reachable, on screen and clear of the banner
// on several screens, what each control does when tapped, the purse and best score, the chosen
// runner beside the play button, and the click.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/animation.h"
#include "engine/render/render_system.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/locate.h"
#include "engine/ui/rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/content/content.h"
#include "game/content/home_scene.h"
#include "game/content/popup_templates.h"
#include "game/content/preloader_scene.h"
#include "game/frontend/ApplicationPopupManager.h"
#include "game/frontend/CharacterSelectionPopup.h"
#include "game/frontend/GameSettings.h"
#include "game/frontend/ManuContoller.h"
#include "game/frontend/Proloder.h"
#include "game/frontend/SettingPopup.h"
#include "game/frontend/SoundManager.h"
#include "game/progress/ChcekObjectLockOrUnlock.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/progress/GameData.h"
#include "game/services/GoogleAdMobController.h"
#include "game/services/LeaderbordController.h"
#include "game/services/ServiceClients.h"
#include "tests/support/scripted_clients.h"

#include "tests/support/frontend_world.h"

namespace fs = std::filesystem;

using test_support::FrontendWorld;

namespace {

// An upright rectangle in screen pixels with min at or below max on both axes, which overlaps()
// relies on; screenRect() sorts the corners to ensure it.
struct ScreenRect {
    glm::vec2 min, max;
    glm::vec2 centre() const { return (min + max) * 0.5f; }
    // Strict comparisons let controls touch without overlapping: 0 to 10 and 10 to 20 share only
    // an edge and pass.
    bool overlaps(const ScreenRect& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

// Runs the home screen with scripted services and reads it the way a finger would: find a control,
// take its rectangle on the screen, and ask the UI what a press at that point reaches. The checks
// thus cover drawing order and covering panels, not just the presence of objects.
class HomeSceneTest : public FrontendWorld {
protected:
    HomeSceneTest() : FrontendWorld("vr-home-") {
        // An empty scene stands in under the game-play index, so the play button has something to
        // load and these tests need not build a run.
        w.addScene(content::kGamePlayScene, "GamePlay", [](engine::World&) {});
    }

    // Converts both corners to pixels and sorts them, since the conversion may turn the vertical
    // axis over. The object must have a UIRect and be convertible to the screen, as both results
    // are dereferenced.
    ScreenRect screenRect(const engine::Object& o) {
        const engine::UIRect* r = o.get<engine::UIRect>();
        engine::UISystem& ui = engine::UISystem::of(w);
        const glm::vec2 a = *ui.toScreen(o, r->rect().min), b = *ui.toScreen(o, r->rect().max());
        return {glm::min(a, b), glm::max(a, b)};
    }
    // The selectable a press at this point goes to.
    engine::Selectable* pressedAt(glm::vec2 p) {
        // The first hit is the frontmost graphic. It may be a label or an icon inside a button, so
        // the search goes up through its parents. Null means that nothing was hit, or that the hit
        // graphic belongs to no control, such as a backdrop.
        const std::vector<engine::UIHit> hits = engine::UISystem::of(w).raycast(p);
        return hits.empty() ? nullptr : hits.front().object->getInParent<engine::Selectable>();
    }
    // Counts from the start of the audio output, so a test compares it with an earlier reading and
    // not with a fixed number.
    int clicks() { return int(engine::AudioSystem::of(w).nullOutput()->startCount("click")); }

    // Every named control: shown, the one a press at its centre reaches, on screen, above the
    // banner strip, and clear of the others.
    void expectReachable(const std::vector<std::string>& names) {
        const engine::Screen& screen = engine::RenderSystem::of(w).screen();
        const engine::Canvas* canvas = w.find("HomeCanvas")->get<engine::Canvas>();
        // The strip is given in canvas units and turned into pixels by the canvas scale: 100 units
        // at a factor of 0.5 take up 50 pixels.
        const float strip = content::kBannerStrip * canvas->scaleFactor(screen);
        std::vector<std::pair<std::string, ScreenRect>> seen;
        for (const std::string& name : names) {
            // "Page1/Button" gives "Button". For a name without a slash, rfind() returns npos, and
            // npos + 1 wraps round to 0, so the whole name is kept.
            const std::string leaf = name.substr(name.rfind('/') + 1);
            engine::Object* o = nullptr;
            // Takes the first object in the walk that has this name, is shown and can be pressed.
            // Hidden objects and plain graphics of the same name are passed over.
            w.forEachObject([&](engine::Object& x) {
                if (!o && x.name() == leaf && x.activeInHierarchy() && x.get<engine::Selectable>()) o = &x;
            });
            ASSERT_TRUE(o) << name;
            const ScreenRect r = screenRect(*o);
            EXPECT_EQ(pressedAt(r.centre()), o->get<engine::Selectable>()) << name << " is covered";
            // Half a pixel of tolerance on every side absorbs the rounding of the canvas scale.
            EXPECT_GE(r.min.x, -0.5f) << name;
            EXPECT_GE(r.min.y, -0.5f) << name;
            EXPECT_LE(r.max.x, float(screen.width) + 0.5f) << name;
            EXPECT_LE(r.max.y, float(screen.height) - strip + 0.5f) << name << " reaches into the banner strip";
            // Each control is compared with those already seen, so every pair is tested once.
            for (const auto& [other, rect] : seen) EXPECT_FALSE(r.overlaps(rect)) << name << " overlaps " << other;
            seen.emplace_back(name, r);
        }
    }
};

// All of these must be shown together on the bare home screen, because expectReachable() also
// checks them against one another.
const std::vector<std::string> kHomeControls = {"Settings", "Play",        "SpinWheel", "Characters",  "Home",
                                                "Help",     "Leaderboard", "Publisher", "Instructions"};

TEST_F(HomeSceneTest, PreloaderFadesAndLoadsHomeAtThreeSecondsKeepingSoundAndLeaderboard) {
    // Created before the scene loads, so that lines logged while loading are captured as well.
    engine::LogCapture cap;
    w.loadScene(content::kPreloaderScene);
    frames();
    Proloder* preloader = w.findFirst<Proloder>();
    ASSERT_TRUE(preloader);
    ASSERT_TRUE(preloader->fadeGroup);
    EXPECT_EQ(preloader->fadeGroup->object().name(), "Fade");  // the cover, found before anything else
    EXPECT_GT(preloader->fadeGroup->alpha(), 0.9f);
    SoundManager* sound = SoundManager::instance.get();
    LeaderbordController* board = LeaderbordController::instance.get();
    ASSERT_TRUE(sound);
    ASSERT_TRUE(board);

    // Steps as long as the next frame still ends before 3 s; the small slack absorbs the error of
    // the summed time. At 60 frames a second, 2.967 goes on, while at 2.983 the next frame would
    // reach 3.0 and the loop stops. The single frame after it must then bring the change of scene.
    while (w.time().time + kDt < 3.0 - 1e-6) {
        frames();
        ASSERT_EQ(w.activeScene().buildIndex, content::kPreloaderScene) << "at t = " << w.time().time;
        // Half a frame to either side picks the frame closest to 1.5 s, whatever the exact sum of
        // the steps.
        if (std::abs(w.time().time - 1.5) < kDt / 2) {
            EXPECT_LT(preloader->fadeGroup->alpha(), 0.05f);  // the logo shows in between
        }
    }
    frames();  // t = 3: the load takes effect at the end of this frame
    EXPECT_EQ(w.activeScene().buildIndex, content::kHomeScene);
    frames();
    // The same addresses as before the load show that the objects were carried over, not built
    // again.
    EXPECT_EQ(SoundManager::instance.get(), sound);
    EXPECT_EQ(LeaderbordController::instance.get(), board);
    EXPECT_TRUE(engine::AudioSystem::of(w).nullOutput()->playingClip("music_loop"));
    EXPECT_TRUE(cap.has("Index Inside 2"));  // the home entry is highlighted before the first frame

    // Back to the intro from the instructions: copies remove themselves, the music goes on unbroken.
    tap("Instructions");
    tap("Intro");
    frames();
    EXPECT_EQ(w.activeScene().buildIndex, content::kHomeScene);  // long past 3 s: home comes back at once
    // The preloader has been built a second time by now, so a count of one shows that the newer
    // copies are gone.
    EXPECT_EQ(w.findAll<SoundManager>().size(), 1u);
    EXPECT_EQ(w.findAll<LeaderbordController>().size(), 1u);
    EXPECT_EQ(w.findAll<ApplicationPopupManager>().size(), 1u);
    EXPECT_EQ(engine::AudioSystem::of(w).nullOutput()->startCount("music_loop"), 1u);
    for (const engine::LogLine& l : cap.lines()) EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
}

TEST_F(HomeSceneTest, HomeHoldsTheUnlockComponentTheAdControllerAndThePopupManager) {
    home();
    EXPECT_TRUE(fs::exists(DataEncriptionDecription::SaveFilePath()));  // loaded (made) before any run
    ASSERT_TRUE(GameData::gameInfo);
    // Runner 0 is unlocked in a fresh save, so there is a runner to play with before anything is
    // bought.
    EXPECT_TRUE(GameData::gameInfo->CheckIsCharacterAlreadyUnlocked(0));
    EXPECT_TRUE(ChcekObjectLockOrUnlock::instance);
    EXPECT_TRUE(GoogleAdMobController::instance);
    EXPECT_EQ(ads->ledger().bannersCreated, 1);
    ApplicationPopupManager* popups = ApplicationPopupManager::instance.get();
    ASSERT_TRUE(popups);
    ASSERT_TRUE(popups->img_Overlay);
    EXPECT_FALSE(popups->img_Overlay->activeSelf());
    const engine::Canvas* canvas = popups->object().get<engine::Canvas>();
    EXPECT_EQ(canvas->renderMode(), engine::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(canvas->worldCamera(), engine::Camera::main(w));
    // The popups need the higher order; with a lower one the home screen would be drawn over them.
    EXPECT_GT(canvas->sortingOrder(), w.find("HomeCanvas")->get<engine::Canvas>()->sortingOrder());
}

struct ScreenCase {
    int width, height;
};

// Adds a screen size as parameter to the home fixture, so each size gets a new program and nothing
// carries over from the last.
class HomeLayoutTest : public HomeSceneTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(HomeLayoutTest, EveryControlIsReachableOnScreenAndClearOfTheBanner) {
    // Set before home(), so the first layout is already made for this size.
    engine::RenderSystem::of(w).setScreenSize(GetParam().width, GetParam().height);
    home();
    expectReachable(kHomeControls);
    // The chosen entry grows: still clear of its neighbours and of the banner.
    tap("Leaderboard");
    // Gives the entry time to grow, as its rectangle has to be measured at the larger size.
    frames(6);
    expectReachable({"Help", "Leaderboard"});

    tap("Instructions");
    expectReachable({"Back", "Intro", "Restart"});
    EXPECT_FALSE(pressedAt(*at("Play")));  // the backdrop keeps the screen behind from reacting
    tap("Back");

    ApplicationPopupManager& popups = *ApplicationPopupManager::instance;
    // Opened by call and not through the menu, because only the layout of the popup matters here.
    popups.ShowPopup(PopupType::SETTING);
    // The popup grows in; its rectangles are right only once that has ended.
    frames(8);
    expectReachable(
        {"Close", "MusicToggle", "SoundToggle", "VibrationToggle", "Facebook", "YouTube", "LeaderBoard", "RateUs"});
    EXPECT_FALSE(pressedAt(*at("Play")));
    popups.currentPopupPrefab->get<SettingPopup>()->OnClickClose();
    frames();

    popups.ShowPopup(PopupType::PLAYER_SELECTION);
    frames(8);
    // The previews are numbered from 1, unlike the runners in the save, which start at 0.
    std::vector<std::string> controls = {"Close", "Previous", "Next", "Page1/Button"};
    for (int i = 1; i <= content::kRunnerCount; ++i) controls.push_back("Preview" + std::to_string(i));
    expectReachable(controls);
}

INSTANTIATE_TEST_SUITE_P(Screens, HomeLayoutTest,
                         ::testing::Values(ScreenCase{1280, 720}, ScreenCase{2400, 1080}, ScreenCase{1024, 768},
                                           ScreenCase{800, 480}, ScreenCase{2732, 2048}, ScreenCase{390, 844},
                                           ScreenCase{720, 1280}, ScreenCase{1080, 2340}, ScreenCase{768, 1024}),
                         [](const auto& info) {
                             // Names a case by its size, such as 1280x720. Test names may hold
                             // only letters, digits and underscores, so an x joins the numbers.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_F(HomeSceneTest, EachControlDoesWhatItShows) {
    home();
    engine::LogCapture cap;
    ApplicationPopupManager& popups = *ApplicationPopupManager::instance;
    // The counter is static and may carry a value from elsewhere in the program, so the test
    // compares against this reading and not against 0.
    const int counter = ManuContoller::intertialAdsCounter;

    tap("Settings");
    ASSERT_TRUE(popups.currentPopupPrefab);
    EXPECT_TRUE(popups.currentPopupPrefab->get<SettingPopup>());
    EXPECT_TRUE(popups.img_Overlay->activeSelf());
    tap("Settings_Popup/Close");
    EXPECT_FALSE(popups.img_Overlay->activeSelf());
    frames(4);  // the popup shrinks away, then goes
    EXPECT_FALSE(popups.currentPopupPrefab);

    tap("Characters");
    ASSERT_TRUE(popups.currentPopupPrefab);
    EXPECT_TRUE(popups.currentPopupPrefab->get<CharacterSelectionPopup>());
    // The enabled image is the highlight of a menu entry; it has to move back to home when the
    // popup closes.
    EXPECT_TRUE(w.find("Characters")->get<engine::Image>()->enabled());
    // Drops the lines captured so far, so the highlight line looked for below can only come from
    // closing the popup.
    engine::Log::clearCaptured();
    tap("CharacterSelection_Popup/Close");
    EXPECT_FALSE(popups.img_Overlay->activeSelf());
    // Closed: the bottom menu's highlight is back on home.
    EXPECT_TRUE(cap.has("Index Inside 2"));
    EXPECT_FALSE(w.find("Characters")->get<engine::Image>()->enabled());
    EXPECT_TRUE(w.find("Home")->get<engine::Image>()->enabled());

    // A popup whose template is missing (the wheel is not installed here) is logged, the overlay goes away.
    tap("SpinWheel");
    EXPECT_TRUE(cap.hasError("The popup template \"Popups/SpinWheel_Popup\" is missing; the overlay is hidden again."));
    EXPECT_FALSE(popups.img_Overlay->activeSelf());
    // With the overlay hidden, a press in the middle of the play button reaches a control again.
    EXPECT_TRUE(pressedAt(*at("Play")));

    tap("Help");
    ASSERT_FALSE(device.openedUrls.empty());
    // rfind() with position 0 can match only at the start, so this tests the beginning of the
    // address and leaves the rest of the message open.
    EXPECT_EQ(device.openedUrls.back().rfind("https://chat.test/491701234567?text=Hello%2C%20I", 0), 0u);
    tap("Publisher");
    EXPECT_EQ(device.openedUrls.back(), "https://publisher.test/");
    tap("Leaderboard");
    EXPECT_EQ(games->signInRequests, 1);  // signed out: it asks to sign in first
    tap("Home");
    EXPECT_TRUE(cap.has("Index Inside 2"));

    tap("Instructions");
    EXPECT_TRUE(w.find("InstructionPanel"));
    tap("Back");
    EXPECT_FALSE(w.find("InstructionPanel"));
    // The back key closes it too, and nothing else.
    tap("Instructions");
    w.input().keyPress(engine::Key::Escape);
    // The key stays down for one whole frame, so the press is seen before the release.
    frames();
    w.input().keyRelease(engine::Key::Escape);
    frames();
    EXPECT_FALSE(w.find("InstructionPanel"));
    EXPECT_EQ(w.activeScene().buildIndex, content::kHomeScene);

    // Nothing tapped so far may have counted; only the play button below adds one.
    EXPECT_EQ(ManuContoller::intertialAdsCounter, counter);
    tap("Play");
    frames();
    EXPECT_EQ(w.activeScene().buildIndex, content::kGamePlayScene);
    EXPECT_EQ(ManuContoller::intertialAdsCounter, counter + 1);
}

TEST_F(HomeSceneTest, ShowsThePurseAndTheBestScoreAsTheyChange) {
    // Stored before the screen is built, so the first text already has to show it.
    prefs.setInt("Vantor Run", 987);
    home();
    // Both labels are kept as pointers over the changes below, so the screen has to update them in
    // place.
    engine::Text* coins = w.find("Coins")->findChild("Count")->get<engine::Text>();
    engine::Text* best = w.find("BestScore")->findChild("Count")->get<engine::Text>();
    EXPECT_EQ(coins->text(), "0");
    EXPECT_EQ(best->text(), "BEST 987");
    GameData::gameInfo->Coins(1250);
    prefs.setInt("Vantor Run", 1234567);
    // One frame is enough for both labels, with no popup closed and no scene loaded in between.
    frames();
    EXPECT_EQ(coins->text(), "1,250");
    EXPECT_EQ(best->text(), "BEST 1,234,567");
    // Coins() sets the purse and does not add to it: adding -5 to 1250 would show 1,245 and not 0.
    GameData::gameInfo->Coins(-5);  // never shown below nothing
    frames();
    EXPECT_EQ(coins->text(), "0");
}

TEST_F(HomeSceneTest, TheChosenRunnerStandsBesideThePlayButtonAndFollowsTheChoice) {
    home();
    engine::Object* holder = w.find("Showcase");
    // Lists the names of the living children only, so a runner that was destroyed but is still
    // attached does not count as shown.
    auto shown = [&] {
        std::vector<std::string> names;
        for (engine::Transform* c : holder->transform().children())
            if (c->object().alive()) names.push_back(c->object().name());
        return names;
    };
    EXPECT_EQ(shown(), std::vector<std::string>{"Showcase_0"});
    // The purse gets exactly the 500 passed with runner 3 on the next line, so the purchase
    // succeeds with nothing to spare.
    GameData::gameInfo->Coins(500);
    ChcekObjectLockOrUnlock::instance->CheckPlayerAvatarUnlock(3, 500);
    frames();
    // One name and not two: the new runner takes the old one's place.
    EXPECT_EQ(shown(), std::vector<std::string>{"Showcase_3"});
}

TEST_F(HomeSceneTest, ButtonsClickWhenSoundIsOnAndOnlyThen) {
    home();
    const int before = clicks();
    tap("Home");
    EXPECT_EQ(clicks(), before + 1);
    prefs.setInt("IsSoundOn", 0);
    tap("Home");
    tap("Instructions");
    // Two more taps with the switch off leave the count at one above the start. The setting takes
    // effect at once, with no scene load.
    EXPECT_EQ(clicks(), before + 1);
}

}  // namespace
