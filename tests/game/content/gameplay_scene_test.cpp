// The game-play scene as the player meets it, headless: one run from the start to the saved
// purse, the view with its holder and catcher on every screen shape and the recycling they drive,
// the ten runners, the save loaded only when nobody loaded it, the sounds, the sky.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/moving_body.h"
#include "engine/render/animation.h"
#include "engine/render/camera.h"
#include "engine/render/renderers.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "game/autoplay/Bot.h"
#include "game/content/run_templates.h"
#include "game/frontend/SoundManager.h"
#include "game/run/CloudSpawnner.h"
#include "game/run/Obstcialsmove.h"
#include "game/run/Player.h"
#include "game/run/Score.h"
#include "game/stage/FollowCamera.h"
#include "tests/support/program_world.h"

namespace {

namespace gp = content::gameplay;
using content::run::kTrackTop;

// Drives a whole headless program frame by frame and reads the result back from the objects of the
// loaded scene, found by name. Tests load the scene through startScene(), give input through tap()
// or the bot, then step the world. holder(), camera() and cameraX() dereference what they look up
// without a check, so they may be called only once the game-play scene stands. Nothing here caches
// an object, which is why the helpers stay valid when a test loads the scene again.
class GameplaySceneTest : public ::testing::Test, public test_support::ProgramWorld {
protected:
    engine::Object& holder() { return *w.find("PlayerHolder"); }
    engine::Camera& camera() { return *engine::Camera::main(w); }
    float cameraX() { return camera().transform().position().x; }
    // The orthographic size is half the height of the view in world units, so multiplying by the
    // aspect gives half its width. At 1280 x 720 with a size of 3.6 this is 3.6 * 1280 / 720 =
    // 6.4.
    float halfView() {
        const glm::vec2 s = engine::RenderSystem::of(w).screen().size();
        return camera().orthographicSize() * s.x / s.y;
    }
    // Returns the label's text, or a marker holding the path when the object or its Text is
    // missing. A wrong path therefore fails a comparison with a readable message and does not
    // crash.
    std::string text(const std::string& path) {
        engine::Object* o = nullptr;
        const size_t slash = path.find('/');
        // The first part of the path is searched in the world and the rest below it:
        // "HudCanvas/Coins/Count" finds HudCanvas, then its descendant "Coins/Count". Without a
        // slash, substr() takes the whole path and the root itself is used.
        if (engine::Object* root = w.find(path.substr(0, slash)))
            o = slash == std::string::npos ? root : root->findChild(path.substr(slash + 1));
        engine::Text* t = o ? o->get<engine::Text>() : nullptr;
        return t ? t->text() : "<no label " + path + ">";
    }
    // The scene counts as revealed once the covering image exists and is inactive. With no
    // controller or no image the answer is false, so a scene that was built incompletely shows up
    // as a timeout in startScene().
    bool revealed() {
        const GameController* gc = GameController::instance.get();
        return gc && gc->imgShowScene && !gc->imgShowScene->object().activeInHierarchy();
    }
    // Loads the scene and waits up to 120 frames for the reveal. The assertion returns from this
    // helper only, so a test goes on to its next line even when the reveal failed.
    void startScene() {
        w.loadScene(content::kGamePlayScene);
        frames();  // the load takes effect at the end of the frame
        ASSERT_TRUE(framesUntil([&] { return revealed(); }, 120)) << "the reveal never ended";
    }
    // Lets the bot play.
    void play(autoplay::Bot& bot, float seconds) {
        // Adding 0.5 rounds to the nearest whole frame. If the division gives 89.99, the sum is
        // 90.49 and the cast yields 90, where a bare cast would lose a frame.
        for (int i = 0; i < int(seconds / kDt + 0.5f); ++i) {
            // The bot acts before the step, so its decision for a frame is already in place when
            // that frame is simulated.
            bot.beforeFrame(w);
            w.step(kDt);
        }
    }
    engine::NullAudioOutput& audio() { return *engine::AudioSystem::of(w).nullOutput(); }
    // Counts the coins of every segment in the row whose own active flag is off. It reads
    // activeSelf(), so a coin below an inactive parent is not mistaken for one that was picked up.
    int hiddenCoins() {
        int hidden = 0;
        for (const auto& segment : Obstical::instance->spikes)
            for (const auto& coin : segment->get<Obstcialsmove>()->coins) hidden += coin->activeSelf() ? 0 : 1;
        return hidden;
    }
};

// One world carries through all the stages, so each part starts from what the one before left: the
// tap begins the run, the run fills the purse, the death saves it, and both the second run and the
// way home start from that save. A stage cannot be moved or removed on its own.
TEST_F(GameplaySceneTest, OneRunFromTheTapToTheSavedPurseThenPlayAgainAndHome) {
    startScene();
    GameController* gc = GameController::instance.get();
    ASSERT_TRUE(gc && gc->currentPlayer);
    EXPECT_TRUE(w.find(gp::kTapToStart));
    EXPECT_EQ(text("HudCanvas/Coins/Count"), "0");
    EXPECT_EQ(text("HudCanvas/BestScore/Label"), "Best Score : 0");
    EXPECT_TRUE(audio().playingClip("music_loop"));

    // The tap that starts the run does not flip; the text goes 0.3 s later; the runner walks.
    tap();
    EXPECT_TRUE(Obstical::tabToStart);
    EXPECT_FLOAT_EQ(holder().transform().position().y, GameController::kUpperY);
    seconds(0.3f);
    EXPECT_FALSE(w.find(gp::kTapToStart));
    // The animator sits on the avatar's first child, not on the avatar. This raw pointer is last
    // read while the death state plays, before currentPlayer is emptied.
    engine::Animator* anim = gc->currentPlayer->transform().child(0)->object().get<engine::Animator>();
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->currentState(), "PlayerWalk");

