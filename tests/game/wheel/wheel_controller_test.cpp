/*
 * Drives the wheel through whole spins, frame by frame, and checks what they leave behind: the
 * reel angle, the purse, the stored preferences, the buttons and the arrow. A test builds a wheel,
 * runs a frame so that it starts, usually picks the landing sector with aimAt, and steps until the
 * spin is over. StartSpin() takes the free spin and stores IsSpined, while StartSpin(nullptr)
 * spins without using it up. The advert tests script the client's answers and then press through
 * ShowVideoAds; the answer takes effect in later frames, so they step before looking.
 */
#include <cmath>

#include "tests/game/wheel/wheel_fixture.h"

namespace vrtest {
namespace {

using ZemkoFW::SpinDir;

// Sector i pays (i + 1) * 100, so the prize alone tells where the wheel landed: sector 4 pays 500.
const std::vector<int> kTwelve{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200};

// The sector under the pointer for a reel angle: sector k sits at 90 - k * step degrees.
int sectorAtPointer(float reelAngle, int count) {
    const float step = 360.0f / float(count);
    // With 12 sectors the step is 30 degrees, so an angle of 92 rounds to sector 3. The remainder
    // keeps the sign of the angle: -30 gives -1, which the next line turns into 11.
    const int k = int(std::lround(reelAngle / step)) % count;
    return k < 0 ? k + count : k;
}

struct TurnCase {
    const char* name;
    SpinDir dir;
    int from, to;
    float net;  // degrees the reel turns, counter-clockwise positive
};

class WheelTurns : public WheelTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(WheelTurns, ThreePhasesNetTheWayToTheTargetPlusOneTurn) {
    const TurnCase& c = GetParam();
    build(kTwelve);
    wheel->spinDir = c.dir;
    frames();
    // A first spin brings c.from under the pointer, so that the measured spin starts from a known
    // sector.
    aimAt(c.from);
    wheel->StartSpin(nullptr);
    finishSpin();
    ASSERT_EQ(wheel->CurrSector(), c.from);

