// The bot plays the program from its start through the engine's input: two minutes without dying
// at several frame steps (through every speed of the schedule, with the hidden spikes coming into
// play), the same taps for the same run, and after a game over (with an interstitial over it)
// the next run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/autoplay/Bot.h"
#include "game/run/Obstcialsmove.h"
#include "game/run/RunPause.h"
#include "tests/support/program_world.h"
#include "tests/support/temp_folder.h"

namespace {

// Drives whole runs by letting the bot act just before a world step, so that its input is there
// for that frame. play() repeats this pair and, after each step, adds the active scene and, once a
// run is on, the course's speed to sets that grow over several calls. The parameterised test
// compares those sets with the schedule, another compares the logs of two separate worlds, and the
// last rewrites the ad settings and leaves the bot out for a while so that the runner dies.
class AutoplayTest : public ::testing::Test, public test_support::ProgramWorld {
protected:
    void play(float seconds, float dt, autoplay::Bot& bot) {
        // Adding 0.5 rounds to the nearest frame count: 1 s at dt 1/144 must give 144 frames even
        // if the division lands just below.
        for (int i = 0; i < int(seconds / dt + 0.5f); ++i) {
            bot.beforeFrame(w);
            w.step(dt);
            scenes.insert(w.activeScene().buildIndex);
            if (const Obstical* course = Obstical::instance.get(); course && Obstical::tabToStart)
                speeds.insert(course->cameraMoveSpeed);
        }
    }
    // Reads Obstical::instance unchecked, so a course must exist. A spike counts by its own active
    // flag, whatever the state of its parents.
    int shownSpikes() {
        int shown = 0;
        for (const auto& segment : Obstical::instance->spikes)
            for (const Platform& group : segment->get<Obstcialsmove>()->platform)
                for (const auto& spike : group.spike) shown += spike->activeSelf() ? 1 : 0;
        return shown;
    }
    std::set<int> scenes;
    std::set<float> speeds;
};

class AutoplayStepTest : public AutoplayTest, public ::testing::WithParamInterface<int> {};

TEST_P(AutoplayStepTest, PlaysTwoMinutesFromTheStartOfTheProgramWithoutDyingThroughEverySpeed) {
    {
        const float dt = 1.0f / float(GetParam());
        w.loadScene(content::kPreloaderScene);
        autoplay::Bot bot;
        int shownAtStart = -1;
        // One-second slices let the spikes be counted at the end of the first second in which the
        // run is on; -1 means not counted yet.
        for (float t = 0.0f; t < 120.0f; t += 1.0f) {
            play(1.0f, dt, bot);
            if (shownAtStart < 0 && Obstical::instance && Obstical::tabToStart) shownAtStart = shownSpikes();
        }
        ASSERT_EQ(bot.stats().runs, 1);
        EXPECT_EQ(bot.stats().deaths, 0);
        ASSERT_FALSE(Collectoranddestroyer::isGameOver) << "the first run is still going";
        EXPECT_EQ(scenes, (std::set<int>{content::kPreloaderScene, content::kHomeScene, content::kGamePlayScene}));

        // Every speed of the schedule up to the run's time, the top one included.
        const float ran = Obstical::instance->timer;
        // Of the 120 seconds played, this leaves less than 8 for the preloader, the home screen
        // and the start of the run.
        EXPECT_GT(ran, 112.0f);
        // The expected speeds come from sampling the schedule every 0.01 s. Moments without a
        // scheduled speed add nothing, so the start speed is put in by hand.
        std::set<float> schedule{content::gameplay::kStartSpeed};
        for (float t = 0.01f; t < ran; t += 0.01f)
            if (auto s = Obstical::ScheduledSpeed(t)) schedule.insert(*s);
        EXPECT_EQ(speeds, schedule);
        EXPECT_EQ(*speeds.rbegin(), 6.5f);
        EXPECT_GT(bot.stats().flips, 80);
        EXPECT_GT(shownSpikes(), shownAtStart) << "the recycling has put hidden spikes in play";
    }
}
INSTANTIATE_TEST_SUITE_P(FramesPerSecond, AutoplayStepTest, ::testing::Values(60, 30, 144));

TEST_F(AutoplayTest, APauseFromTheBackgroundIsResumedAndTheRunGoesOn) {
    const float dt = 1.0f / 60.0f;
    w.loadScene(content::kPreloaderScene);
    autoplay::Bot bot;
    play(14.0f, dt, bot);
    ASSERT_TRUE(Obstical::instance && Obstical::tabToStart);
    const float before = Obstical::instance->timer;
    w.applicationPaused(true);
    w.applicationPaused(false);
    play(10.0f, dt, bot);
    EXPECT_EQ(bot.stats().runs, 1);
    EXPECT_EQ(bot.stats().deaths, 0);
    EXPECT_FALSE(RunPause::Holding());
    // The clock must gain more than 5 of the 10 seconds played, which leaves the rest for the
    // resume and its count.
    EXPECT_GT(Obstical::instance->timer, before + 5.0f) << "resumed after the count";
}

TEST_F(AutoplayTest, TheSameRunGivesTheSameTaps) {
    std::vector<std::string> logs[2];
    int flips[2] = {};
    for (int round = 0; round < 2; ++round) {
        test_support::ProgramWorld fresh;
        // Made after the world, so lines logged while the world is built are not compared.
        engine::LogCapture capture;
        autoplay::Bot bot;
        fresh.w.loadScene(content::kPreloaderScene);
        for (int i = 0; i < int(40.0f / kDt); ++i) {
            bot.beforeFrame(fresh.w);
            fresh.w.step(kDt);
        }
        for (const engine::LogLine& line : capture.lines())
            if (line.text.find("Persistance Data Path") == std::string::npos) logs[round].push_back(line.text);
        flips[round] = bot.stats().flips;
    }
    // Two idle rounds would also be equal, so real play is required first.
    EXPECT_GT(flips[0], 10);
    EXPECT_EQ(flips[0], flips[1]);
    EXPECT_EQ(logs[0], logs[1]);
}

// The game's settings, with an advertising stand-in that always fills and never fails.
struct SureAdsSettings {
    SureAdsSettings() {
        std::filesystem::create_directories(dir + "/settings");
        std::filesystem::copy_file(test_support::kAssets + "/settings/game.ini", dir + "/settings/game.ini");
        std::ifstream in(test_support::kAssets + "/settings/services.ini");
        std::ofstream out(dir + "/settings/services.ini");
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("fill_rate")) line = "fill_rate = 1";
            if (line.starts_with("failure_rate")) line = "failure_rate = 0";
            out << line << "\n";
        }
    }
    test_support::TempFolder folder{"vr-sure-ads"};
    std::string dir = folder.str();
};