    // The bot plays a while: flips both ways, picks up coins, counts points.
    autoplay::Bot bot;
    // The sets collect every height and every mirror value seen in any frame. Comparing them later
    // with exactly two values proves that the holder switches sides at once: a single in-between
    // frame would add a third value.
    std::set<float> heights;
    std::set<float> mirrors;
    for (int i = 0; i < int(15.0f / kDt); ++i) {
        bot.beforeFrame(w);
        w.step(kDt);
        heights.insert(holder().transform().position().y);
        mirrors.insert(holder().transform().localScale().y);
    }
    ASSERT_FALSE(Collectoranddestroyer::isGameOver);
    EXPECT_EQ(heights, (std::set<float>{GameController::kLowerY, GameController::kUpperY}));
    EXPECT_EQ(mirrors, (std::set<float>{-1.0f, 1.0f}));
    // Every view of the coins must agree with this one number: the hidden coins, the label and the
    // sounds started. A coin that counted twice or sounded twice would break one of the
    // comparisons.
    const int coins = gc->coinCount;
    EXPECT_GT(coins, 3);
    EXPECT_EQ(hiddenCoins(), coins) << "every coin picked up is hidden";
    EXPECT_EQ(text("HudCanvas/Coins/Count"), std::to_string(coins));
    // The 0.3 s of walking and the 15 s with the bot must have brought at least 14 points.
    EXPECT_GE(gc->scoreCount, 14);
    EXPECT_EQ(text("HudCanvas/Score/Count"), std::to_string(gc->scoreCount));
    EXPECT_EQ(audio().startCount("coin"), uint64_t(coins));

    // Left alone, the runner meets the next spike on its side.
    ASSERT_TRUE(framesUntil([] { return Collectoranddestroyer::isGameOver; }, int(20.0f / kDt)));
    EXPECT_EQ(audio().startCount("death"), 1u);
    // Score and purse are read again in the frame of the death, since both can have grown after
    // the bot stopped. The panel, the stored best and the save are compared with these values.
    const int score = gc->scoreCount;
    const int purse = gc->coinCount;
    frames();
    EXPECT_EQ(anim->currentState(), "PlayerDead");
    EXPECT_FALSE(w.find(gp::kGameOverPanel)) << "the panel waits for the death's second";
    // The 0.05 s on top of the death's second keeps the rounding to whole frames from ending the
    // wait just short of the panel.
    seconds(1.05f);
    EXPECT_FALSE(gc->currentPlayer);
    ASSERT_TRUE(w.find(gp::kGameOverPanel));
    // Exactly one vibration for the whole run, although the bot has flipped many times: the death
    // vibrates, a flip does not.
    EXPECT_EQ(device.vibrations, 1);
    const std::string panel = std::string(gp::kGameOverPanel) + "/Panel/";
    EXPECT_EQ(text(panel + "ScoreNumber"), std::to_string(score));
    // The run began with a best of 0, so its own score is the best as well.
    EXPECT_EQ(text(panel + "BestNumber"), std::to_string(score));
    EXPECT_EQ(text(panel + "XPNumber"), std::to_string(Score::instance->xpPointCount));
    EXPECT_EQ(prefs.getInt("Vantor Run"), score);
    // One more frame passes before the save is read, so a purse written in the frame after the
    // panel still counts.
    frames();
    EXPECT_EQ(savedCoins(), purse);

