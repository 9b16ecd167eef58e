// The frame driver as a back end calls it, one frame at a time: the fixed and measured step, the
// limits, the script's end and its pictures, the frame times it writes.
#include "engine/driver/frame_driver.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "tests/support/temp_folder.h"

using namespace engine;

namespace {

std::vector<ScriptAction> script(const char* text) {
    auto r = parseScript(text, "s");
    EXPECT_TRUE(r.ok()) << r.error;
    return r.actions;
}

// Frames run until the driver says the run is over.
long long runAll(FrameDriver& d, double now = 0.0) {
    long long n = 0;
    while (d.frame(now)) ++n;
    return n + 1;
}

}  // namespace

TEST(FrameDriver, LimitsEndTheRunAndNoFrameRunsAfter) {
    struct Case {
        const char* name;
        long long frames;
        double seconds;
        long long want;
    };
    const Case cases[] = {{"frames", 7, -1.0, 7}, {"seconds", -1, 0.5, 5}, {"both", 3, 0.5, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        RunOptions o;
        o.headless = true;
        o.fixedDt = 0.1f;
        o.frames = c.frames;
        o.seconds = c.seconds;
        FrameDriver d(w, o);
        EXPECT_EQ(runAll(d), c.want);
        EXPECT_EQ(d.framesRun(), c.want);
        EXPECT_FALSE(d.frame());
        EXPECT_EQ(w.time().frameCount, static_cast<uint64_t>(c.want));
    }
}

TEST(FrameDriver, MeasuredStepUnlessAFixedOneIsAsked) {
    World w;
    RunOptions o;
    FrameDriver measured(w, o);
    EXPECT_FALSE(measured.fixedStep());
    ASSERT_TRUE(measured.frame(10.0));
    ASSERT_TRUE(measured.frame(10.05));
    EXPECT_NEAR(w.time().deltaTime, 0.05f, 1e-5);

    World w2;
    o.fixedDt = 0.02f;
    o.fixedDtGiven = true;
    FrameDriver fixed(w2, o);
    ASSERT_TRUE(fixed.frame(10.0));
    ASSERT_TRUE(fixed.frame(99.0));
    EXPECT_FLOAT_EQ(w2.time().deltaTime, 0.02f);
}

TEST(FrameDriver, TheScriptsPicturesAndItsEnd) {
    World w;
    RunOptions o;
    o.headless = true;
    o.script = "s";
    FrameDriver d(w, o, script("wait 2f\nscreenshot a.png\nwait 2f\nscreenshot b.png\n"));
    std::vector<std::pair<uint64_t, std::string>> shots;
    d.hooks().capture = [&](World& world, const std::string& f) {
        shots.emplace_back(world.time().frameCount, f);
        return true;
    };
    runAll(d);
    const std::vector<std::pair<uint64_t, std::string>> want = {{3, "a.png"}, {5, "b.png"}};
    EXPECT_EQ(shots, want);
    EXPECT_EQ(d.framesRun(), 5);

    // A wait at the end holds the run until it is over.
    World held;
    FrameDriver waiting(held, o, script("log start\nwait 1\n"));
    runAll(waiting);
    EXPECT_NEAR(held.time().time, 1.0, 1e-6);

    // With nothing to take pictures with, the script says so and goes on.
    LogCapture log;
    World w2;
    FrameDriver blind(w2, o, script("screenshot c.png\nlog after\n"));
    runAll(blind);
    EXPECT_TRUE(log.hasError("Script line 1: no renderer to take a screenshot."));
    EXPECT_TRUE(log.has("after"));
}

TEST(FrameDriver, AFrameThatShowsWhatIsOnTheScreenIsNeitherDrawnNorPresented) {
    World w;
    RunOptions o;
    o.headless = true;
    o.script = "s";
    o.screenshot = "at.png";
    o.screenshotAt = 6.0 / 60.0;
    FrameDriver d(w, o, script("wait 2f\nscreenshot script.png\nwait 10f\n"));
    uint64_t picture = 7;  // what the frame would show
    std::string calls;
    d.hooks().fingerprint = [&](World&) { return picture; };
    d.hooks().draw = [&](World&) { calls += "d"; };
    d.hooks().capture = [&](World&, const std::string& f) {
        calls += "c" + f.substr(0, 1);
        return true;
    };
    d.hooks().present = [&] { calls += "p "; };
    auto frame = [&](bool presented) {
        SCOPED_TRACE(w.time().frameCount);
        ASSERT_TRUE(d.frame());
        EXPECT_EQ(d.lastPresented(), presented);
    };
    frame(true);  // the first frame: nothing on the screen yet
    frame(false);
    frame(true);  // the script's picture needs the frame drawn
    picture = 8;
    frame(true);
    d.screenLost();  // uncovered, say
    frame(true);
    frame(true);  // the picture at 6/60 s
    frame(false);
    EXPECT_EQ(calls, "dp dcsp dp dp dcap ");
    EXPECT_EQ(d.framesPresented(), 5);
    EXPECT_EQ(d.framesRun(), 7);
}

TEST(FrameDriver, FrameTimesAreWrittenAtTheEndOrTheFailureSaidSo) {
    test_support::TempFolder dir;
    World w;
    RunOptions o;
    o.headless = true;
    o.frames = 4;
    o.frameTimes = (dir / "times.txt").string();
    FrameDriver d(w, o);
    runAll(d);
    EXPECT_FALSE(std::filesystem::exists(o.frameTimes)) << "nothing is written while running";
    LogCapture log;
    EXPECT_EQ(d.finish(), 0);
    const FileReadResult text = readRegularFile(o.frameTimes, 1 << 20);
    ASSERT_TRUE(text.ok());
    std::istringstream in(text.bytes);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, "# start_ms work_ms presented");
    double start = 0.0, work = 0.0, lastStart = -1.0;
    int presented = 0, lines = 0;
    while (in >> start >> work >> presented) {
        EXPECT_GE(start, lastStart);
        EXPECT_GE(work, 0.0);
        EXPECT_EQ(presented, 1);
        lastStart = start;
        ++lines;
    }
    EXPECT_EQ(lines, 4);
    EXPECT_TRUE(in.eof()) << "a line that is not three numbers";

    // A folder that is not there: said in the log, the run still ends well.
    World w2;
    o.frameTimes = (dir / "missing" / "times.txt").string();
    FrameDriver lost(w2, o);
    runAll(lost);
    EXPECT_EQ(lost.finish(), 0);
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back().level, LogLevel::Error);
    EXPECT_NE(log.lines().back().text.find("Cannot write the frame times to " + o.frameTimes), std::string::npos);
}
