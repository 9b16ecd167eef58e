/*
 * Checks how script text and command-line flags become data, and how a player feeds parsed actions
 * into a world. parseScript takes the text and the name to put in its errors, while loadScript
 * takes a path and must first accept the file behind it. Both return a result whose ok() is
 * checked before its actions are used. ScriptPlayer receives those actions, and the loop driving
 * it calls beforeFrame ahead of each World step. The option cases need neither a world nor a
 * script.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/world.h"
#include "engine/driver/options.h"
#include "engine/driver/script.h"
#include "tests/support/temp_folder.h"

using namespace engine;
namespace fs = std::filesystem;

TEST(Script, ParsesEveryActionAndComments) {
    auto r = parseScript(
        "# start\n"
        "wait 1.5\nwait 3f\npress 10 20\nrelease 10 20\nmove 1 2\ntap 5 6\ntap Play Button\nclick Settings\n"
        "touch-begin 1 3 4\ntouch-move 1 5 6\ntouch-end 1 5 6\nkey space\nclock +3600\n"
        "clock 2026-05-01T10:00:00\nload 2\nscreenshot out.png\nlog hello there  # trailing\n\nquit\n",
        "s.txt");
    ASSERT_TRUE(r.ok()) << r.error;
    // The comment line and the blank line give no action, so the named tap lands at index 6, the
    // log at 16 and quit at 17.
    ASSERT_EQ(r.actions.size(), 18u);
    EXPECT_EQ(r.actions[6].kind, ScriptAction::Kind::TapNamed);
    EXPECT_EQ(r.actions[6].text, "Play Button");
    // The text keeps the blank between its words but loses the two blanks in front of the trailing
    // comment.
    EXPECT_EQ(r.actions[16].text, "hello there");
    EXPECT_EQ(r.actions.back().kind, ScriptAction::Kind::Quit);
}

TEST(Script, BadLinesNameFileAndLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"wait\n", "s.txt:1: "},
        {"wait -1\n", "s.txt:1: "},
        {"wait 2x\n", "s.txt:1: "},
        {"\n\npress 1\n", "s.txt:3: "},
        {"jump 1 2\n", "s.txt:1: "},
        {"key hyper\n", "s.txt:1: "},
        {"clock 2026-02-30T00:00:00\n", "s.txt:1: "},
        {"load -2\n", "s.txt:1: "},
        {"quit now\n", "s.txt:1: "},
        {"tap\n", "s.txt:1: "},
        {"wait nan\n", "s.txt:1: "},
        {"move 0 1e300\n", "s.txt:1: "},  // not a float
        {"clock +1e300\n", "s.txt:1: "},
    };
    for (auto [text, prefix] : cases) {
        auto r = parseScript(text, "s.txt");
        EXPECT_FALSE(r.ok()) << text;
        EXPECT_EQ(r.error.rfind(prefix, 0), 0u) << text << " -> " << r.error;
    }
    EXPECT_FALSE(loadScript("/nonexistent/script.txt").ok());
}

TEST(Script, OnlyARegularFileOfBoundedSizeIsRead) {
    const test_support::TempFolder folder("vr-script");
    const fs::path& dir = folder.path();
    const fs::path fifo = dir / "fifo", big = dir / "big.txt", bom = dir / "bom.txt";
    // A plain blocking open for reading waits on a FIFO until a writer comes. None comes here, so
    // a loader that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(big) << "wait 1\n";
    // The file still begins with a good line and is one byte over the limit, so its size is the
    // reason to refuse it.
    fs::resize_file(big, kMaxScriptBytes + 1);
    // The three leading bytes are the UTF-8 byte order mark. Unless the loader drops them, the
    // first word is not "wait" and the line fails to parse.
    std::ofstream(bom) << "\xEF\xBB\xBFwait 1\nquit\n";
    // A folder, a FIFO (never blocks), a file too large, a file that cannot be read.
    for (const fs::path& bad : {dir, fifo, big, fs::path("/proc/self/mem")}) {
        const auto r = loadScript(bad.string());
        EXPECT_FALSE(r.ok()) << bad;
        EXPECT_EQ(r.error.rfind(bad.string() + ": cannot read the script", 0), 0u) << r.error;
    }
    const auto r = loadScript(bom.string());
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.actions.size(), 2u);
    EXPECT_EQ(r.actions[0].kind, ScriptAction::Kind::WaitSeconds);
}

TEST(Script, TapPressesThenReleasesNextFrameAndWaitsHoldTheScript) {
    // Waits run on the game clock, which a time scale of 0 (a paused game) does not hold.
    for (const float timeScale : {1.0f, 0.0f}) {
        World w;
        w.time().timeScale = timeScale;
        auto r = parseScript("wait 0.5\ntap 100 50\nquit\n", "s");
        ASSERT_TRUE(r.ok());
        ScriptPlayer p(r.actions);
        int downFrame = -1, upFrame = -1;
        // The bound of 60 ends the loop for a script that never quits, and the quitRequested check
        // after it then fails.
        for (int f = 1; f <= 60 && !p.quitRequested(); ++f) {
            p.beforeFrame(w);
            w.step(0.1f);
            if (w.input().pointerDown()) downFrame = f;
            if (w.input().pointerUp()) upFrame = f;
        }
        EXPECT_EQ(downFrame, 5) << "time scale " << timeScale;  // the frame whose game time reaches 0.5
        // Seeing the release at all means quit was not yet requested after frame 5, since the loop
        // would have ended there. The tap thus holds back the line after it until its release.
        EXPECT_EQ(upFrame, 6) << "time scale " << timeScale;
        EXPECT_TRUE(p.quitRequested());
    }
}

TEST(Options, FlagsAndErrors) {
    auto ok = parseOptions({"--headless", "--seed", "7", "--fixed-dt", "0.1", "--frames", "30", "--clock",
                            "2026-12-22T08:00:00", "--data-dir", "/tmp/x"});
    // This must stop the test on failure, because clock is dereferenced below.
    ASSERT_TRUE(ok.ok()) << ok.error;
    EXPECT_TRUE(ok.options.headless);
    EXPECT_EQ(ok.options.seed, 7u);
    EXPECT_FLOAT_EQ(ok.options.fixedDt, 0.1f);
    EXPECT_EQ(ok.options.frames, 30);
    EXPECT_EQ(ok.options.clock->hour, 8);
    // Each inner list is a whole command line parsed on its own. The failure message prints just
    // the flag, so cases sharing a flag look alike there.
    for (auto bad : std::vector<std::vector<std::string>>{{"--nope"},
                                                          {"--seed"},
                                                          {"--seed", "x"},
                                                          {"--fixed-dt", "0"},
                                                          {"--frames", "-3"},
                                                          {"--clock", "tomorrow"},
                                                          {"--data-dir"},
                                                          {"--frame-times"},
                                                          {"--frame-times", ""},
                                                          {"--fixed-dt", "1e-300"},  // 0 as a float
                                                          {"--fixed-dt", "0.00001"},
                                                          {"--fixed-dt", "nan"},
                                                          {"--screenshot-at", "1e308"},
                                                          {"--screenshot-at", "inf"},
                                                          {"--screenshot-at", "nan"},
                                                          {"--seconds", "1e308"}})
        EXPECT_FALSE(parseOptions(bad).ok()) << bad[0];
}