    // Play again: a new run, counted for the interstitials, with the purse as saved.
    // A tap while the panel pops in presses nothing; once it is in, play again.
    ASSERT_TRUE(tap(std::string(gp::kGameOverPanel) + "/Panel/" + gp::kPlayAgainButton));
    // The tap above returned true and yet the counter stands still. The result of tap() therefore
    // does not prove that a button reacted; only the effect does.
    EXPECT_EQ(ManuContoller::intertialAdsCounter, 0);
    // Thirty frames let the panel finish popping in, after which the same tap works.
    frames(30);
    ASSERT_TRUE(tap(std::string(gp::kGameOverPanel) + "/Panel/" + gp::kPlayAgainButton));
    EXPECT_EQ(ManuContoller::intertialAdsCounter, 1);
    frames();
    ASSERT_TRUE(GameController::instance);
    // From here on gc is only compared by address and never dereferenced, because it belongs to
    // the scene that was just replaced.
    EXPECT_NE(GameController::instance.get(), gc);
    // Both flags are static and outlive a scene load. If they kept their values, the second run
    // would begin as already started and already lost.
    EXPECT_FALSE(Obstical::tabToStart);
    EXPECT_FALSE(Collectoranddestroyer::isGameOver);
    EXPECT_EQ(text("HudCanvas/Coins/Count"), std::to_string(purse));
    EXPECT_EQ(text("HudCanvas/BestScore/Label"), "Best Score : " + std::to_string(score));

    // Straight into the first spike, then home.
    ASSERT_TRUE(framesUntil([&] { return revealed(); }, 120));
    // No bot this time: after the starting tap nobody flips, so the runner reaches the spike by
    // itself.
    tap();
    ASSERT_TRUE(framesUntil([&] { return w.find(gp::kGameOverPanel) != nullptr; }, int(20.0f / kDt)));
    frames(32);  // the buttons are live
    ASSERT_TRUE(tap(std::string(gp::kGameOverPanel) + "/Panel/" + gp::kHomeButton));
    EXPECT_EQ(w.activeScene().buildIndex, content::kHomeScene);
    // Going home leaves the counter at 1; only playing again raised it.
    EXPECT_EQ(ManuContoller::intertialAdsCounter, 1);
}

struct ScreenShape {
    int width, height;
};

// From 21:9 to a phone held upright: the runner and the next 1.5 s of track at the speed of the
// moment are in view, as the run starts and at the schedule's top speed.
TEST_F(GameplaySceneTest, EveryScreenShapeShowsTheRunnerAndTheNextSecondAndAHalfOfTrack) {
    for (const ScreenShape shape : {ScreenShape{1024, 768}, ScreenShape{1280, 720}, ScreenShape{1680, 720},
                                    ScreenShape{720, 1280}, ScreenShape{1080, 2400}}) {
        SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height));
        // The size is set before any scene loads, so everything laid out while loading sees this
        // shape.
        engine::RenderSystem::of(w).setScreenSize(shape.width, shape.height);
        w.loadScene(content::kPreloaderScene);
        frames();
        startScene();
        // Fetched anew in each round, because the course of the previous shape went with its
        // scene.
        Obstical& course = *Obstical::instance;
        auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            const float runnerX = holder().transform().position().x;
            const float runnerHalf = 0.35f;
            EXPECT_GE(runnerX - runnerHalf, cameraX() - halfView()) << "the runner is in view";
            // At the top speed of 6.5 units a second, 1.5 * 6.5 = 9.75 units must lie between the
            // runner and the right edge of the view.
            EXPECT_GE(cameraX() + halfView() - runnerX, 1.5f * course.cameraMoveSpeed) << "track ahead";
            // The size is half the height of the view, so the distance of the lower lane from the
            // middle plus one unit must fit into it.
            EXPECT_LE(std::abs(GameController::kLowerY) + 1.0f, camera().orthographicSize()) << "the track's height";
        };
        check("at the start");
        // Multiplying crosswise compares the aspect with 16:9 without rounding: 1280 * 9 and 720 *
        // 16 are both 11520. Of the shapes listed, only this one passes.
        if (shape.width * 9 == shape.height * 16) {
            EXPECT_FLOAT_EQ(camera().orthographicSize(), 3.6f) << "as designed";
        }
        autoplay::Bot bot;
        // No tap comes first: the bot starts the run itself.
        play(bot, 1.5f);
        course.timer = 65.0f;  // the schedule's fastest stretch
        play(bot, 3.0f);
        // The speed and the view are worth checking only while the run is going, so a lost run
        // ends the test here.
        ASSERT_FALSE(Collectoranddestroyer::isGameOver);
        ASSERT_FLOAT_EQ(course.cameraMoveSpeed, 6.5f);
        check("at top speed");
    }
}

