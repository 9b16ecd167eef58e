// Runs the real program: exit codes for bad input and a deterministic headless log.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace {
using test_support::programPath;
using Result = test_support::ShellResult;

// Standard error is merged into the captured output, so the tests can look for error messages in
// it.
Result run(const std::string& args) { return test_support::runShell(programPath() + " " + args + " 2>&1"); }
}  // namespace

TEST(Program, BadFlagsAndScriptsExitWithStatus2) {
    const test_support::TempFolder folder("vr-program-bad");
    const std::string dir = folder.str();
    EXPECT_EQ(run("--frobnicate").status, 2);
    // --frames comes last here, without its value.
    EXPECT_EQ(run("--headless --frames").status, 2);
    Result missing = run("--headless --script " + dir + "/none.txt --data-dir " + dir);
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.out.find("none.txt"), std::string::npos);
    std::ofstream(dir + "/bad.txt") << "wait 1\nfly away\n";
    Result bad = run("--headless --script " + dir + "/bad.txt --data-dir " + dir);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.out.find("bad.txt:2:"), std::string::npos) << bad.out;
    // A valid flag as a counter-check: status 2 is not simply what every call returns.
    EXPECT_EQ(run("--version").status, 0);
    // Scripts that are not a file, and timed flags that could never end the run.
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    // Nothing ever writes to the fifo, so a program that opened it for reading in the ordinary way
    // would block and hang the test. A step of 1e-300 is above zero, yet adding it to a clock of
    // ordinary size leaves the clock unchanged.
    for (const std::string& args : std::vector<std::string>{
             "--script " + dir, "--script " + dir + "/fifo", "--script /proc/self/mem", "--fixed-dt 1e-300",
             "--screenshot-at 1e308 --screenshot " + dir + "/s.png", "--screenshot-at inf"}) {
        Result r = run("--headless --data-dir " + dir + " " + args);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.out;
        // The prefix shows that the program itself refused the input, with a message.
        EXPECT_NE(r.out.find("vantor-run: "), std::string::npos) << args << "\n" << r.out;
    }
}

TEST(Program, WithoutAssetsBesideItItSaysWhereItLookedAndStops) {
    // A copy of the program in a folder of its own, started from a folder that does hold assets.
    namespace fs = std::filesystem;
    const test_support::TempFolder folder("vr-no-assets");
    const fs::path& dir = folder.path();
    fs::create_directories(dir / "bin");
    // A decoy: a lookup relative to the working folder would find these assets and the test would
    // fail.
    fs::create_directories(dir / "work" / "assets" / "sprites");
    std::error_code ec;
    // A hard link saves copying the program but works only within one file system; when the
    // temporary folder is on another one, the copy below takes over.
    fs::create_hard_link(programPath(), dir / "bin" / "vantor-run", ec);
    if (ec) fs::copy_file(programPath(), dir / "bin" / "vantor-run");
    const auto [status, out] =
        test_support::runShell("cd " + (dir / "work").string() + " && " + (dir / "bin" / "vantor-run").string() +
                               " --headless --frames 1 --data-dir " + (dir / "data").string() + " 2>&1");
    // Status 1 keeps a failed start apart from bad input, which gives 2.
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("No assets beside the program (looked in " + (dir / "bin" / "assets").string()),
              std::string::npos)
        << out;
}

// Seed, frame time and script are all fixed, so any difference between the two logs comes from
// something else leaking into the run.
TEST(Program, SameScriptSeedAndFrameTimeGiveTheSameLog) {
    const test_support::TempFolder folder("vr-program-same");
    const std::string script = (folder / "play.txt").string();
    std::ofstream(script) << "wait 1\nlog one\ntap 640 360\nwait 3\nkey space\nwait 20f\nlog two\nquit\n";
    auto once = [&](const std::string&) {
        // A fresh data folder each time, under the same name: the path is in the log.
        const std::filesystem::path dir = folder / "data";
        // Anything the first run saved would otherwise be there for the second one to load.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        return run("--headless --autoplay --seed 5 --fixed-dt 0.02 --script " + script + " --data-dir " + dir.string());
    };
    Result a = once("a"), b = once("b");
    EXPECT_EQ(a.status, 0) << a.out;
    EXPECT_EQ(a.out, b.out);
    // Two empty logs would be equal too; the markers from the script's start and end show that it
    // was played through.
    EXPECT_NE(a.out.find("one"), std::string::npos);
    EXPECT_NE(a.out.find("two"), std::string::npos);
}
