// The 24-hour window of the free spin and the advert spins, its countdown and the stored time.
#include "game/wheel/SpinTime.h"
#include "tests/game/wheel/wheel_fixture.h"

namespace vrtest {
namespace {

using ZemkoFW::SpinTime;
using ZemkoFW::WheelController;

const std::vector<int> kEight{10, 20, 30, 40, 50, 60, 70, 80};

// Stored keys are written before open() builds the popup, so that its set-up finds them.
class SpinWindow : public WheelTest {
protected:
    // The keys a free spin `ago` seconds back would have left.
    void spunAgo(int64_t ago, int adsPlayed = 0) {
        // The offset of 60 minutes changes only how the time is written, not the instant. A
        // negative `ago` stores a time ahead of the clock.
        prefs.setString("LastAdTime", SpinTime::Format(SpinTime::NowUtc(*clock) - ago, 60));
        prefs.setInt("IsSpined", 1);
        // With no adverts played the key stays absent instead of holding 0.
        if (adsPlayed) prefs.setInt("PlayedAdsCounter", adsPlayed);
    }
    void open() {
        build(kEight);
        frames();
    }
};

TEST_F(SpinWindow, ReopenedWithinTheWindowTheCountdownShowsAtOnce) {
    // All but 2:05:09 of the 24 hours has passed, so that is what the countdown must show. The two
    // advert spins are used up, which turns their button off too.
    spunAgo(24 * 3600 - (2 * 3600 + 5 * 60 + 9), 2);
    open();
    EXPECT_TRUE(countdownShown());
    EXPECT_EQ(countdown(), "02:05:09");
    EXPECT_FALSE(spinOn());
    EXPECT_FALSE(adsOn());
    frames(61);  // a second later
    EXPECT_EQ(countdown(), "02:05:08");
    EXPECT_FALSE(WheelController::FreeSpinReady(prefs, *clock));
}

TEST_F(SpinWindow, ReopenedAfterTheWindowTheKeysGoAndBothSpinsAreBack) {
    spunAgo(24 * 3600 + 1, 2);
    // Asked before the popup is built, while IsSpined is still stored: the answer must come from
    // the elapsed time, not from that key alone.
    EXPECT_TRUE(WheelController::FreeSpinReady(prefs, *clock));
    open();
    EXPECT_FALSE(prefs.hasKey("IsSpined"));
    EXPECT_FALSE(prefs.hasKey("PlayedAdsCounter"));
    EXPECT_TRUE(prefs.hasKey("LastAdTime"));
    EXPECT_TRUE(spinOn());
    EXPECT_TRUE(adsOn());
    EXPECT_FALSE(countdownShown());
}

TEST_F(SpinWindow, TheCountdownEndsTheWindowWhenItReachesZero) {
    spunAgo(24 * 3600 - 3);
    open();
    EXPECT_EQ(countdown(), "00:00:03");
    frames(4 * 60);
    EXPECT_EQ(countdown(), "00:00:00");
    EXPECT_FALSE(countdownShown());
    EXPECT_TRUE(spinOn());
    EXPECT_FALSE(prefs.hasKey("IsSpined"));
    // The repeating call must stop with the window, or it would go on ticking after both spins are
    // back.
    EXPECT_FALSE(wheel->isInvoking("UpdateCountdown"));
}

TEST_F(SpinWindow, AClockSetBackStartsTheWindowAgainFromNow) {
    spunAgo(-365 * 24 * 3600);  // stored a year ahead of the clock
    open();
    // The stored time is replaced by the present one, which limits the wait to 24 hours; kept as
    // it was, it would last a year longer.
    EXPECT_EQ(SpinTime::Parse(prefs.getString("LastAdTime")), SpinTime::NowUtc(*clock));
    EXPECT_EQ(countdown(), "24:00:00");
    EXPECT_FALSE(spinOn());
    clock->advance(24 * 3600);
    // The clock jumped without any frame running, so the countdown needs these frames to notice
    // that the window is over.
    frames(61);
    EXPECT_TRUE(spinOn());
    EXPECT_FALSE(countdownShown());
}

TEST_F(SpinWindow, AnUnreadableTimeCountsAsNoneAndSetUpGoesOn) {
    // The texts are a date in another format, an empty one, a 30 February, an offset with a
    // one-digit hour, and a valid time with a trailing space.
    for (const char* text : {"12/25/2026 9:30:00 PM", "", "2026-02-30T10:00:00+01:00", "2026-01-01T10:00:00+1:00",
                             "2026-01-01T10:00:00+01:00 "}) {
        SCOPED_TRACE(text);
        prefs.setString("LastAdTime", text);
        prefs.setInt("IsSpined", 1);
        // Exactly one error is expected for each text, so those of the previous round must go
        // first.
        engine::Log::clearCaptured();
        open();
        EXPECT_TRUE(spinOn());
        EXPECT_FALSE(countdownShown());
        EXPECT_EQ(wheel->SectorsCount(), 8);
        EXPECT_EQ(errorsStartingWith("The time of the last spin"), 1);
        EXPECT_TRUE(WheelController::FreeSpinReady(prefs, *clock));
        // The popup is removed so that the next text meets a newly built one.
        root->destroy();
        frames();
    }
}

TEST_F(SpinWindow, EverySpinRestartsTheWindowWithOneCountdown) {
    open();
    wheel->StartSpin();
    finishSpin();
    for (int i = 0; i < 2; ++i) {
        // The answer is queued before the advert is asked for, and the three frames below let the
        // reward start its spin before finishSpin().
        ads->queueRewarded(services::ScriptedAdClient::loaded());
        wheel->ShowVideoAds();
        frames(3);
        finishSpin();
    }
    EXPECT_FALSE(adsOn());
    EXPECT_EQ(countdown(), "24:00:00");
    // One timer: a second later the countdown has moved by exactly one second.
    frames(60);
    EXPECT_EQ(countdown(), "23:59:59");
}

TEST(SpinTimeText, WrittenAndReadTheSameWayWithTheOffset) {
    const int64_t t = engine::DateTime{2026, 3, 29, 1, 30, 0}.toEpochSeconds();  // as UTC
    EXPECT_EQ(SpinTime::Format(t, 60), "2026-03-29T02:30:00+01:00");
    // -210 minutes is three and a half hours behind, so 01:30 UTC falls on the evening before.
    EXPECT_EQ(SpinTime::Format(t, -210), "2026-03-28T22:00:00-03:30");
    for (int offset : {0, 60, 120, -210, 330}) EXPECT_EQ(SpinTime::Parse(SpinTime::Format(t, offset)), t) << offset;
    EXPECT_EQ(SpinTime::Parse("2026-03-29T01:30:00Z"), t);
    // Across the change to summer time 24 real hours pass, though the wall clock moved 25.
    engine::ManualClock summer(engine::DateTime{2026, 3, 30, 3, 30, 0});
    // The clock was set in local time: 03:30 at +02:00 is 01:30 UTC, and 02:30 at +01:00 the day
    // before is 01:30 UTC as well.
    summer.setUtcOffsetMinutes(120);
    EXPECT_EQ(SpinTime::NowUtc(summer) - *SpinTime::Parse("2026-03-29T02:30:00+01:00"), 24 * 3600);
}

TEST(SpinTimeText, CountdownShowsHoursMinutesAndSeconds) {
    EXPECT_EQ(WheelController::CountdownText(2 * 3600 + 5 * 60 + 9), "02:05:09");
    // Hours do not wrap into days, so a full window reads 24 and not 00.
    EXPECT_EQ(WheelController::CountdownText(24 * 3600), "24:00:00");
    EXPECT_EQ(WheelController::CountdownText(59), "00:00:59");
}

}  // namespace
}  // namespace vrtest