TEST_F(GameplaySceneTest, HolderCatcherAndTrackKeepWithTheViewAndEachSegmentGoesAheadOnceItHasLeftTheView) {
    for (const ScreenShape shape :
         {ScreenShape{1280, 720}, ScreenShape{2400, 1080}, ScreenShape{1024, 768}, ScreenShape{720, 1280}}) {
        SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height));
        engine::RenderSystem::of(w).setScreenSize(shape.width, shape.height);
        w.loadScene(content::kPreloaderScene);  // a fresh game-play scene each time
        frames();
        startScene();
        Obstical& course = *Obstical::instance;
        const engine::Object& catcher = *w.find("Catcher");
        const engine::Object& track = *w.find("Track");

        // Moving bodies: the runner and the catcher, nothing of the course.
        EXPECT_TRUE(GameController::instance->currentPlayer->get<engine::Collider>()->attachedBody());
        EXPECT_TRUE(catcher.get<engine::Collider>()->attachedBody());
        // Adds up the widths of all segments. A segment that moves by this sum lands directly
        // behind the last one: with three segments of 20 units at 0, 20 and 40, the first goes to
        // 60.
        float row = 0.0f;
        for (const auto& segment : course.spikes) {
            row += Obstical::SegmentWidth(*segment);
            std::vector<engine::Collider*> colliders;
            segment->getAllInChildren(colliders, true);
            // Segments are moved by their transform alone, so none of their colliders may belong
            // to a moving body.
            for (const engine::Collider* c : colliders) EXPECT_FALSE(c->attachedBody()) << c->object().name();
        }

        autoplay::Bot bot;
        // Holds the last known left edge of each segment. The loop compares against it every frame
        // and updates it only when a segment has moved.
        std::vector<float> at;
        for (const auto& segment : course.spikes) at.push_back(segment->transform().position().x);
        std::vector<int> moves(at.size(), 0);
        // Ends early when the run is lost; the check after the loop then reports the loss.
        for (int i = 0; i < int(75.0f / kDt) && !Collectoranddestroyer::isGameOver; ++i) {
            bot.beforeFrame(w);
            w.step(kDt);
            const float left = cameraX() - halfView();
            const float right = cameraX() + halfView();
            for (size_t k = 0; k < at.size(); ++k) {
                const engine::Object& segment = *course.spikes[k];
                const float x = segment.transform().position().x;
                // An exact comparison is enough, because a segment stands still between its moves
                // while the camera travels. The slightest change counts as a move and must then
                // pass the checks below.
                if (x == at[k]) continue;
                ++moves[k];
                EXPECT_NEAR(x - at[k], row, 1e-3f) << segment.name() << " moved by the whole row";
                // at[k] is still the old position here, so at[k] plus the width is the old right
                // edge. Storing the new position before this check would test the wrong place.
                EXPECT_LE(at[k] + Obstical::SegmentWidth(segment), left) << segment.name() << " had left the view";
                EXPECT_GT(x, right) << segment.name() << " comes back out of sight";
                at[k] = x;
            }
            // Checked in every frame, so the holder may not trail the camera by even one frame.
            // ASSERT ends the test at the first miss instead of repeating it for thousands of
            // frames.
            ASSERT_FLOAT_EQ(holder().transform().position().x, cameraX() + holder().get<FollowCamera>()->offset);
            // The track's pictures lie edge to edge across the whole view.
            std::vector<float> tiles;
            for (const engine::Transform* t : track.transform().children()) tiles.push_back(t->position().x);
            // The order of the children need not be their order from left to right, so they are
            // sorted before neighbours are compared.
            std::sort(tiles.begin(), tiles.end());
            ASSERT_LE(tiles.front(), left);
            // A tile's position is its left edge, hence the added width to find where the last one
            // ends.
            ASSERT_GE(tiles.back() + content::run::kTrackTileWidth, right);
            for (size_t k = 1; k < tiles.size(); ++k)
                ASSERT_NEAR(tiles[k] - tiles[k - 1], content::run::kTrackTileWidth, 1e-3f);
            // The catcher is placed from the left edge of the view, not from the runner, so its
            // distance outside is the same on every screen shape.
            ASSERT_NEAR(catcher.transform().position().x, left - gp::kCatcherOutside, 1e-4f);
        }
        EXPECT_FALSE(Collectoranddestroyer::isGameOver);
        // Guards the loop above: with no move at all, its checks on moved segments would never
        // have run.
        for (size_t k = 0; k < moves.size(); ++k)
            EXPECT_GE(moves[k], 1) << course.spikes[k]->name() << " was never moved ahead";
        // Ahead of the runner the track and the row always reach past the view.
        EXPECT_GT(*std::max_element(at.begin(), at.end()), cameraX() + halfView());
    }
}

