// What the wheel owes for advert spins survives the popup closing and the app being closed or
// killed at any point, and is paid exactly once.
#include "game/wheel/OwedPrizes.h"
#include "tests/game/wheel/wheel_fixture.h"

namespace vrtest {
namespace {

using ZemkoFW::OwedPrizes;

const std::vector<int> kTwelve{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200};

class OwedPrizesTest : public WheelTest {
protected:
    // The purse as the save file holds it, made current (as the next start reads it).
    void saveAndReload(int coins) {
        GameData::gameInfo->Coins(coins);
        ChcekObjectLockOrUnlock::instanceData->DataEncription(*GameData::gameInfo);
        GameData::gameInfo->Coins(-1);
        ASSERT_TRUE(DataEncriptionDecription().DataDecription());
    }
    std::string record() const { return prefs.getString(OwedPrizes::kKey); }
    // A later frame, once the writer has saved what it was handed.
    void land() {
        DataEncriptionDecription::Flush();
        OwedPrizes::Land(prefs, 0.0);
    }
};

struct LeftOver {
    const char* name;
    const char* record;  // as the app left it
    int purse;           // in the save file
    int paid;            // purse after the next start
    const char* left;    // record after it
};

class SettleLeftOvers : public OwedPrizesTest, public ::testing::WithParamInterface<LeftOver> {};

TEST_P(SettleLeftOvers, PaysWhatTheFileLacksOnce) {
    const LeftOver& c = GetParam();
    saveAndReload(c.purse);
    prefs.setString(OwedPrizes::kKey, c.record);
    for (int start = 0; start < 2; ++start) {
        OwedPrizes::Settle(prefs);
        land();
        EXPECT_EQ(savedPurse(), c.paid) << "start " << start;
        EXPECT_EQ(purse(), c.paid);
        EXPECT_EQ(record(), c.left);
    }
}

INSTANTIATE_TEST_SUITE_P(Kills, SettleLeftOvers,
                         ::testing::Values(LeftOver{"MidSpin", "700", 100, 800, ""},
                                           LeftOver{"BeforeTheCreditWasSaved", "700@100", 100, 800, ""},
                                           LeftOver{"AfterTheCreditWasSavedBeforeTheRecordWasCleared", "700@100", 800,
                                                    800, ""},
                                           LeftOver{"ThePurseMovedOnSinceItWasPaid", "700@100", 40, 40, ""},
                                           LeftOver{"BeforeTheRewardsSpin", "?", 100, 100, "?"},
                                           LeftOver{"TwoOfThem", "300 ? 700@100", 100, 1100, "?"},
                                           LeftOver{"AZeroCoinPrize", "0@100", 100, 100, ""},
                                           // Two paid in one frame (the popup closed on a spin and a
                                           // reward), in the order they were paid.
                                           LeftOver{"TwoPaidNeitherSaved", "500@100 500@600", 100, 1100, ""},
                                           LeftOver{"TwoPaidTheFirstSaved", "500@100 500@600", 600, 1100, ""},
                                           LeftOver{"TwoPaidBothSaved", "500@100 500@600", 1100, 1100, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OwedPrizesTest, AnUnreadableEntryIsReportedAndTheRestPaid) {
    saveAndReload(100);
    prefs.setString(OwedPrizes::kKey, "x7 50 12@ -3");
    EXPECT_EQ(OwedPrizes::Settle(prefs), 0);
    land();
    EXPECT_EQ(savedPurse(), 150);
    EXPECT_FALSE(prefs.hasKey(OwedPrizes::kKey));
    EXPECT_EQ(errorsStartingWith("The wheel's owed prizes"), 1);
}

TEST_F(OwedPrizesTest, APrizeThatCannotBeSavedStaysOwedAndIsSavedOnceLater) {
    saveAndReload(100);
    auto saver = std::exchange(ChcekObjectLockOrUnlock::instanceData, nullptr);
    EXPECT_FALSE(OwedPrizes::Pay(prefs, 500));
    EXPECT_EQ(purse(), 600);
    EXPECT_EQ(record(), "500@100");
    ChcekObjectLockOrUnlock::instanceData = saver;
    OwedPrizes::Settle(prefs);  // within the same session: the purse has it, the file gets it
    land();
    EXPECT_EQ(purse(), 600);
    EXPECT_EQ(savedPurse(), 600);
    EXPECT_FALSE(prefs.hasKey(OwedPrizes::kKey));
}

// A prize paid this session goes once the file holds a record saved after it, whatever the purse
// has become meanwhile: a purchase of its very price before the save landed is not taken for a
// purse that never had it.
TEST_F(OwedPrizesTest, APurchaseOfThePrizeBeforeItsSaveLandedDoesNotPayItAgain) {
    saveAndReload(100);
    ASSERT_TRUE(OwedPrizes::Pay(prefs, 500));
    EXPECT_EQ(record(), "500@100");
    GameData::gameInfo->Coins(100);  // a runner for 500
    ChcekObjectLockOrUnlock::instanceData->DataEncriptionInBackground(*GameData::gameInfo);
    land();
    EXPECT_FALSE(prefs.hasKey(OwedPrizes::kKey));
    OwedPrizes::Settle(prefs);
    EXPECT_EQ(purse(), 100);
    EXPECT_EQ(savedPurse(), 100);
}

// The app killed during an advert spin: the next start (the record as stored, the purse as the
// file holds it) pays the prize the spin was heading to.
TEST_F(OwedPrizesTest, AnAdvertSpinKilledMidwayIsPaidAtTheNextStart) {
    build(kTwelve);
    frames();
    const int before = savedPurse();
    aimAt(6);
    ads->queueRewarded(services::ScriptedAdClient::loaded());
    wheel->ShowVideoAds();
    frames(10);
    ASSERT_TRUE(wheel->Spinning());
    EXPECT_EQ(prefs.getInt("PlayedAdsCounter"), 1);
    const std::string left = record();
    EXPECT_EQ(left, "700");

    engine::PrefStore next;  // the next start
    next.setString(OwedPrizes::kKey, left);
    ASSERT_TRUE(DataEncriptionDecription().DataDecription());
    EXPECT_EQ(purse(), before);
    OwedPrizes::Settle(next);
    OwedPrizes::Settle(next);
    DataEncriptionDecription::Flush();
    OwedPrizes::Land(next, 0.0);
    EXPECT_EQ(savedPurse(), before + 700);
    EXPECT_FALSE(next.hasKey(OwedPrizes::kKey));
}

TEST_F(OwedPrizesTest, ClosingBeforeARewardsSpinPaysItToo) {
    build(kTwelve);
    frames();
    const int before = purse();
    wheel->ShowVideoAds();  // no answer yet
    frames();
    aimAt(4);
    wheel->StartSpin();  // the free spin meanwhile
    frames(10);
    ads->queueRewarded(services::ScriptedAdClient::loaded());
    ads->answerPending();
    frames(3);
    ASSERT_TRUE(wheel->Spinning());
    EXPECT_EQ(record(), "?");
    wheel->OnClickClose();
    EXPECT_EQ(purse(), before + 500 + 500);
    EXPECT_EQ(savedPurse(), before + 1000);
    int paidLines = 0;
    for (const engine::LogLine& l : log.lines())
        paidLines += std::string_view(l.text).starts_with("Wheel prize: 500 coins;");
    EXPECT_EQ(paidLines, 2);
    EXPECT_EQ(record(), "500@" + std::to_string(before) + " 500@" + std::to_string(before + 500))
        << "owed until the file holds them, in the order they were paid";
    DataEncriptionDecription::Flush();
    frames();
    EXPECT_FALSE(prefs.hasKey(OwedPrizes::kKey));
    EXPECT_EQ(prefs.getInt("PlayedAdsCounter"), 1);
    frames(120);
    EXPECT_EQ(purse(), before + 1000);
}

// A reward that arrives once the popup is gone (or that the app was killed before spinning) is
// counted and spun by the next popup, once it has opened.
TEST_F(OwedPrizesTest, ARewardLeftUnspunIsSpunByTheNextPopup) {
    build(kTwelve);
    frames();
    const int before = purse();
    wheel->ShowVideoAds();
    frames();
    wheel->OnClickClose();
    frames();
    ads->queueRewarded(services::ScriptedAdClient::loaded());
    ads->answerPending();
    frames(3);
    EXPECT_EQ(prefs.getInt("PlayedAdsCounter"), 1);
    EXPECT_EQ(record(), "?");
    EXPECT_EQ(purse(), before);

    build(kTwelve);
    aimAt(2);
    frames(30);
    EXPECT_FALSE(wheel->Spinning()) << "not before the popup has opened";
    for (int i = 0; i < 120 && !wheel->Spinning(); ++i) frames();
    ASSERT_TRUE(wheel->Spinning());
    finishSpin();
    EXPECT_EQ(savedPurse(), before + 300);
    frames();
    EXPECT_FALSE(prefs.hasKey(OwedPrizes::kKey));
    EXPECT_EQ(prefs.getInt("PlayedAdsCounter"), 1);
    EXPECT_TRUE(spinOn()) << "the free spin is untouched";
}

}  // namespace
}  // namespace vrtest