// Base classes are built in the order listed, so the settings files are written and closed before
// ProgramWorld receives dir. On teardown the world goes before the folder.
class InterstitialTest : public ::testing::Test, public SureAdsSettings, public test_support::ProgramWorld {
protected:
    InterstitialTest() : ProgramWorld(dir) {}
};

TEST_F(InterstitialTest, AfterAGameOverTheBotClosesTheInterstitialAndPlaysAgain) {
    // The fourth run since the start ends with an interstitial.
    ManuContoller::intertialAdsCounter = 3;
    autoplay::Bot bot;
    w.loadScene(content::kPreloaderScene);
    for (int i = 0; i < int(10.0f / kDt); ++i) {
        bot.beforeFrame(w);
        w.step(kDt);
    }
    ASSERT_EQ(bot.stats().runs, 1);
    ASSERT_EQ(ManuContoller::intertialAdsCounter, 4);

    // The bot looks away; the runner meets the next spike on its side.
    ASSERT_TRUE(framesUntil([] { return Collectoranddestroyer::isGameOver; }, int(20.0f / kDt)));
    engine::LogCapture capture;
    for (int i = 0; i < int(8.0f / kDt); ++i) {
        bot.beforeFrame(w);
        w.step(kDt);
    }
    EXPECT_TRUE(capture.has("Intustitial Ads Are Done!!!"));
    EXPECT_EQ(bot.stats().deaths, 1);
    EXPECT_EQ(bot.stats().runs, 2);
    // The count went from 3 to 4 with the first run; had it simply carried on, the second would
    // make it 5.
    EXPECT_EQ(ManuContoller::intertialAdsCounter, 1) << "shown and closed, then one more play";
    EXPECT_TRUE(Obstical::tabToStart);
    EXPECT_FALSE(Collectoranddestroyer::isGameOver);
    EXPECT_TRUE(capture.has("Autoplay: run 2 started."));
}

}  // namespace