TEST_F(GameplaySceneTest, EachOfTheTenRunnersRunsOnTheSharedControllerInItsOwnArt) {
    // The home screen's runner-unlock component has loaded the record.
    w.createObject("Unlock").add<ChcekObjectLockOrUnlock>();
    frames();
    engine::SpriteLibrary& sprites = engine::RenderSystem::of(w).sprites();
    for (int runner = 0; runner < 10; ++runner) {
        SCOPED_TRACE("runner " + std::to_string(runner));
        // Unlocking and choosing both come before startScene(), because the avatar is built for
        // the chosen runner while the scene loads.
        GameData::gameInfo->MarkCharacterAsUnlocked(runner, true);
        GameData::gameInfo->savedSelectedPlayer(runner);
        // The flag is static and still true from the previous runner's tap. Left so, the next
        // scene would find a run already started and the idle state could not be checked.
        Obstical::tabToStart = false;  // as the menu's play does
        startScene();
        const engine::Object* avatar = GameController::instance->currentPlayer.get();
        ASSERT_TRUE(avatar);
        EXPECT_EQ(avatar->name(), "Marshmallo_" + std::to_string(runner));
        EXPECT_EQ(avatar->tag(), "Player");
        EXPECT_TRUE(avatar->get<Player>());
        const engine::Object& body = avatar->transform().child(0)->object();
        const engine::Animator* anim = body.get<engine::Animator>();
        ASSERT_TRUE(anim);
        // Compares the controller itself, not its contents: all ten runners must point at the same
        // one, so only their art may differ.
        EXPECT_EQ(anim->controller(), content::run::runnerController());
        EXPECT_EQ(anim->currentState(), "PlayerIdle");
        // Runner 3 gives "run/runner_3_", and its first idle picture is then
        // "run/runner_3_idle_0".
        const std::string art = "run/runner_" + std::to_string(runner) + "_";
        const std::string shown = body.get<engine::SpriteRenderer>()->sprite();
        // The idle animation has been running during the reveal, so either of its two pictures may
        // be showing.
        EXPECT_TRUE(shown == art + "idle_0" || shown == art + "idle_1") << shown;
        // Looks up every picture by name, including those this test never plays, such as "dead".
        for (const char* frame : {"idle_0", "idle_1", "walk_0", "walk_1", "walk_2", "walk_3", "dead"})
            EXPECT_TRUE(sprites.contains(art + frame)) << art + frame;
        tap();
        frames();
        EXPECT_EQ(anim->currentState(), "PlayerWalk");
        EXPECT_TRUE(body.get<engine::SpriteRenderer>()->sprite().starts_with(art + "walk_"));
    }
    // One look at the controller covers all the runners, since the loop has shown that they share
    // it.
    const auto& controller = *content::run::runnerController();
    for (const char* state : {"PlayerIdle", "PlayerWalk", "PlayerDead"})
        EXPECT_TRUE(controller.findState(state)) << state;
    EXPECT_EQ(controller.bools().count("IsWalk"), 1u);
    EXPECT_EQ(controller.bools().count("IsDead"), 1u);
}

