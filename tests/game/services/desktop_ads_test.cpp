/*
 * Drives GoogleAdMobController against DesktopAdClient in a world stepped by hand, and checks what
 * the client shows, what the controller logs and which answers reach the callbacks. A request goes
 * from the controller to the client, and its answer comes back through the world's dispatch, so a
 * frame has to run before a test can see it. The fixture tests use ImmediateCourier, which lets
 * them count frames exactly; the last test uses ThreadCourier and has to wait in real time.
 * Clients must be installed before a controller is created.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "fixture.h"
#include "game/services/DesktopAdClient.h"
#include "game/services/GoogleAdMobController.h"
#include "tests/support/game_statics.h"

using services::DesktopAdClient;
using Kind = DesktopAdClient::Card::Kind;

namespace {

// The desktop advertising stand-in as a headless run uses it: answers at the next frame.
class DesktopAdsTest : public ::testing::Test {
protected:
    // The controller is reached through a static instance that outlives one test's world, so the
    // statics are reset before anything is installed.
    DesktopAdsTest() { test_support::resetGameStatics(); }
    // Overwrites both times whatever the caller passed, so the frame counts below hold in each
    // test: at 0.1 s a frame, the close button needs 10 frames and a reward 20.
    void install(services::DesktopAdSettings s = {}) {
        s.closeDelay = 1.0;
        s.rewardedDuration = 2.0;
        auto settings = testSettings();
        settings.desktopAds = s;
        auto a = std::make_unique<DesktopAdClient>(world.dispatch(), s, std::make_unique<services::ImmediateCourier>());
        // The raw pointer is taken before the move below hands the client over. It is borrowed
        // from then on and must not be deleted here.
        ads = a.get();
        services::ServiceClients::install(world, settings, std::move(a),
                                          std::make_unique<services::ScriptedGamesClient>(world.dispatch()));
    }
    // Needs install() first. Of the three frames, the first asks for initialisation, the second
    // creates the banner and the third finishes loading it, so tests start with the banner out of
    // the way.
    GoogleAdMobController& controller() {
        auto& c = world.createObject("AdMob").add<GoogleAdMobController>();
        frames(3);  // started, initialised, banner loaded
        return c;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(0.1f);
    }
    // The callback writes into this fixture's results. An empty list therefore means that no
    // answer came, which is different from an answer of false.
    GoogleAdMobController::DoneCallback record() {
        return [this](bool r) { results.push_back(r); };
    }

    // Declared before the world and so destroyed after it: the capture is still there while the
    // world is torn down.
    engine::LogCapture log;
    engine::World world;
    DesktopAdClient* ads = nullptr;
    std::vector<bool> results;
};

TEST_F(DesktopAdsTest, BannerStripOnceInitialisedAndWhileShown) {
    install();
    world.createObject("AdMob").add<GoogleAdMobController>();
    EXPECT_FALSE(ads->bannerShown());
    frames(1);  // start: initialise asked
    EXPECT_FALSE(ads->initialized());
    frames(1);  // ready: banner created and loading
    EXPECT_TRUE(ads->initialized());
    EXPECT_EQ(ads->liveBanners(), 1);
    // The banner exists but is still loading, and the strip stays hidden until the load is
    // answered.
    EXPECT_FALSE(ads->bannerShown());
    frames(1);
    EXPECT_TRUE(ads->bannerShown());
    // The loaded, impression and paid lines are looked for one frame after the strip appears,
    // because the client's events reach the controller through a later step.
    frames(1);
    EXPECT_TRUE(log.has("Banner view loaded an ad with response : ResponseId: desktop-1, Adapter: desktop stand-in"));
    EXPECT_TRUE(log.has("Banner view recorded an impression."));
    EXPECT_TRUE(log.has("Banner view paid 0.0015 USD."));

    auto& ctl = *GoogleAdMobController::instance;
    // Hiding and showing act on the client at once, so no frame is run between the call and the
    // check.
    ctl.HideBannerAd();
    EXPECT_FALSE(ads->bannerShown());
    ctl.ShowBannerAd();
    EXPECT_TRUE(ads->bannerShown());
    ads->pressBanner();
    frames(1);
    EXPECT_TRUE(log.has("Banner view was clicked."));
    ctl.object().destroy();
    frames(1);
    // The banner itself is gone after one frame, but the strip may stay up a little longer, which
    // is why its check waits for three more frames.
    EXPECT_EQ(ads->liveBanners(), 0);
    frames(3);  // past the handover to a next scene's banner
    EXPECT_FALSE(ads->bannerShown());
}

TEST_F(DesktopAdsTest, TheStripStaysThroughASceneChangeAndTheControllerKeepsItsLines) {
    install();
    // Both scenes bring their own controller, so the second load destroys one banner and creates
    // another.
    for (int scene : {1, 2})
        world.addScene(scene, "Scene" + std::to_string(scene),
                       [](engine::World& w) { w.createObject("AdMob").add<GoogleAdMobController>(); });
    world.loadScene(1);
    frames(4);
    ASSERT_TRUE(ads->bannerShown());
    // Cleared so that the lines checked below can come only from the second load, not from the
    // first banner's identical ones.
    engine::Log::clearCaptured();
    world.loadScene(2);
    // Checked after each frame, since a strip missing for a single frame would be a visible
    // flicker that a check at the end would miss.
    for (int i = 0; i < 6; ++i) {
        frames(1);
        EXPECT_TRUE(ads->bannerShown()) << "frame " << i << " after the load";
    }
    EXPECT_EQ(ads->liveBanners(), 1);
    for (const char* line :
         {"Destroying banner view.", "Creating banner view.", "Banner view created.", "Loading banner ad.",
          "Banner view loaded an ad with response : ResponseId: desktop-2, Adapter: desktop stand-in"})
        EXPECT_TRUE(log.has(line)) << line;

    // Nothing takes it over: the strip goes after the handover time.
    world.addScene(3, "Empty", [](engine::World&) {});
    world.loadScene(3);
    // One frame after the load the strip is still held for a possible successor. After four
    // frames, 0.4 s, it has been given up.
    frames(1);
    EXPECT_TRUE(ads->bannerShown());
    frames(3);
    EXPECT_FALSE(ads->bannerShown());
    // A banner of another unit, or one made later, starts empty and shows once it has loaded.
    auto other = ads->createBanner("ca-app-pub-1111111111111111/1111111111", services::AdSize::Banner,
                                   services::AdPosition::Bottom);
    EXPECT_FALSE(ads->bannerShown());
}

TEST_F(DesktopAdsTest, InterstitialCardClosesOnlyOnceItsButtonIsThere) {
    install();
    auto& ctl = controller();
    // Loading also shows the ad as soon as it has arrived, so one frame is enough for the card to
    // be up.
    ctl.LoadIntustialAd(record());
    frames(1);
    ASSERT_TRUE(ads->card());
    EXPECT_EQ(ads->card()->kind, Kind::Interstitial);
    EXPECT_EQ(results, std::vector<bool>{true});  // told to show: true at once
    EXPECT_FALSE(ads->card()->closeShown);
    // The close request is refused while the button is missing. Escape follows the same rule, so
    // the key press below leaves the card open too.
    EXPECT_FALSE(ads->pressClose());
    world.input().keyPress(engine::Key::Escape);
    frames(1);
    world.input().keyRelease(engine::Key::Escape);
    EXPECT_TRUE(ads->card());
    // Ten more frames are a full second, which takes the card past its close delay of 1.0 s
    // whatever part of it had already run.
    frames(10);
    ASSERT_TRUE(ads->card());
    EXPECT_TRUE(ads->card()->closeShown);
    world.input().keyPress(engine::Key::Escape);
    frames(1);
    world.input().keyRelease(engine::Key::Escape);
    EXPECT_FALSE(ads->card());
    // The card goes down in the frame of the key press, but the closing event is delivered in the
    // next one.
    frames(1);
    for (const char* line : {"Interstitial ad full screen content opened.", "Interstitial ad recorded an impression.",
                             "Interstitial ad paid 0.0015 USD.", "Interstitial ad full screen content closed."})
        EXPECT_TRUE(log.has(line)) << line;
    // Closing must not call the callback a second time.
    EXPECT_EQ(results, std::vector<bool>{true});
    // It has been shown: the stored one cannot be shown again.
    ctl.ShowIntustialAd(record());
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
}

TEST_F(DesktopAdsTest, RewardOnlyWhenTheProgressCompletes) {
    install();
    auto& ctl = controller();
    ctl.LoadRewardedAd(record());
    frames(10);  // 1 of 2 seconds
    ASSERT_TRUE(ads->card());
    EXPECT_EQ(ads->card()->kind, Kind::Rewarded);
    // One frame is 0.1 / 2.0 = 0.05 of the progress, so the tolerance of 0.06 allows for the frame
    // spent on loading.
    EXPECT_NEAR(ads->card()->progress, 0.5f, 0.06f);
    EXPECT_TRUE(ads->pressClose());
    // Three seconds is longer than the whole reward time, so a progress that kept running after
    // the close would show up here as a reward.
    frames(30);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(log.has("Rewarded ad full screen content closed."));
    EXPECT_EQ(log.indexOf("Rewarded ad granted a reward: 10 coins"), -1);

    ctl.LoadRewardedAd(record());
    // Twenty frames fill the progress; the other three leave room for the load and for the reward
    // event to arrive.
    frames(23);
    ASSERT_TRUE(ads->card());
    EXPECT_TRUE(ads->card()->rewardEarned);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_TRUE(log.has("Rewarded ad granted a reward: 10 coins"));
    // The reward was already reported while the card was up, so closing it must not add a second
    // result.
    EXPECT_TRUE(ads->pressClose());
    EXPECT_EQ(results, std::vector<bool>{true});
}

// One row of the settings table. An empty expected list means the callback must not be called, and
// a null line means no error line is checked.
struct StandInCase {
    const char* name;
    double fill, failure, notReady, openFailure;
    bool validUnit;
    std::vector<bool> expected;
    const char* line;  // an error line the run must write
};
// GoogleTest finds this by its name and prints the case's name instead of a dump of its bytes.
void PrintTo(const StandInCase& c, std::ostream* os) { *os << c.name; }

class StandInOutcomes : public DesktopAdsTest, public ::testing::WithParamInterface<StandInCase> {};

TEST_P(StandInOutcomes, FollowTheSettings) {
    const StandInCase& c = GetParam();
    services::DesktopAdSettings s;
    s.fillRate = c.fill;
    s.failureRate = c.failure;
    s.notReadyRate = c.notReady;
    s.openFailureRate = c.openFailure;
    install(s);
    auto& ctl = controller();
    // Changed after controller() has loaded the banner, so only the interstitial request carries
    // the malformed id.
    if (!c.validUnit) ctl._IntustitialadUnitId = "ca-app-pub-1";
    ctl.LoadIntustialAd(record());
    // The first frame brings the load answer, the second any failure to open that follows it.
    frames(2);
    EXPECT_EQ(results, c.expected);
    if (c.line) {
        EXPECT_TRUE(log.hasError(c.line)) << c.line;
    }
    EXPECT_FALSE(ads->card());
}

// The four numbers are fill, failure, notReady and openFailure. They are all 0 or 1, so no outcome
// hangs on the seed. NetworkFailure has fill 1 and failure 1, which shows that a failure wins over
// a fill. FailsToOpen still expects true, because the callback answers when the ad is told to
// show, before the opening fails.
INSTANTIATE_TEST_SUITE_P(
    Settings, StandInOutcomes,
    ::testing::Values(
        StandInCase{"NoFill",
                    0.0,
                    0.0,
                    0.0,
                    0.0,
                    true,
                    {false},
                    "Interstitial ad failed to load an ad with error : Code: 3, Domain: com.google.android.gms.ads, "
                    "Message: No fill."},
        StandInCase{"NetworkFailure",
                    1.0,
                    1.0,
                    0.0,
                    0.0,
                    true,
                    {false},
                    "Interstitial ad failed to load an ad with error : Code: 2, Domain: com.google.android.gms.ads, "
                    "Message: Network error."},
        StandInCase{"InvalidUnit",
                    1.0,
                    0.0,
                    0.0,
                    0.0,
                    false,
                    {false},
                    "Interstitial ad failed to load an ad with error : Code: 1, Domain: com.google.android.gms.ads, "
                    "Message: Invalid ad unit id: \"ca-app-pub-1\"."},
        StandInCase{"NotReady", 1.0, 0.0, 1.0, 0.0, true, {}, nullptr},
        StandInCase{"FailsToOpen",
                    1.0,
                    0.0,
                    0.0,
                    1.0,
                    true,
                    {true},
                    "Interstitial ad failed to open full screen content with error : Code: 4, Domain: "
                    "com.google.android.gms.ads, Message: The ad failed to open."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopAdsTest, SameSeedSameAnswers) {
    // Each run builds its own world and client, so two runs share nothing but the seed. The
    // pattern has one letter per load, A for an ad and - for none.
    auto run = [](uint64_t seed) {
        engine::World w;
        services::DesktopAdSettings s;
        s.fillRate = 0.5;
        s.seed = seed;
        DesktopAdClient c(w.dispatch(), s, std::make_unique<services::ImmediateCourier>());
        c.initialize({});
        // Delivers the initialisation before the loads are asked for.
        w.step(0.1f);
        std::string pattern;
        for (int i = 0; i < 24; ++i)
            c.loadInterstitial(testSettings().ads.interstitial, {},
                               [&](std::unique_ptr<services::InterstitialAd> ad, std::optional<services::AdError>) {
                                   pattern += ad ? 'A' : '-';
                               });
        // The callbacks write to the local pattern by reference, so they have to run here, before
        // the function returns.
        w.step(0.1f);
        return pattern;
    };
    const std::string a = run(7);
    EXPECT_EQ(a, run(7));
    // Without these two checks a client that always filled, or never did, would pass the
    // comparison above.
    EXPECT_NE(a.find('A'), std::string::npos);
    EXPECT_NE(a.find('-'), std::string::npos);
}

// The stand-in in a window: answers from its worker thread reach the controller on the frame thread.
TEST(DesktopAdsThreaded, AnswersArriveOnTheFrameThread) {
    engine::World world;
    services::DesktopAdSettings s;
    s.initializeLatency = 0.01;
    s.loadLatency = 0.01;
    auto a = std::make_unique<DesktopAdClient>(world.dispatch(), s, std::make_unique<services::ThreadCourier>());
    services::ServiceClients::install(world, testSettings(), std::move(a),
                                      std::make_unique<services::ScriptedGamesClient>(world.dispatch()));
    auto& ctl = world.createObject("AdMob").add<GoogleAdMobController>();
    // Atomic because a callback arriving on the wrong thread would race with the loop below. The
    // thread id is written before the count goes up, so reading it after seeing the count is
    // ordered.
    std::atomic<int> calls{0};
    std::thread::id where;
    world.step(0.016f);
    ctl.LoadIntustialAd([&](bool) {
        where = std::this_thread::get_id();
        ++calls;
    });
    // Waits for both the callback and the banner, at least 5 ms a round and 500 rounds at most, so
    // a lost answer fails after some seconds instead of hanging. The sleep gives the worker time;
    // the step delivers what it has posted.
    for (int i = 0; i < 500 && (calls == 0 || !ctl.bannerView()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        world.step(0.016f);
    }
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(where, std::this_thread::get_id());
    EXPECT_NE(ctl.bannerView(), nullptr);
}

}  // namespace
