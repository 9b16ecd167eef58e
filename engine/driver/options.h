#pragma once
// Command-line flags of the program, shared by the window build and headless runs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/time.h"

namespace engine {

// Bounds of the timed flags: a frame time the game clock can still count in, and run times the
// clock can reach (a hundred days) in finite time.
inline constexpr double kMinFixedDt = 1e-4;
inline constexpr double kMaxFixedDt = 1.0;
inline constexpr double kMaxRunSeconds = 1e7;

struct RunOptions {
    bool headless = false;
    std::string dataDir;  // empty: the per-user data folder
    uint64_t seed = 1;
    float fixedDt = 1.0f / 60.0f;
    bool fixedDtGiven = false;
    long long frames = -1;  // quit after this many frames (-1: no limit)
    double seconds = -1.0;  // quit after this much game time (-1: no limit)
    std::string script;
    std::optional<DateTime> clock;  // start of the wall clock
    bool printPrefs = false;
    bool version = false;
    bool help = false;
    std::string screenshot;  // write a PNG of the frame at screenshotAt seconds
    double screenshotAt = 0.0;
    bool autoplay = false;  // a bot plays the game
    int startScene = 0;
    int screenWidth = 0, screenHeight = 0;  // headless screen in pixels (0: 1280 x 720)
    std::string frameTimes;                 // write each frame's start, work time and present here at the end
};

struct OptionsResult {
    RunOptions options;
    std::string error;  // set when the flags do not parse: print it with the usage, exit 2
    bool ok() const { return error.empty(); }
};

OptionsResult parseOptions(const std::vector<std::string>& args);  // args without the program name
std::string usageText(const std::string& program);

}  // namespace engine