TEST_F(GameplaySceneTest, LoadsTheSaveOnlyWhenNoRunnerUnlockComponentHasDoneIt) {
    // Started on its own: the save is made, and the run saves into it.
    startScene();
    // No home screen ran before, so the scene itself must have brought the unlock component and
    // loaded the record.
    ASSERT_TRUE(GameData::gameInfo);
    EXPECT_TRUE(ChcekObjectLockOrUnlock::instanceData);
    frames();
    EXPECT_EQ(savedCoins(), 0);

    // Coins credited in memory elsewhere (the wheel) and not saved yet survive the next scene.
    GameData::gameInfo->Coins(250);
    // The store still holds 0 here. If the new scene loaded it again, that 0 would replace the 250
    // in memory; the checks below want the 250 both shown and saved.
    w.loadScene(content::kGamePlayScene);
    frames(2);
    EXPECT_EQ(text("HudCanvas/Coins/Count"), "250");
    EXPECT_EQ(savedCoins(), 250);
}

TEST_F(GameplaySceneTest, EffectsFollowTheSoundSwitchThroughTheManagerThatLives) {
    // The preloader's manager plays on; one that knows the click only gets the run's clips.
    w.loadScene(content::kPreloaderScene);
    frames(2);
    SoundManager* manager = SoundManager::instance.get();
    ASSERT_TRUE(manager);
    // Leaves the manager with its first clip only. The coin effects counted below can sound only
    // if the game-play scene gives the missing clips to this surviving manager.
    manager->soundSFXClips.resize(1);
    startScene();
    EXPECT_EQ(SoundManager::instance.get(), manager);
    EXPECT_EQ(audio().startCount("music_loop"), 1u) << "the music plays on from the preloader";

    autoplay::Bot bot;
    tap();
    play(bot, 8.0f);
    EXPECT_GT(GameController::instance->coinCount, 0);
    EXPECT_EQ(audio().startCount("coin"), uint64_t(GameController::instance->coinCount));

    // The switch is changed in the middle of a run with no scene load after it, so it has to be
    // read each time an effect is due.
    prefs.setInt("IsSoundOn", 0);
    const int before = GameController::instance->coinCount;
    play(bot, 8.0f);
    // More coins must really have been picked up with the sound off, or the unchanged effect count
    // would prove nothing.
    EXPECT_GT(GameController::instance->coinCount, before);
    EXPECT_EQ(audio().startCount("coin"), uint64_t(before)) << "sound off: no more coin effects";
}

TEST_F(GameplaySceneTest, EveryFlipWhooshesAndTicksThroughItsSwitch) {
    w.loadScene(content::kPreloaderScene);
    frames(2);
    startScene();
    tap();  // starts the run: no flip
    frames(2);
    EXPECT_EQ(audio().startCount("flip"), 0u);
    struct Case {
        int sound, vibration, flips;
    };
    uint64_t sounds = 0;
    int ticks = 0;
    // The counters keep adding up over the cases. Flips of 3, 2 and 2 give 3, 3 and 5 sounds, and
    // 3, 5 and 5 ticks, so each switch is seen off while the other is on.
    for (const Case c : {Case{1, 1, 3}, Case{0, 1, 2}, Case{1, 0, 2}}) {
        prefs.setInt("IsSoundOn", c.sound);
        prefs.setInt("IsVibrationOn", c.vibration);
        for (int i = 0; i < c.flips; ++i) tap();
        sounds += c.sound ? c.flips : 0;
        ticks += c.vibration ? c.flips : 0;
        EXPECT_EQ(audio().startCount("flip"), sounds) << "sound " << c.sound;
        EXPECT_EQ(device.ticks, ticks) << "vibration " << c.vibration;
    }
    EXPECT_EQ(device.vibrations, 0) << "a flip ticks; it does not vibrate";
}

