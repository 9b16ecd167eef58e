// The popup templates as the home screen opens them: the settings switches, version line, links
// and close; the character selection's pages wired to their runners, previews and arrows that
// change the showcase, buying and choosing runners; the showcase models' idle.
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
#include "engine/ui/locate.h"
#include "engine/ui/pager.h"
#include "engine/ui/ui_system.h"
#include "game/content/content.h"
#include "game/content/home_scene.h"
#include "game/content/popup_templates.h"
#include "game/content/preloader_scene.h"
#include "game/frontend/ApplicationPopupManager.h"
#include "game/frontend/CharacterSelectionPopup.h"
#include "game/frontend/GameSettings.h"
#include "game/frontend/SettingPopup.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/progress/GameData.h"
#include "game/progress/SelectPlayerOnClick.h"
#include "game/services/ServiceClients.h"
#include "tests/support/scripted_clients.h"

#include "tests/support/frontend_world.h"

namespace fs = std::filesystem;

using test_support::FrontendWorld;

namespace {

// Tests start on the home screen, which the constructor opens, and act on it through taps, keys
// and frames. A popup is shown by the manager's ShowPopup, which leaves the live copy in
// currentPopupPrefab; open(), shownModel() and the tests read it from there. Runners and their
// models count from 0 while pages and previews count from 1, so runner 4 is Page5, Preview5 and
// Showcase_4. Popups grow, shrink and change pages over several frames, so those results are
// checked only after a wait.
class PopupsTest : public FrontendWorld {
protected:
    PopupsTest() : FrontendWorld("vr-popups-") { home(); }

