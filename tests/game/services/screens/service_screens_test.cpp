/*
 * Checks the screens drawn for the desktop ad and games clients by looking up named objects in the
 * world and tapping them with the pointer. The controllers make requests, the clients change
 * state, and ServiceScreens creates or removes objects to match. Most checks therefore run a frame
 * after a request. The fixture installs the clients first and the screens after them.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/render_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/locate.h"
#include "engine/ui/ui_system.h"
#include "game/services/DesktopAdClient.h"
#include "game/services/DesktopGamesClient.h"
#include "game/services/GoogleAdMobController.h"
#include "game/services/LeaderbordController.h"
#include "game/services/ServiceClients.h"
#include "game/services/screens/ServiceScreens.h"
#include "tests/support/game_statics.h"

namespace {

class ServiceScreensTest : public ::testing::Test {
protected:
    ServiceScreensTest() {
        test_support::resetGameStatics();
        world.setPrefs(&prefs);
        // The render and UI systems are asked for before the screens are installed, as the tests
        // find and tap those screens through them.
        engine::RenderSystem::of(world);
        engine::UISystem::of(world);
        services::ServiceSettings s;
        s.ads = {"ca-app-pub-1111111111111111/1111111111", "ca-app-pub-2222222222222222/2222222222",
                 "ca-app-pub-3333333333333333/3333333333"};
        s.playService.leaderboard_vantor_run = "CgkIaaaaaaaaEAIQAw";
        // Ten frames of 0.1 s, for the close button as well as for the reward.
        s.desktopAds.closeDelay = 1.0;
        s.desktopAds.rewardedDuration = 1.0;
        s.desktopGames.rivals = {{"Mira", 240}};
        services::installDesktopClients(world, s, "", true);
        screens = services::ServiceScreens::install(world);
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) world.step(0.1f);
    }
    // A screen counts as shown when its object exists, so a hidden screen is one that has been
    // removed.
    bool shown(const char* name) const { return world.find(name) != nullptr; }
    // A press and a release on the centre of the named object.
    bool tap(const char* name) {
        // If the object cannot be located the tap fails here, before any input is sent or any
        // frame is run.
        auto at = engine::locateOnScreen(world, name);
        if (!at) return false;
        world.input().pointerPress(*at);
        // Press and release fall in separate frames, so each successful tap also moves the ads on
        // by 0.2 s.
        frames(1);
        world.input().pointerRelease(*at);
        frames(1);
        return true;
    }
    // A missing object or one without a Text gives an empty string, so a comparison fails instead
    // of following a null pointer.
    std::string text(const char* name) const {
        engine::Object* o = world.find(name);
        auto* t = o ? o->get<engine::Text>() : nullptr;
        return t ? t->text() : std::string();
    }

    engine::LogCapture log;
    engine::PrefStore prefs;
    engine::World world;
    services::ServiceScreens* screens = nullptr;
};

TEST_F(ServiceScreensTest, BannerAndInterstitialCard) {
    ASSERT_NE(screens, nullptr);
    EXPECT_FALSE(shown("AdBanner"));
    auto& ctl = world.createObject("AdMob").add<GoogleAdMobController>();
    // Three frames start the controller and load the banner; the fourth lets the screens catch up
    // with it.
    frames(4);
    EXPECT_TRUE(shown("AdBanner"));
    EXPECT_FALSE(shown("AdCard"));

    std::vector<bool> results;
    ctl.LoadIntustialAd([&](bool r) { results.push_back(r); });
    frames(1);
    EXPECT_TRUE(shown("AdCard"));
    EXPECT_FALSE(shown("AdClose"));
    EXPECT_FALSE(shown("AdProgress"));
    EXPECT_FALSE(tap("AdClose"));
    ASSERT_TRUE(tap("AdCardPanel"));  // a click on the advertisement
    EXPECT_TRUE(shown("AdCard"));
    // With the two frames of the tap, 1.2 s have passed since the card was seen, which is beyond
    // the close delay of 1.0 s.
    frames(10);
    ASSERT_TRUE(tap("AdClose"));
    EXPECT_FALSE(shown("AdCard"));
    // The card is already gone, but the closing event still needs a frame to reach the
    // controller's log.
    frames(1);
    EXPECT_TRUE(log.has("Interstitial ad was clicked."));
    EXPECT_TRUE(log.has("Interstitial ad full screen content closed."));
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(ServiceScreensTest, RewardedCardClosedEarlyEarnsNothing) {
    auto& ctl = world.createObject("AdMob").add<GoogleAdMobController>();
    frames(3);
    std::vector<bool> results;
    ctl.LoadRewardedAd([&](bool r) { results.push_back(r); });
    // About 0.2 s into a reward of 1.0 s: the progress is visible and nothing has been earned.
    frames(2);
    EXPECT_TRUE(shown("AdProgress"));
    EXPECT_FALSE(shown("AdRewardText"));
    // Unlike the interstitial, a rewarded card can be closed before the close delay has passed.
    ASSERT_TRUE(tap("AdClose"));
    // Twice the reward time, so a reward that came in spite of the close would be seen.
    frames(20);
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(shown("AdCard"));
}

TEST_F(ServiceScreensTest, SignInPromptLeadsToTheLeaderboardScreen) {
    world.createObject("Leaderboard").add<LeaderbordController>();
    // Starts the controller, which activates the client; without that the sign-in would fail
    // instead of prompting.
    frames(1);
    LeaderbordController::OpenLeaderBordScore();
    frames(1);
    EXPECT_TRUE(shown("SignInPrompt"));
    ASSERT_TRUE(tap("SignInButton"));
    // Time for the sign-in answer and the post, and for the screen to load its rows.
    frames(2);
    EXPECT_FALSE(shown("SignInPrompt"));
    EXPECT_TRUE(shown("LeaderboardScreen"));
    // The best stored so far (none: 0) went up with the sign-in.
    EXPECT_EQ(text("LeaderboardRows"), "1.\n2.\n");
    EXPECT_EQ(text("LeaderboardNames"), "Mira\nYou\n");
    EXPECT_EQ(text("LeaderboardScores"), "240\n0\n");
    EXPECT_EQ(text("LeaderboardOwn"), "Your rank: 2   best 0");
    ASSERT_TRUE(tap("LeaderboardClose"));
    EXPECT_FALSE(shown("LeaderboardScreen"));

    LeaderbordController::OpenLeaderBordScore();  // signed in now: straight to the screen
    // The comma expression runs a frame only if the screen is not there yet, so either timing
    // passes.
    EXPECT_TRUE(shown("LeaderboardScreen") || (frames(1), shown("LeaderboardScreen")));
}

TEST_F(ServiceScreensTest, CancelOnThePromptShowsNothing) {
    world.createObject("Leaderboard").add<LeaderbordController>();
    frames(1);
    LeaderbordController::OpenLeaderBordScore();
    frames(1);
    ASSERT_TRUE(tap("SignInCancel"));
    // Lets the cancelled answer reach the controller, which logs the status and must not go on to
    // the leaderboard.
    frames(2);
    EXPECT_TRUE(log.has("Authentication failed: Canceled"));
    EXPECT_FALSE(shown("SignInPrompt"));
    EXPECT_FALSE(shown("LeaderboardScreen"));
}

TEST_F(ServiceScreensTest, ScreensSurviveSceneLoads) {
    world.addScene(1, "A", [](engine::World&) {});
    world.loadScene(1);
    frames(1);
    // Loading the same scene again also clears what the first load created, so the screens have to
    // survive a reload too.
    world.loadScene(1);
    frames(1);
    EXPECT_NE(world.find("ServiceScreens"), nullptr);
}

}  // namespace