TEST_F(GameplaySceneTest, PauseHoldsTheRunAndResumeCountsThreeTwoOne) {
    w.loadScene(content::kHomeScene);  // its popup manager brings the back key
    frames(2);
    startScene();
    ASSERT_FALSE(at(gp::kPauseButton)) << "nothing to pause before the run";
    tap();
    frames(30);
    ASSERT_TRUE(at(gp::kPauseButton));
    GameController& gc = *GameController::instance;
    // Press and release each get a frame of their own, so the press is handled before the key is
    // up again.
    auto key = [&](engine::Key k) {
        w.input().keyPress(k);
        frames();
        w.input().keyRelease(k);
        frames();
    };
    // Notes position, score and side, taps, waits 2 s and wants all three unchanged. The tap comes
    // before the wait, so a flip that took effect late would be noticed too.
    auto held = [&](const char* how) {
        SCOPED_TRACE(how);
        const float x = cameraX();
        const int score = gc.scoreCount;
        const bool lower = gc.switchDirection;
        tap();  // a tap on the dimmed screen flips nothing
        seconds(2.0f);
        EXPECT_EQ(cameraX(), x);
        EXPECT_EQ(gc.scoreCount, score);
        EXPECT_EQ(gc.switchDirection, lower);
    };

    ASSERT_TRUE(tap(gp::kPauseButton));
    EXPECT_FALSE(gc.switchDirection) << "the press on the pause button is not a flip";
    EXPECT_TRUE(at(gp::kPauseOverlay));
    held("pause button");
    ASSERT_TRUE(tap(gp::kResumeButton));
    EXPECT_FALSE(at(gp::kPauseOverlay));
    EXPECT_EQ(text("HudCanvas/Countdown/Number"), "3");
    // Times from the resume: at 1.2 s the number is 2, at 1.2 + 1.6 = 2.8 s the camera still
    // stands, and at 3.2 s it has moved. The run is thus released around the third second.
    seconds(1.2f);
    EXPECT_EQ(text("HudCanvas/Countdown/Number"), "2");
    const float x = cameraX();
    seconds(1.6f);
    EXPECT_EQ(cameraX(), x) << "still counting";
    seconds(0.4f);
    EXPECT_GT(cameraX(), x) << "moving again";
    EXPECT_FALSE(at("Countdown"));

    w.applicationPaused(true);  // the window loses the focus
    w.applicationPaused(false);
    frames();
    EXPECT_TRUE(at(gp::kPauseOverlay)) << "back from the background: paused, not running";
    held("background");
    key(engine::Key::Escape);  // resumes
    EXPECT_FALSE(at(gp::kPauseOverlay));
    // Waits out the three seconds of the countdown, so the next back key meets a run that is
    // moving.
    seconds(3.2f);
    key(engine::Key::Escape);  // a run going: pauses instead of leaving
    EXPECT_EQ(w.activeScene().buildIndex, content::kGamePlayScene);
    EXPECT_TRUE(at(gp::kPauseOverlay));
    ASSERT_TRUE(tap(gp::kPauseHomeButton));
    frames();
    EXPECT_EQ(w.activeScene().buildIndex, content::kHomeScene);
    // The time scale belongs to the world and not to the scene, so a value left over from the
    // pause would go on into the home screen.
    EXPECT_EQ(w.time().timeScale, 1.0f) << "home leaves nothing held";
}

TEST_F(GameplaySceneTest, TheGameOverPanelTellsTheCoinsOfTheRunAndANewBest) {
    // Set before the scene loads, and low enough for a few seconds of play to beat it.
    prefs.setInt("Vantor Run", 3);
    startScene();
    GameController& gc = *GameController::instance;
    // The purse before the run. The panel shows the difference: starting with 10 and ending with
    // 17 reads "+7 coins this run".
    const int purse = gc.coinCount;
    autoplay::Bot bot;
    tap();
    play(bot, 6.0f);
    // Makes sure that coins were won, so the label is not compared with "+0". The expected text
    // below reads the count anew, since more coins may come between the bot's last frame and the
    // death.
    ASSERT_GT(gc.coinCount, purse);
    ASSERT_TRUE(framesUntil([&] { return w.find(gp::kGameOverPanel) != nullptr; }, int(30.0f / kDt)));
    frames();
    const std::string panel = std::string(gp::kGameOverPanel) + "/Panel/";
    EXPECT_EQ(text(panel + gp::kRunCoins), "+" + std::to_string(gc.coinCount - purse) + " coins this run");
    EXPECT_GT(Score::instance->scoreCount, 3);
    EXPECT_TRUE(at(gp::kNewBestBadge)) << "the best of 3 was beaten";

    // Not beaten: no badge.
    prefs.setInt("Vantor Run", 1000);
    // A second run against a best out of reach. gc and bot belong to the first run and are not
    // used again; only the panel is looked at.
    startScene();
    tap();
    ASSERT_TRUE(framesUntil([&] { return w.find(gp::kGameOverPanel) != nullptr; }, int(30.0f / kDt)));
    frames();
    EXPECT_FALSE(at(gp::kNewBestBadge));
}