    // Shows the popup as the game does and waits until it has reached full size, so that later
    // taps land on buttons at their final places. The reference is to the live copy, so it must
    // not be used once that popup has closed.
    engine::Object& open(PopupType type) {
        ApplicationPopupManager::instance->ShowPopup(type);
        frames(8);  // grown
        return *ApplicationPopupManager::instance->currentPopupPrefab;
    }
    // The picture is how a toggle shows its state, so tests compare this name with ui/toggle_on or
    // ui/toggle_off. The cast is unchecked: the toggle's target graphic has to be an Image.
    static std::string toggleSprite(engine::Toggle* t) {
        return static_cast<engine::Image*>(t->targetGraphic())->sprite();
    }
    // Needs the character selection to be the open popup. An empty string means that it shows no
    // model at the moment.
    std::string shownModel() {
        auto* popup = ApplicationPopupManager::instance->currentPopupPrefab->get<CharacterSelectionPopup>();
        return popup->showcasecharacter ? popup->showcasecharacter->name() : "";
    }
    // Finds the button through its page, since the pages share the child name "Button". Runner 0
    // is looked up on Page1 and runner 9 on Page10; the page and its button must exist, as nothing
    // here checks for null.
    SelectPlayerOnClick& runnerButton(int runner) {
        engine::Object* page = w.find("Page" + std::to_string(runner + 1));
        return *page->findChild("Button")->get<SelectPlayerOnClick>();
    }
};

TEST_F(PopupsTest, SettingsShowsTheStoredSwitchesTheVersionAndGrowsIn) {
    // The switches are stored before the popup opens, because it is the opening that has to pick
    // them up. Music is left alone and must come out on, which is the default.
    prefs.setInt("IsSoundOn", 0);
    prefs.setInt("IsVibrationOn", 2);  // anything but 1 is off
    ApplicationPopupManager::instance->ShowPopup(PopupType::SETTING);
    // Read before any frame has run: ShowPopup makes the popup at once, and it must start smaller
    // than full size. Calling open() here would skip past the growing that this test looks at.
    engine::Object& popup = *ApplicationPopupManager::instance->currentPopupPrefab;
    EXPECT_LT(popup.transform().localScale().x, 1.0f);
    frames(8);
    EXPECT_FLOAT_EQ(popup.transform().localScale().x, 1.0f);
    SettingPopup& s = *popup.get<SettingPopup>();
    EXPECT_EQ(toggleSprite(s.musicToggle.get()), "ui/toggle_on");
    EXPECT_EQ(toggleSprite(s.soundToggle.get()), "ui/toggle_off");
    EXPECT_EQ(toggleSprite(s.vibrationToggle.get()), "ui/toggle_off");
    EXPECT_EQ(s.buildVersionTxt->text(), "Version : 2.7.1");
    // Putting the switches into their stored state must not count as the player turning vibration
    // on, which is what makes the device buzz.
    EXPECT_EQ(device.vibrations, 0);
}

TEST_F(PopupsTest, SettingsTogglesFlipTheirSwitchWhenTapped) {
    struct Case {
        const char* toggle;
        const char* key;
    };
    open(PopupType::SETTING);
    // Each switch is taken from on to off and back, with the stored value and the picture checked
    // after both taps, so neither can change without the other.
    for (const Case& c : {Case{"MusicToggle", "IsMusicOn"}, Case{"SoundToggle", "IsSoundOn"},
                          Case{"VibrationToggle", "IsVibrationOn"}}) {
        engine::Toggle* t = w.find(c.toggle)->get<engine::Toggle>();
        // The starting value has to be 1, or the two taps would run the other way round and the
        // checks below would mean nothing.
        ASSERT_EQ(prefs.getInt(c.key), 1) << c.toggle;
        tap(c.toggle);
        EXPECT_EQ(prefs.getInt(c.key), 0) << c.toggle;
        EXPECT_EQ(toggleSprite(t), "ui/toggle_off") << c.toggle;
        tap(c.toggle);
        EXPECT_EQ(prefs.getInt(c.key), 1) << c.toggle;
        EXPECT_EQ(toggleSprite(t), "ui/toggle_on") << c.toggle;
    }
    // Three switches were turned on again, but only the vibration switch answers with a buzz. A
    // count of 3 would mean that the others buzz too, and 2 that turning it off does as well.
    EXPECT_EQ(device.vibrations, 1);  // turned on once
}

TEST_F(PopupsTest, SettingsButtonsOpenTheirPagesAndTheLeaderboardAndCloseHidesTheOverlay) {
    struct Case {
        const char* button;
        const char* url;
    };
    open(PopupType::SETTING);
    for (const Case& c :
         {Case{"Facebook", "https://facebook.test/maker"}, Case{"YouTube", "https://youtube.test/@maker"},
          Case{"RateUs", "https://store.test/store/apps/details?id=com.maker.game"}}) {
        // The path names the popup as well as the button, so a button of the same name on the home
        // screen behind it cannot be tapped instead.
        tap(std::string("Settings_Popup/") + c.button);
        // Stops the test before back() is called on an empty list, which would be undefined
        // behaviour.
        ASSERT_FALSE(device.openedUrls.empty()) << c.button;
        EXPECT_EQ(device.openedUrls.back(), c.url) << c.button;
    }
    // The scripted games client is signed in first, so the tap can lead straight to the board.
    // Comparing the whole list also proves that the board was shown just once.
    games->signedIn = true;
    tap("Settings_Popup/LeaderBoard");
    EXPECT_EQ(games->leaderboardsShown, std::vector<std::string>{"CgkIaaaaaaaaEAIQAw"});

    tap("Settings_Popup/Close");
    frames(4);  // the popup shrinks away, then goes
    EXPECT_FALSE(ApplicationPopupManager::instance->img_Overlay->activeSelf());
    EXPECT_FALSE(w.find("Settings_Popup"));
    // Opening again after the close must build a working popup, not hand back the one that has
    // gone.
    EXPECT_TRUE(open(PopupType::SETTING).get<SettingPopup>());  // a fresh copy
}

TEST_F(PopupsTest, CharacterPagesStandForRunnersZeroToNineWithTheirLooks) {
    engine::Object& popupObject = open(PopupType::PLAYER_SELECTION);
    CharacterSelectionPopup& popup = *popupObject.get<CharacterSelectionPopup>();
    // These checks are fatal because the loop below indexes the pages and models by runner and
    // would otherwise read past their ends.
    ASSERT_TRUE(popup.pagedRect);
    ASSERT_EQ(popup.pagedRect->pageCount(), content::kRunnerCount);
    ASSERT_EQ(popup.pagedRect->previews.size(), size_t(content::kRunnerCount));
    ASSERT_EQ(popup.showcaseCharacter.size(), size_t(content::kRunnerCount));
    // A fresh record: runner 0 owned and chosen, 1 and 2 free, the others too dear (the coins missing,
    // grouped as the card's price is).
    const char* captions[] = {"Selected",        "Unlock",         "Unlock",        "Need 500 more",
                              "Need 650 more",   "Need 800 more",  "Need 920 more", "Need 1,000 more",
                              "Need 1,200 more", "Need 1,500 more"};
    for (int i = 0; i < content::kRunnerCount; ++i) {
        SelectPlayerOnClick& b = runnerButton(i);
        // The ID on the button is what ties a page to a runner. It is checked together with the
        // page's place in the pager, so page order and runner order cannot drift apart.
        EXPECT_EQ(b.buttonID, i);
        EXPECT_EQ(popup.pagedRect->pages[size_t(i)]->object().name(), "Page" + std::to_string(i + 1));
        ASSERT_TRUE(b.money && b.lockIcon && b.selectedPlayerButtonText && b.button) << i;
        EXPECT_EQ(b.selectedPlayerButtonText->text(), captions[i]) << i;
        // The caption's shadow copy says the same, not the template's "Select".
        EXPECT_EQ(b.button->object().findChild("Face/CaptionShadow")->get<engine::Text>()->text(), captions[i]) << i;
        // Only runners 1 and 2 can be pressed: runner 0 is already chosen, and from runner 3 on
        // the coins are missing.
        EXPECT_EQ(b.button->interactable(), i > 0 && i < 3) << i;
        // The lock follows ownership, not price, so the free runners 1 and 2 still show it until
        // they are taken.
        EXPECT_EQ(b.lockIcon->activeSelf(), i != 0) << i;
        EXPECT_TRUE(popup.showcaseCharacter[size_t(i)]) << i;
    }
    // The card has its own texts beside the button's caption. Page1 is the chosen runner 0, Page3
    // the free runner 2 and Page10 runner 9, whose price equals the 1,500 coins its caption asks
    // for because a fresh record holds none.
    EXPECT_EQ(w.find("Page1")->findChild("Card/State")->get<engine::Text>()->text(), "SELECTED");
    EXPECT_EQ(w.find("Page3")->findChild("Card/Price")->get<engine::Text>()->text(), "FREE");
    EXPECT_EQ(w.find("Page10")->findChild("Card/Price")->get<engine::Text>()->text(), "1,500");
}

TEST_F(PopupsTest, PreviewsAndArrowsChangeThePageAndTheShowcase) {
    engine::Object& popupObject = open(PopupType::PLAYER_SELECTION);
    CharacterSelectionPopup& popup = *popupObject.get<CharacterSelectionPopup>();
    EXPECT_EQ(shownModel(), "Showcase_0");
    // The model hangs under characterParent and keeps its own offset there, so the position is
    // compared in local space and does not depend on where the popup stands.
    EXPECT_EQ(popup.showcasecharacter->parent(), popup.characterParent.get());
    const glm::vec3 local = popup.showcasecharacter->transform().localPosition();
    EXPECT_FLOAT_EQ(local.x, -0.5f);
    EXPECT_FLOAT_EQ(local.y, -33.3f);

    // Pages are numbered from 1, so Preview7 leads to page 7 and the model of runner 6. Its dot
    // lights up and the dot of the page just left goes out.
    tap("Preview7");
    frames(8);
    EXPECT_EQ(popup.pagedRect->currentPage(), 7);
    EXPECT_EQ(shownModel(), "Showcase_6");
    EXPECT_EQ(w.find("Preview7")->findChild("Dot")->get<engine::Image>()->sprite(), "ui/dot_on");
    EXPECT_EQ(w.find("Preview1")->findChild("Dot")->get<engine::Image>()->sprite(), "ui/dot_off");
    tap("Next");
    frames(8);
    EXPECT_EQ(popup.pagedRect->currentPage(), 8);
    EXPECT_EQ(shownModel(), "Showcase_7");
    // Two steps back from page 8 give page 6, and so Showcase_5. The wait comes after both taps,
    // so the model must end on the last page asked for and not on one passed on the way.
    tap("Previous");
    tap("Previous");
    frames(8);
    EXPECT_EQ(shownModel(), "Showcase_5");
    EXPECT_EQ(popup.characterParent->transform().childCount(), 1u);  // one model at a time

    // The arrow keys page as the arrows do; the home screen's Enter under the popup plays nothing.
    auto key = [&](engine::Key k) {
        // The key stays down for one frame so that the press is seen, and is then released so that
        // the next call counts as a new press. The longer wait lets the page and its model settle.
        w.input().keyPress(k);
        frames();
        w.input().keyRelease(k);
        frames(8);
    };
    // From page 6, Right gives page 7 and the two Lefts give page 5.
    key(engine::Key::Right);
    EXPECT_EQ(popup.pagedRect->currentPage(), 7);
    EXPECT_EQ(shownModel(), "Showcase_6");
    key(engine::Key::Left);
    key(engine::Key::Left);
    EXPECT_EQ(popup.pagedRect->currentPage(), 5);
    key(engine::Key::Enter);
    key(engine::Key::Space);
    // The home screen is still loaded under the popup, so Enter or Space reaching it would start a
    // run and change the active scene.
    EXPECT_EQ(w.activeScene().buildIndex, content::kHomeScene);

    // The arrows go round at both ends.
    tap("Preview1");
    frames(8);
    // Back from page 1 wraps to page 10 with Showcase_9, and forward from there wraps to page 1.
    tap("Previous");
    frames(8);
    EXPECT_EQ(popup.pagedRect->currentPage(), content::kRunnerCount);
    EXPECT_EQ(shownModel(), "Showcase_" + std::to_string(content::kRunnerCount - 1));
    tap("Next");
    frames(8);
    EXPECT_EQ(popup.pagedRect->currentPage(), 1);
}

TEST_F(PopupsTest, BuyingARunnerWithEnoughCoinsChoosesItAndSavesIt) {
    // The purse holds exactly the price of runner 4, so the purchase must be allowed at equality
    // and leave 0 coins.
    GameData::gameInfo->Coins(650);
    open(PopupType::PLAYER_SELECTION);
    tap("Preview5");
    frames(8);
    // Made just before the tap, so the line it finds comes from the purchase and not from opening
    // or paging.
    engine::LogCapture celebration;
    tap("Page5/Button");
    EXPECT_TRUE(celebration.has("Runner 4 bought.")) << "celebrated";
    EXPECT_TRUE(w.find("BurstCoin")) << "with a burst of coins";
    ASSERT_TRUE(GameData::gameInfo);
    EXPECT_EQ(GameData::gameInfo->Coins(), 0);
    EXPECT_EQ(GameData::gameInfo->savedSelectedPlayer(), 4);
    EXPECT_TRUE(GameData::gameInfo->CheckIsCharacterAlreadyUnlocked(4));
    EXPECT_EQ(runnerButton(4).selectedPlayerButtonText->text(), "Selected");
    // The bought runner's button changes with the tap itself, while the one that loses the choice
    // is given another frame to catch up.
    frames();
    EXPECT_EQ(runnerButton(0).selectedPlayerButtonText->text(), "Select");
    EXPECT_EQ(w.find("Page5")->findChild("Card/State")->get<engine::Text>()->text(), "SELECTED");
    EXPECT_EQ(w.find("Page5")->findChild("Card")->get<engine::Image>()->sprite(), "ui/card_selected");
    EXPECT_EQ(w.find("Page1")->findChild("Card/State")->get<engine::Text>()->text(), "OWNED");
    // The record is copied and the coins in memory are then changed on purpose. Reading the file
    // must bring the copied state back, so equality proves that the purchase was saved and not
    // merely left in memory.
    const GameData bought = *GameData::gameInfo;
    GameData::gameInfo->Coins(12345);
    ASSERT_TRUE(DataEncriptionDecription().DataDecription());  // the file holds the purchase
    EXPECT_EQ(*GameData::gameInfo, bought);

    // Too dear: the button cannot be pressed and nothing changes.
    GameData::gameInfo->Coins(100);
    tap("Preview10");
    frames(8);
    tap("Page10/Button");
    EXPECT_EQ(GameData::gameInfo->Coins(), 100);
    EXPECT_EQ(GameData::gameInfo->savedSelectedPlayer(), 4);

    tap("CharacterSelection_Popup/Close");
    frames(4);  // the popup shrinks away, then goes
    EXPECT_FALSE(ApplicationPopupManager::instance->img_Overlay->activeSelf());
    EXPECT_FALSE(w.find("CharacterSelection_Popup"));
    // The popup was left on page 10, so its own model was Showcase_9 and has to go with it.
    // Looking is not choosing: the home screen shows runner 4, the last one bought.
    EXPECT_FALSE(w.find("Showcase_9"));
    EXPECT_TRUE(w.find("Showcase_4"));  // the home screen's own model shows the new choice
}

TEST_F(PopupsTest, ShowcaseModelsIdleOnTheirTwoFramesAndBreathe) {
    engine::LogCapture cap;
    for (int runner = 0; runner < content::kRunnerCount; ++runner) {
        // The model is built straight from its template without the popup, so this tests the idle
        // animation alone.
        engine::Object* model = w.instantiate(content::showcaseTemplatePath(runner));
        ASSERT_TRUE(model) << runner;
        engine::Image* body = model->findChild("Body")->get<engine::Image>();
        const std::string frame = "run/runner_" + std::to_string(runner) + "_idle_";
        // One frame lets the animation start. The picture is then 0 after 0.05 s, 1 after 0.55 s
        // and 0 again after 1.05 s, which shows that the two frames loop.
        frames();
        EXPECT_EQ(body->sprite(), frame + "0");
        frames(10);  // 0.55 s
        EXPECT_EQ(body->sprite(), frame + "1");
        const glm::vec3 scale = body->transform().localScale();
        // The body must be stretched at this moment, but by no more than 3 percent, so the
        // breathing stays slight.
        EXPECT_GT(scale.y, 1.0f);
        EXPECT_LE(scale.y, 1.03f);
        frames(10);
        EXPECT_EQ(body->sprite(), frame + "0");
        model->destroy();
    }
    // A picture that cannot be found would show up as an error in the log, so the whole capture is
    // searched once every runner has been drawn.
    for (const engine::LogLine& l : cap.lines()) EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
}

TEST_F(PopupsTest, EveryPictureAndFontThePopupsNameExists) {
    engine::LogCapture cap;
    // The character selection is opened one frame after the settings are told to close, so this
    // also covers one popup arriving while the other may still be leaving.
    open(PopupType::SETTING).get<SettingPopup>()->OnClickClose();
    frames();
    open(PopupType::PLAYER_SELECTION);
    // Ten steps from page 1 visit each of the other pages and wrap back to the first, so every
    // runner's page and model is drawn at least once before the log is read.
    for (int i = 0; i < content::kRunnerCount; ++i) {
        tap("Next");
        frames(6);
    }
    for (const engine::LogLine& l : cap.lines()) EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
}

}  // namespace

namespace {
TEST_F(PopupsTest, EscapeClosesTheOpenPopupAsItsCloseButtonWould) {
    // Both popups go through the same steps in turn, so the second round also shows that a popup
    // can be opened after one was closed by key.
    for (PopupType type : {PopupType::SETTING, PopupType::PLAYER_SELECTION}) {
        open(type);
        w.input().keyPress(engine::Key::Escape);
        frames();
        // The key has to come up again, or the next round's press would not be a new one. The wait
        // then covers the shrinking, after which the manager must hold no popup.
        w.input().keyRelease(engine::Key::Escape);
        frames(8);
        EXPECT_FALSE(ApplicationPopupManager::instance->img_Overlay->activeSelf());
        EXPECT_FALSE(ApplicationPopupManager::instance->currentPopupPrefab);
    }
    // Nothing open: Escape on the home screen does nothing.
    w.input().keyPress(engine::Key::Escape);
    frames(2);
    EXPECT_EQ(w.activeScene().buildIndex, content::kHomeScene);
}
}  // namespace
