/*
 * Drives a GoogleAdMobController through load, show and teardown against a scripted ad client and
 * checks three things: the client's ledger counts, the captured log lines and the results passed
 * to done callbacks. Most tests queue an answer, call the controller, then step frames so the
 * answer can arrive. Callbacks land in one shared vector together with the log length at that
 * moment, which lets a test prove whether a callback ran before or after a given line. One table
 * covers the outcomes of the four full-screen calls, and the tests after it cover order, lifetime
 * and amount formatting.
 */
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "game/services/GoogleAdMobController.h"

using Answer = services::ScriptedAdClient::LoadAnswer;
using services::ScriptedAdClient;

namespace {

class AdControllerTest : public ServicesTest {
protected:
    // Each call makes a new object with its own controller, so a test keeps the reference rather
    // than calling this again. The world owns the object, and the reference must not be used once
    // that object has been destroyed.
    GoogleAdMobController& controller() {
        auto& o = world.createObject("AdMob");
        return o.add<GoogleAdMobController>();
    }
    // A done callback that records each result with the number of log lines written before it.
    GoogleAdMobController::DoneCallback recorder() {
        // The log length is read when the callback runs, not when it is made. The lambda holds the
        // fixture's this pointer, so it can be run only while the test is alive.
        return [this](bool r) { calls.push_back({r, lines()}); };
    }
    struct Call {
        bool result;
        // A count, to be compared with the zero-based index from at(). With a line at index 3, a
        // callback that ran before it has at most 3 here, and one that ran after it has at least
        // 4.
        size_t linesBefore;
    };
    std::vector<Call> calls;
};

TEST_F(AdControllerTest, BannerWaitsForTheServiceToBeReady) {
    // Must be set before frames run, or the service could become ready by itself and the banner
    // would not have to wait.
    ads->autoInitialize = false;
    controller();
    frames(5);
    // Five frames without an answer still give a single initialize call, so the controller does
    // not ask again while it waits.
    EXPECT_EQ(ads->ledger().initializeCalls, 1);
    EXPECT_EQ(ads->ledger().bannersCreated, 0);
    EXPECT_EQ(at("Creating banner view."), -1);

    ads->completeInitialize();
    frames(1);
    EXPECT_EQ(ads->ledger().bannersCreated, 1);
    EXPECT_EQ(ads->ledger().bannerLoads, 1);
    const int creating = at("Creating banner view."), created = at("Banner view created."),
              loading = at("Loading banner ad.");
    // at() gives -1 for a line that was not logged, and -1 would pass the two order checks below.
    // This check rules that out first.
    ASSERT_GE(creating, 0);
    EXPECT_LT(creating, created);
    EXPECT_LT(created, loading);
}

// What each full-screen call reports, and where against its error line.
struct DoneCase {
    const char* name;
    enum Call { LoadInterstitial, ShowInterstitial, LoadRewarded, ShowRewarded } call;
    // Nothing queues no answer, Answered queues one for the tested load, and the two Stored values
    // first run a separate load so that a show call finds an ad in place.
    enum Setup { Nothing, Answered, StoredNotShowable, StoredShowable } setup;
    Answer answer;               // the load's answer (Answered) or the stored ad's (Stored*)
    std::vector<bool> expected;  // the results, in order; empty: no call at all
    // A borrowed pointer, so the text must outlive the test run: a string literal, or one of the
    // constants defined just above the table.
    const char* errorLine;       // expected error line, or null for none
    // Read only when errorLine is set; in rows with a null errorLine its value has no effect.
    bool doneBeforeError;        // loads: done(false) first; shows: the error line first
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name when a case fails,
// instead of the raw bytes of the struct.
void PrintTo(const DoneCase& c, std::ostream* os) { *os << c.name; }

class DoneTable : public AdControllerTest, public ::testing::WithParamInterface<DoneCase> {};

TEST_P(DoneTable, ReportsAsTheTableSays) {
    const DoneCase& c = GetParam();
    auto& ctl = controller();
    frames(1);
    const bool interstitial = c.call == DoneCase::LoadInterstitial || c.call == DoneCase::ShowInterstitial;
    if (c.setup == DoneCase::StoredNotShowable || c.setup == DoneCase::StoredShowable) {
        // Store one the service says cannot be shown (closed early, so nothing is reported).
        Answer stored = c.answer;
        // Only canShow is overridden. The rest of the answer stays with the stored ad and decides
        // what a later show reports, which is how ShowRewardedClosedEarly ends with no result.
        stored.canShow = false;
        if (interstitial) {
            ads->queueInterstitial(stored);
            // No recorder is passed for this preparing load, so calls holds results from the
            // tested call alone.
            ctl.LoadIntustialAd();
        } else {
            ads->queueRewarded(stored);
            ctl.LoadRewardedAd();
        }
        frames(2);
        // Changes the ad that is already stored, after its load was answered. Doing it earlier
        // could let the load show the ad itself and leave the tested show call with a different
        // state.
        ads->setCanShow(c.setup == DoneCase::StoredShowable);
    }
    if (c.setup == DoneCase::Answered) {
        if (interstitial)
            ads->queueInterstitial(c.answer);
        else
            ads->queueRewarded(c.answer);
    }
    switch (c.call) {
        case DoneCase::LoadInterstitial:
            ctl.LoadIntustialAd(recorder());
            break;
        case DoneCase::ShowInterstitial:
            ctl.ShowIntustialAd(recorder());
            break;
        case DoneCase::LoadRewarded:
            ctl.LoadRewardedAd(recorder());
            break;
        case DoneCase::ShowRewarded:
            ctl.ShowRewardedAd(recorder());
            break;
    }
    frames(3);

    std::vector<bool> got;
    for (const auto& call : calls) got.push_back(call.result);
    // Comparing whole vectors also catches a callback that runs twice, and an empty expected list
    // demands that no callback ran.
    EXPECT_EQ(got, c.expected);
    if (c.errorLine) {
        const int err = at(c.errorLine);
        // Stops a missing line here: its -1 would turn into a huge size_t below and make the
        // done-before-error comparison pass.
        ASSERT_GE(err, 0) << c.errorLine;
        EXPECT_TRUE(log.hasError(c.errorLine));
        // Guards calls[0], so a row with an error line must expect exactly one result.
        ASSERT_EQ(calls.size(), 1u);
        if (c.doneBeforeError)
            EXPECT_LE(calls[0].linesBefore, static_cast<size_t>(err));
        else
            EXPECT_GT(calls[0].linesBefore, static_cast<size_t>(err));
    } else {
        // Looks at the entire log, so an error written by the preparing load fails the row too.
        for (const auto& l : log.lines()) EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
    }
}

// These strings sit at namespace scope because the table keeps their c_str() pointers. Their order
// matters as well: kNoFill has to be initialized before the two that append it.
const std::string kNoFill = "Code: 3, Domain: com.google.android.gms.ads, Message: No fill.";
const std::string kInterstitialFailed = "Interstitial ad failed to load an ad with error : " + kNoFill;
const std::string kRewardedFailed = "Rewarded ad failed to load an ad with error : " + kNoFill;

// Failed and empty loads report false before their error line, while shows without a usable ad
// report false after it. An ad that loads but cannot be shown, or a rewarded ad closed early,
// reports nothing. The last argument turns each name into part of the test's name, so names must
// be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    AllFourCalls, DoneTable,
    ::testing::Values(DoneCase{"LoadInterstitialShown",
                               DoneCase::LoadInterstitial,
                               DoneCase::Answered,
                               ScriptedAdClient::loaded(),
                               {true},
                               nullptr,
                               false},
                      DoneCase{"LoadInterstitialFailed",
                               DoneCase::LoadInterstitial,
                               DoneCase::Answered,
                               ScriptedAdClient::failed(),
                               {false},
                               kInterstitialFailed.c_str(),
                               true},
                      DoneCase{"LoadInterstitialEmpty",
                               DoneCase::LoadInterstitial,
                               DoneCase::Answered,
                               ScriptedAdClient::empty(),
                               {false},
                               "Unexpected error: Interstitial load event fired with null ad and null error.",
                               true},
                      DoneCase{"LoadInterstitialCannotShow",
                               DoneCase::LoadInterstitial,
                               DoneCase::Answered,
                               ScriptedAdClient::loaded(false),
                               {},
                               nullptr,
                               false},
                      DoneCase{"ShowInterstitialNothingStored",
                               DoneCase::ShowInterstitial,
                               DoneCase::Nothing,
                               {},
                               {false},
                               "Interstitial ad is not ready yet.",
                               false},
                      DoneCase{"ShowInterstitialCannotShow",
                               DoneCase::ShowInterstitial,
                               DoneCase::StoredNotShowable,
                               ScriptedAdClient::loaded(),
                               {false},
                               "Interstitial ad is not ready yet.",
                               false},
                      DoneCase{"ShowInterstitialShown",
                               DoneCase::ShowInterstitial,
                               DoneCase::StoredShowable,
                               ScriptedAdClient::loaded(),
                               {true},
                               nullptr,
                               false},
                      DoneCase{"LoadRewardedEarned",
                               DoneCase::LoadRewarded,
                               DoneCase::Answered,
                               ScriptedAdClient::loaded(),
                               {true},
                               nullptr,
                               false},
                      DoneCase{"LoadRewardedClosedEarly",
                               DoneCase::LoadRewarded,
                               DoneCase::Answered,
                               ScriptedAdClient::closedEarly(),
                               {},
                               nullptr,
                               false},
                      DoneCase{"LoadRewardedFailed",
                               DoneCase::LoadRewarded,
                               DoneCase::Answered,
                               ScriptedAdClient::failed(),
                               {false},
                               kRewardedFailed.c_str(),
                               true},
                      DoneCase{"LoadRewardedEmpty",
                               DoneCase::LoadRewarded,
                               DoneCase::Answered,
                               ScriptedAdClient::empty(),
                               {false},
                               "Unexpected error: Rewarded load event fired with null ad and null error.",
                               true},
                      DoneCase{"ShowRewardedNothingStored",
                               DoneCase::ShowRewarded,
                               DoneCase::Nothing,
                               {},
                               {false},
                               "Rewarded ad is not ready yet.",
                               false},
                      DoneCase{"ShowRewardedCannotShow",
                               DoneCase::ShowRewarded,
                               DoneCase::StoredNotShowable,
                               ScriptedAdClient::loaded(),
                               {false},
                               "Rewarded ad is not ready yet.",
                               false},
                      DoneCase{"ShowRewardedEarned",
                               DoneCase::ShowRewarded,
                               DoneCase::StoredShowable,
                               ScriptedAdClient::loaded(),
                               {true},
                               nullptr,
                               false},
                      DoneCase{"ShowRewardedClosedEarly",
                               DoneCase::ShowRewarded,
                               DoneCase::StoredShowable,
                               ScriptedAdClient::closedEarly(),
                               {},
                               nullptr,
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdControllerTest, LoadedAdsAreStoredShownAndLoggedInOrder) {
    auto& ctl = controller();
    frames(1);
    ads->queueInterstitial(ScriptedAdClient::loaded());
    ctl.LoadIntustialAd(recorder());
    frames(1);
    ASSERT_NE(ctl.interstitialAd(), nullptr);
    EXPECT_EQ(ads->ledger().interstitialShows, 1);
    ASSERT_EQ(calls.size(), 1u);
    // If the response line were missing, its -1 would become the largest size_t and this check
    // would fail, so no separate test for presence is needed.
    EXPECT_GT(calls[0].linesBefore,
              static_cast<size_t>(at("Interstitial ad loaded with response : ResponseId: scripted")));

    // A second load first destroys the stored one.
    ads->queueInterstitial(ScriptedAdClient::loaded());
    // Drops the first load's lines so the lookups below can match only the second load. Positions
    // recorded earlier in calls no longer fit the log after this.
    engine::Log::clearCaptured();
    ctl.LoadIntustialAd();
    // Needed before the next check: with the destroying line missing and the loading line at index
    // 0, that check would compare -1 with -1 and pass.
    ASSERT_GE(at("Destroying interstitial ad."), 0);
    EXPECT_EQ(at("Destroying interstitial ad."), at("Loading interstitial ad.") - 1);
    // No frame has run since the load call, so the old ad is let go inside the call and not when
    // the new answer comes.
    EXPECT_EQ(ctl.interstitialAd(), nullptr);
    frames(1);
    // One live placement means the replaced ad was released; a leaked one would make it two.
    EXPECT_EQ(ads->livePlacements(), 1);

    // The rewarded reward line comes before done(true).
    calls.clear();
    ads->queueRewarded(ScriptedAdClient::loaded());
    ctl.LoadRewardedAd(recorder());
    frames(2);
    const int granted = at("Rewarded ad granted a reward: 10 coins");
    // Without this, a missing reward line would give -1 and the check on the closed line would
    // pass for any index.
    ASSERT_GE(granted, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_GT(calls[0].linesBefore, static_cast<size_t>(granted));
    EXPECT_GT(at("Rewarded ad full screen content closed."), granted);
}

TEST_F(AdControllerTest, ALoadThatCannotBeShownIsKeptAndTellsNobody) {
    auto& ctl = controller();
    frames(1);
    ads->queueInterstitial(ScriptedAdClient::loaded(false));
    ctl.LoadIntustialAd(recorder());
    frames(3);
    EXPECT_NE(ctl.interstitialAd(), nullptr);
    EXPECT_EQ(ads->ledger().interstitialShows, 0);
    // Not even false is reported: a caller waiting on this callback hears nothing when the ad
    // loads but cannot be shown.
    EXPECT_TRUE(calls.empty());

    // A failed load leaves the format empty.
    ads->queueInterstitial(ScriptedAdClient::failed());
    // The load drops the kept ad before its own answer is known, so a failure leaves no older ad
    // to fall back on.
    ctl.LoadIntustialAd(recorder());
    frames(1);
    EXPECT_EQ(ctl.interstitialAd(), nullptr);
    EXPECT_EQ(ads->livePlacements(), 0);
    // This one result belongs to the failed load, since calls was still empty after the first.
    ASSERT_EQ(calls.size(), 1u);
}

TEST_F(AdControllerTest, CallsWithoutCallbackTakeTheSameSteps) {
    auto& ctl = controller();
    frames(1);
    ads->queueInterstitial(ScriptedAdClient::failed());
    ads->queueRewarded(ScriptedAdClient::loaded());
    ctl.LoadIntustialAd();
    ctl.LoadRewardedAd();
    // Both shows run before any frame has passed since the loads, so neither has an ad yet and
    // both write their not-ready errors. A frame in between could let the answers arrive first.
    ctl.ShowIntustialAd();
    ctl.ShowRewardedAd();
    frames(3);
    EXPECT_TRUE(log.hasError(kInterstitialFailed));
    EXPECT_TRUE(log.has("Rewarded ad granted a reward: 10 coins"));
    EXPECT_TRUE(log.hasError("Interstitial ad is not ready yet."));
    EXPECT_TRUE(log.hasError("Rewarded ad is not ready yet."));
}

TEST_F(AdControllerTest, EventHandlersOnlyWriteTheirLines) {
    auto& ctl = controller();
    frames(2);
    // An ad that cannot be shown is stored without being shown, so the only events it gets are the
    // ones invoked by hand below.
    ads->queueInterstitial(ScriptedAdClient::loaded(false));
    ctl.LoadIntustialAd();
    frames(1);
    services::BannerView* banner = ctl.bannerView();
    services::InterstitialAd* ad = ctl.interstitialAd();
    ASSERT_TRUE(banner && ad);
    // Removes the lines from start-up and loading, because the log is compared in full from index
    // 0.
    engine::Log::clearCaptured();

    // The amount is in millionths: 1500 / 1,000,000 gives the 0.0015 in the paid lines.
    const services::AdValue value{1500, "USD"};
    const services::AdError error{1, "d", "m"};
    banner->events.adLoaded.invoke();
    banner->events.adLoadFailed.invoke(error);
    banner->events.paid.invoke(value);
    banner->events.impressionRecorded.invoke();
    banner->events.clicked.invoke();
    banner->events.fullScreenOpened.invoke();
    banner->events.fullScreenClosed.invoke();
    ad->events.paid.invoke(value);
    ad->events.impressionRecorded.invoke();
    ad->events.clicked.invoke();
    ad->events.fullScreenOpened.invoke();
    ad->events.fullScreenClosed.invoke();
    ad->events.fullScreenFailed.invoke(error);

    using engine::LogLevel;
    // Same order as the invocations above: seven banner events, then six interstitial ones. Adding
    // or moving an invocation means changing this list to match.
    const std::vector<engine::LogLine> expected = {
        {LogLevel::Info, "Banner view loaded an ad with response : ResponseId: scripted banner"},
        {LogLevel::Error, "Banner view failed to load an ad with error : Code: 1, Domain: d, Message: m"},
        {LogLevel::Info, "Banner view paid 0.0015 USD."},
        {LogLevel::Info, "Banner view recorded an impression."},
        {LogLevel::Info, "Banner view was clicked."},
        {LogLevel::Info, "Banner view full screen content opened."},
        {LogLevel::Info, "Banner view full screen content closed."},
        {LogLevel::Info, "Interstitial ad paid 0.0015 USD."},
        {LogLevel::Info, "Interstitial ad recorded an impression."},
        {LogLevel::Info, "Interstitial ad was clicked."},
        {LogLevel::Info, "Interstitial ad full screen content opened."},
        {LogLevel::Info, "Interstitial ad full screen content closed."},
        {LogLevel::Error,
         "Interstitial ad failed to open full screen content with error : Code: 1, Domain: d, Message: m"},
    };
    ASSERT_EQ(log.lines().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log.lines()[i].text, expected[i].text);
        EXPECT_EQ(log.lines()[i].level, expected[i].level) << expected[i].text;
    }
    // Closing, failing to open or failing to load must leave the stored pointers as they were; the
    // handlers log and release nothing.
    EXPECT_EQ(ctl.interstitialAd(), ad);
    EXPECT_EQ(ctl.bannerView(), banner);
}

TEST_F(AdControllerTest, InstanceIsTheFirstLiveController) {
    auto& first = controller();
    auto& second = controller();
    EXPECT_EQ(GoogleAdMobController::instance.get(), &first);
    first.object().destroy();
    // Instance is empty as soon as the first controller is destroyed, before any frame, and the
    // second one is not promoted. The place goes to the next controller created.
    EXPECT_EQ(GoogleAdMobController::instance.get(), nullptr);
    frames(1);
    auto& third = controller();
    EXPECT_EQ(GoogleAdMobController::instance.get(), &third);
    (void)second;
}

// Home screen and game play each carry a controller; scenes are loaded back and forth.
TEST_F(AdControllerTest, OneBannerAfterAnyNumberOfSceneLoads) {
    for (int scene : {1, 2})
        world.addScene(scene, "Scene" + std::to_string(scene),
                       [](engine::World& w) { w.createObject("AdMob").add<GoogleAdMobController>(); });
    for (int i = 0; i < 6; ++i) {
        // Alternates 1, 2, 1, 2, 1, 2, so each load leaves the other scene and brings in a new
        // controller.
        world.loadScene(1 + i % 2);
        frames(3);
        EXPECT_EQ(ads->ledger().liveBanners(), 1) << "after load " << i + 1;
        ASSERT_NE(GoogleAdMobController::instance.get(), nullptr);
        EXPECT_NE(GoogleAdMobController::instance->bannerView(), nullptr);
    }
    // Every load makes its own banner and each one but the last is destroyed: 6 created less 5
    // destroyed leaves the 1 live banner checked in the loop.
    EXPECT_EQ(ads->ledger().bannersCreated, 6);
    EXPECT_EQ(ads->ledger().bannersDestroyed, 5);
    EXPECT_TRUE(log.has("Destroying banner view."));
}

TEST_F(AdControllerTest, AnswersAfterTheControllerWentAreReleasedAndTellNobody) {
    auto& ctl = controller();
    frames(1);
    ctl.LoadIntustialAd(recorder());
    ctl.LoadRewardedAd(recorder());
    // Nothing has been queued yet, so both loads are still unanswered when their controller goes.
    ctl.object().destroy();
    frames(1);
    ads->queueInterstitial(ScriptedAdClient::loaded());
    ads->queueRewarded(ScriptedAdClient::failed());
    ads->answerPending();
    frames(2);
    EXPECT_TRUE(calls.empty());
    // The interstitial answer carried a real ad; with no controller to keep it, it has to be
    // released rather than stored or shown.
    EXPECT_EQ(ads->livePlacements(), 0);
    EXPECT_EQ(ads->ledger().interstitialShows, 0);
    EXPECT_EQ(ads->ledger().liveBanners(), 0);
    // The late answer is still handled and its error logged; just the done callback is dropped.
    EXPECT_TRUE(log.hasError(kRewardedFailed));
}

TEST(AdPaidAmount, MillionthsReadAsTheAmount) {
    // Trailing zeros go, and the point with them when nothing follows: 2500000 gives 2.5 and
    // 1000000 gives 1. INT64_MIN has no positive counterpart in int64_t, so plain negation would
    // overflow, and its 19 digits are more than a double can hold exactly.
    const std::pair<int64_t, const char*> cases[] = {
        {1500, "0.0015"},          {2500000, "2.5"}, {0, "0"},           {1000000, "1"},
        {123456789, "123.456789"}, {1, "0.000001"},  {-1500, "-0.0015"}, {INT64_MIN, "-9223372036854.775808"},
    };
    for (const auto& [micros, text] : cases) EXPECT_EQ(GoogleAdMobController::PaidAmount(micros), text) << micros;
}

}  // namespace