TEST_F(GameplaySceneTest, OneBackgroundAtRandomAndCloudsThatDriftAcrossAndComeBack) {
    std::set<std::string> chosen;
    // Fixed seeds make the draws repeatable, so this test gives the same backgrounds each time it
    // runs.
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        w.random().setSeed(seed);
        w.loadScene(content::kGamePlayScene);
        frames();
        int shown = 0;
        for (int i = 0; i < 4; ++i)
            if (w.find("Background_" + std::to_string(i))) {
                ++shown;
                chosen.insert("Background_" + std::to_string(i));
            }
        EXPECT_EQ(shown, 1);
    }
    // Two different backgrounds prove that the choice varies. Six draws need not hit all four, so
    // asking for more would tie the test to the seeds.
    EXPECT_GE(chosen.size(), 2u);

    // Waiting (the camera still), every cloud comes in on the right, drifts out on the left and
    // is sent again.
    std::vector<CloudSpawnner*> spawners = w.findAll<CloudSpawnner>();
    ASSERT_EQ(spawners.size(), size_t(content::run::kCloudKinds));
    std::vector<std::set<int>> seenAt(spawners.size());  // -1 left of the view, 0 in it, 1 right of it
    std::vector<int> launches(spawners.size(), 0);
    std::vector<bool> wasShown(spawners.size(), false);
    for (int i = 0; i < int(110.0f / kDt); ++i) {
        frames();
        for (size_t k = 0; k < spawners.size(); ++k) {
            ASSERT_EQ(spawners[k]->clouds.size(), 1u);
            const engine::Object& cloud = *spawners[k]->clouds[0];
            // Counts the change from hidden to shown. wasShown starts as false, so a cloud that is
            // visible in the first frame counts as a launch; the old value has to be compared
            // before the next line replaces it.
            if (cloud.activeSelf() && !wasShown[k]) ++launches[k];
            wasShown[k] = cloud.activeSelf();
            if (!cloud.activeSelf()) continue;
            const float x = cloud.transform().position().x - cameraX();
            // Sorts the cloud's position relative to the camera into three zones. With a half view
            // of 6.4, -7 gives -1, 2 gives 0 and 7 gives 1.
            seenAt[k].insert(x < -halfView() ? -1 : (x > halfView() ? 1 : 0));
            // Above the coins on the top of the track.
            const engine::SpriteInfo* art =
                engine::RenderSystem::of(w).sprites().find(cloud.get<engine::SpriteRenderer>()->sprite());
            ASSERT_TRUE(art);
            // Half the drawn height below the centre, with the scale of the parents included. A
            // picture 1 unit high at y = 3 and scale 0.8 ends at 3 - 0.4 = 2.6.
            const float bottom =
                cloud.transform().position().y - art->worldSize().y * 0.5f * cloud.transform().lossyScale().y;
            // The right side is the upper edge of a coin on the track: the track's top, the lift
            // of the coin's centre, and half the coin's size.
            EXPECT_GT(bottom, kTrackTop + content::run::kPickupLift + content::run::kPickupSize * 0.5f);
        }
    }
    for (size_t k = 0; k < spawners.size(); ++k) {
        // The whole set is wanted, so a cloud that appears or vanishes in the middle of the view
        // fails for lack of a side.
        EXPECT_EQ(seenAt[k], (std::set<int>{-1, 0, 1})) << "cloud " << k;
        EXPECT_GE(launches[k], 2) << "cloud " << k;
    }
}

}  // namespace