    // The difference is compared with turns of up to 810 degrees, so this relies on an angle that
    // is not wrapped at 360.
    const float before = reelAngle();
    float low = before, high = before;
    aimAt(c.to);
    wheel->StartSpin(nullptr);
    while (wheel->Spinning()) {
        frames();
        low = std::min(low, reelAngle());
        high = std::max(high, reelAngle());
    }
    EXPECT_NEAR(reelAngle() - before, c.net, 0.01f);
    EXPECT_EQ(wheel->CurrSector(), c.to);
    EXPECT_EQ(sectorAtPointer(reelAngle(), 12), c.to);
    // The in phase swings 5 degrees back against the spin, the main phase overshoots by 5.
    const float sign = c.dir == SpinDir::Counter ? 1.0f : -1.0f;
    // The swing back lies below the start for a counter-clockwise spin and above it for a
    // clockwise one. TwoToFive dips to 5 below the start, climbs to 455 above it and settles at
    // 450. The lower limits allow for frames that step over the very peak, the upper ones for
    // rounding.
    const float back = sign > 0 ? before - low : high - before;
    const float far = sign > 0 ? high - before : before - low;
    EXPECT_GT(back, 4.0f);
    EXPECT_LE(back, 5.01f);
    EXPECT_GT(far, std::fabs(c.net) + 4.0f);
    EXPECT_LE(far, std::fabs(c.net) + 5.01f);
}

// A sector is 30 degrees wide. Counter-clockwise from 2 to 5 is 3 * 30 = 90 plus a turn, and from
// 5 to 2 it is 9 * 30 = 270 plus a turn. The clockwise cases are not these numbers negated: 2 to 5
// nets 90 - 360 = -270, while 5 to 2 nets -90 - 720 = -810.
INSTANTIATE_TEST_SUITE_P(Spins, WheelTurns,
                         ::testing::Values(TurnCase{"TwoToFive", SpinDir::Counter, 2, 5, 90.0f + 360.0f},
                                           TurnCase{"SameSector", SpinDir::Counter, 2, 2, 360.0f + 360.0f},
                                           TurnCase{"FiveToTwo", SpinDir::Counter, 5, 2, 270.0f + 360.0f},
                                           TurnCase{"ClockWiseTwoToFive", SpinDir::ClockWise, 2, 5, -270.0f},
                                           TurnCase{"ClockWiseFiveToTwo", SpinDir::ClockWise, 5, 2, -810.0f},
                                           TurnCase{"ClockWiseSameSector", SpinDir::ClockWise, 2, 2, -720.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WheelTest, SimulatedPositionsBeyondTheSectorsAreClamped) {
    build(kTwelve);
    frames();
    for (auto [asked, landed] : {std::pair{99, 11}, {-4, 0}, {3, 3}}) {
        aimAt(asked);
        wheel->StartSpin(nullptr);
        finishSpin();
        EXPECT_EQ(wheel->CurrSector(), landed) << asked;
        // The clamped position is also written back, so simPos holds 11 after a request for 99.
        EXPECT_EQ(wheel->simPos, landed);
    }
}

TEST_F(WheelTest, TheFreeSpinCreditsThePrizeAndSavesItAtOnce) {
    build(kTwelve);
    frames();
    const int before = purse();
    int reported = -1;
    int results = 0;
    wheel->SpinResultEvent = [&](int coins, bool) { reported = coins; };
    wheel->resultEvent.addListener([&] { ++results; });
    aimAt(4);
    wheel->StartSpin();
    // The use is stored as the spin starts, before a single frame has run.
    EXPECT_EQ(prefs.getInt("IsSpined"), 1);
    finishSpin();
    EXPECT_EQ(reported, 500);
    EXPECT_EQ(results, 1);
    EXPECT_EQ(purse(), before + 500);
    EXPECT_EQ(savedPurse(), before + 500);  // no other save has run since
    EXPECT_TRUE(log.has("Wheel prize: 500 coins; purse " + std::to_string(before + 500) + "."));
    EXPECT_EQ(wheel->WinSector(), sectors[4]);
    // The window starts: the free spin is used, the countdown runs, advert spins remain.
    EXPECT_TRUE(prefs.hasKey("LastAdTime"));
    EXPECT_FALSE(spinOn());
    EXPECT_TRUE(adsOn());
    EXPECT_TRUE(countdownShown());
    // The manual clock is not moved here, so the countdown still shows the whole window.
    EXPECT_EQ(countdown(), "24:00:00");
}

TEST_F(WheelTest, AZeroCoinSectorStillReportsItsResult) {
    build({0, 50, 50, 50, 50, 50, 50, 50});
    frames();
    const int before = purse();
    int results = 0;
    // Starts with values unlike the expected pair, so that an event that never fires cannot pass.
    std::pair<int, bool> reported{-1, true};
    wheel->SpinResultEvent = [&](int coins, bool big) { reported = {coins, big}; };
    wheel->resultEvent.addListener([&] { ++results; });
    int hits = 0;
    sectors[0]->hitEvent.addListener([&] { ++hits; });
    aimAt(0);
    wheel->StartSpin(nullptr);
    finishSpin();
    EXPECT_EQ(results, 1);
    EXPECT_EQ(reported, std::make_pair(0, false));
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(purse(), before);
    EXPECT_TRUE(log.has("Wheel prize: 0 coins; purse " + std::to_string(before) + "."));
}

TEST_F(WheelTest, WhileASpinRunsNeitherSpinButtonDoesAnything) {
    build(kTwelve);
    frames();
    aimAt(1);
    wheel->StartSpin(nullptr);  // an advert spin: the free spin is still there
    frames(10);
    ASSERT_TRUE(wheel->Spinning());
    EXPECT_FALSE(spinOn());
    EXPECT_FALSE(adsOn());
    // The call goes past the button, so the controller itself has to refuse it. IsSpined staying
    // unset shows that the refused call did not use up the free spin.
    wheel->StartSpin();  // as the spin button would, if it could be pressed
    EXPECT_FALSE(prefs.hasKey("IsSpined"));
    finishSpin();
    EXPECT_EQ(wheel->CurrSector(), 1);
    // Back to the window's state: the free spin is still to be had.
    EXPECT_TRUE(spinOn());
    EXPECT_TRUE(adsOn());
    EXPECT_FALSE(countdownShown());
}

TEST_F(WheelTest, TheArrowBlinksAtTheFreeSpinOnlyWhileItCanBeTaken) {
    build(kTwelve);
    frames();
    EXPECT_TRUE(arrow->Blinking());
    wheel->StartSpin(nullptr);  // an advert's spin: the free one is still there
    EXPECT_FALSE(arrow->Blinking());
    finishSpin();
    EXPECT_TRUE(arrow->Blinking());
    wheel->StartSpin();
    finishSpin();
    EXPECT_FALSE(arrow->Blinking());
    EXPECT_FALSE(arrow->showArrow);
    // Opened again within the window: no arrow at the used free spin.
    root->destroy();
    frames();
    build(kTwelve);
    frames();
    EXPECT_FALSE(spinOn());
    EXPECT_FALSE(arrow->Blinking());
}

TEST_F(WheelTest, AtMostTwoAdvertSpinsAWindow) {
    build(kTwelve);
    frames();
    const int before = purse();
    int won = 0;
    wheel->SpinResultEvent = [&](int coins, bool) { won += coins; };
    for (int i = 0; i < 2; ++i) {
        ads->queueRewarded(services::ScriptedAdClient::loaded());
        wheel->ShowVideoAds();
        EXPECT_FALSE(adsOn()) << "while the advertisement is on its way";
        frames(3);
        ASSERT_TRUE(wheel->Spinning()) << i;
        finishSpin();
        EXPECT_EQ(prefs.getInt("PlayedAdsCounter"), i + 1);
    }
    EXPECT_FALSE(adsOn());  // after the second
    EXPECT_TRUE(spinOn());  // the free spin is untouched
    EXPECT_FALSE(prefs.hasKey("IsSpined"));
    // A third advertisement is ready, so only the limit can stop the spin. The ledger staying at 2
    // shows that it was not even asked for.
    ads->queueRewarded(services::ScriptedAdClient::loaded());
    wheel->ShowVideoAds();
    frames(3);
    EXPECT_FALSE(wheel->Spinning());
    EXPECT_EQ(ads->ledger().rewardedLoads, 2);
    EXPECT_EQ(purse(), before + won);
}

TEST_F(WheelTest, ADoublePressAsksForOneAdvertisement) {
    build(kTwelve);
    frames();
    ads->queueRewarded(services::ScriptedAdClient::loaded());
    // The second answer is there so that a second request would be served and counted if the press
    // got through.
    ads->queueRewarded(services::ScriptedAdClient::loaded());
    wheel->ShowVideoAds();
    wheel->ShowVideoAds();
    frames(3);
    EXPECT_EQ(ads->ledger().rewardedLoads, 1);
    finishSpin();
    EXPECT_EQ(prefs.getInt("PlayedAdsCounter"), 1);
    EXPECT_TRUE(adsOn());  // one advert spin is left
}

TEST_F(WheelTest, AnAdvertClosedEarlyOrFailingFreesTheButtonAndCountsNothing) {
    build(kTwelve);
    frames();
    ads->queueRewarded(services::ScriptedAdClient::closedEarly());
    wheel->ShowVideoAds();
    frames(3);
    EXPECT_FALSE(wheel->Spinning());
    EXPECT_TRUE(adsOn());
    ads->queueRewarded(services::ScriptedAdClient::failed());
    wheel->ShowVideoAds();
    frames(3);
    EXPECT_TRUE(log.has("Ads is not loaded..."));
    EXPECT_TRUE(adsOn());
    EXPECT_FALSE(prefs.hasKey("PlayedAdsCounter"));
    // Two loads prove that the button really worked again after the first advertisement was closed
    // early.
    EXPECT_EQ(ads->ledger().rewardedLoads, 2);
}

TEST_F(WheelTest, ARewardArrivingMidSpinSpinsWhenTheSpinEnds) {
    build(kTwelve);
    frames();
    int spins = 0;
    wheel->SpinResultEvent = [&](int, bool) { ++spins; };
    // With nothing queued the request stays open until answerPending, which lets the reward land
    // in the middle of the free spin.
    wheel->ShowVideoAds();  // no answer yet
    frames();
    wheel->StartSpin();  // the free spin meanwhile
    frames(10);
    ads->queueRewarded(services::ScriptedAdClient::loaded());
    ads->answerPending();
    frames(3);
    EXPECT_EQ(prefs.getInt("PlayedAdsCounter"), 1);  // counted when the reward arrived
    EXPECT_EQ(spins, 0);
    // finishSpin would not do here: it waits until the wheel stands still, but the reward's spin
    // starts as soon as the free one ends. The result count marks that moment instead.
    for (int i = 0; i < 600 && spins == 0; ++i) frames();
    EXPECT_EQ(spins, 1);
    EXPECT_TRUE(wheel->Spinning()) << "the reward's spin follows at once";
    finishSpin();
    EXPECT_EQ(spins, 2);
    EXPECT_FALSE(spinOn());
    EXPECT_TRUE(adsOn());
}

TEST_F(WheelTest, ClosingMidSpinPaysOutTheSectorItWasHeadingTo) {
    build(kTwelve);
    frames();
    const int before = purse();
    aimAt(6);
    wheel->StartSpin();
    frames(20);
    ASSERT_TRUE(wheel->Spinning());
    // The reference turns false once the popup is destroyed, which a plain pointer cannot tell.
    // After that the wheel is gone too, so the last check reads only the purse.
    engine::Ref<engine::Object> popup(root);
    wheel->OnClickClose();
    // Paid and saved at once, while the popup shrinks away; it takes no new spin meanwhile.
    EXPECT_EQ(purse(), before + 700);
    EXPECT_EQ(savedPurse(), before + 700);
    EXPECT_TRUE(prefs.hasKey("LastAdTime"));
    ASSERT_TRUE(popup);
    wheel->StartSpin();
    EXPECT_FALSE(wheel->Spinning());
    frames(120);  // nothing of the spin is left to run
    EXPECT_FALSE(popup);
    // Sector 6 pays 700 once; a second payout during the two seconds of frames would show here.
    EXPECT_EQ(purse(), before + 700);
}

TEST_F(WheelTest, AWheelWithoutSectorsRefusesToSpin) {
    build({});
    frames();
    wheel->StartSpin();
    EXPECT_FALSE(wheel->Spinning());
    // The refusal comes before the free spin is marked as used.
    EXPECT_FALSE(prefs.hasKey("IsSpined"));
    EXPECT_TRUE(log.hasError("The wheel has no sectors, so it cannot spin."));
}

TEST_F(WheelTest, TheNextSpinRemovesThePreviousWinEffect) {
    w.registerTemplate("Test/WinEffect",
                       [](engine::World& world) -> engine::Object& { return world.createObject("WinEffect"); });
    build(kTwelve);
    wheel->winSectorPrefab = w.findTemplate("Test/WinEffect");
    wheel->winSectorParent = root;
    frames();
    // Counts by name across the whole world, so an effect left over from an earlier spin would
    // raise the number to 2 on the second pass.
    auto effects = [&] {
        int n = 0;
        w.forEachObject([&](engine::Object& o) { n += o.name() == "WinEffect"; });
        return n;
    };
    for (int i = 0; i < 3; ++i) {
        wheel->StartSpin(nullptr);
        finishSpin();
        frames();
        EXPECT_EQ(effects(), 1) << i;
    }
}

}  // namespace
}  // namespace vrtest
