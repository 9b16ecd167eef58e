/*
 * Reads the flags from left to right into a RunOptions and stops at the first one it cannot
 * accept, leaving a message in error. Numbers go through parseNumber and are then held to a range,
 * and the messages show the same constants that the tests use. A flag given twice keeps its last
 * value. Options filled in before an error stay in the result, so ok() has to be checked before
 * they are used.
 */
#include "engine/driver/options.h"

#include <charconv>

namespace engine {
namespace {
// The whole string must be the number: "60" passes, while "60fps" stops at the f and fails, as do
// an empty string, a leading space or plus sign, and a value too large for T. For a double, "inf"
// and "nan" do pass, so callers need a range test.
template <class T>
bool parseNumber(const std::string& s, T& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A bound as the messages show it: 0.0001, 10000000.
std::string boundText(double v) {
    // Fixed notation keeps 1e-4 from showing as an exponent. The longest bound passed here has
    // eight characters, so the buffer has room to spare.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}
}  // namespace

// The raw string begins with the space before [options], so it continues the line with the
// program's name. Flags and defaults are written out by hand here, so a change in parseOptions()
// or RunOptions needs the same change in this text.
std::string usageText(const std::string& p) {
    return "Usage: " + p + R"( [options]
  --headless              run without a window (fixed frame time, deterministic)
  --data-dir DIR          folder for saved progress and preferences
  --seed N                seed of the random numbers (default 1)
  --fixed-dt SECONDS      frame time of every frame (headless default 1/60)
  --frames N              quit after N frames
  --seconds S             quit after S seconds of game time
  --script FILE           play the timed actions in FILE (see README)
  --clock YYYY-MM-DDTHH:MM:SS   start the wall clock at this local time
  --autoplay              a bot plays the game
  --screenshot FILE       write a PNG of the frame at --screenshot-at seconds
  --screen WxH            size of the headless screen in pixels (default 1280x720)
  --screenshot-at SECONDS time of the screenshot (default 0)
  --scene N               start in scene N instead of the preloader
  --frame-times FILE      write each frame's start, work time (ms) and whether it was shown to FILE at the end
  --print-prefs           print every stored preference and quit
  --version               print the version and quit
  --help                  print this text and quit
)";
}

OptionsResult parseOptions(const std::vector<std::string>& args) {
    const std::string maxSeconds = boundText(kMaxRunSeconds);
    const std::string dtRange = boundText(kMinFixedDt) + " to " + boundText(kMaxFixedDt);
    OptionsResult r;
    RunOptions& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like, so "--data-dir --headless" names a
        // folder "--headless". Moving i on here keeps the loop from reading the value as a flag; a
        // still refers to the flag, which the message needs.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = "missing value for " + a;
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--print-prefs") {
            o.printPrefs = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad flag later in the list still gives an error
            // instead of the help.
            o.help = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return r;
            // The comma stores the message first and then yields r as the value returned.
            if (o.dataDir.empty()) return r.error = "empty value for --data-dir", r;
        } else if (a == "--seed") {
            if (!value(v)) return r;
            if (!parseNumber(v, o.seed)) return r.error = "bad value for --seed: " + v, r;
        } else if (a == "--fixed-dt") {
            if (!value(v)) return r;
            // A step too small to move the clock (1e-300 is 0 as the float it is kept in) never ends.
            double d;
            // When parsing fails, || stops before d is read, as it has no value then. The negated
            // range also refuses NaN, for which every comparison is false.
            if (!parseNumber(v, d) || !(d >= kMinFixedDt && d <= kMaxFixedDt))
                return r.error = "bad value for --fixed-dt (" + dtRange + " seconds): " + v, r;
            o.fixedDt = static_cast<float>(d);
            o.fixedDtGiven = true;
        } else if (a == "--frames") {
            if (!value(v)) return r;
            // Negative counts are refused because -1 stands for no limit; 0 is accepted and ends
            // the run before its first frame.
            if (!parseNumber(v, o.frames) || o.frames < 0) return r.error = "bad value for --frames: " + v, r;
        } else if (a == "--seconds") {
            if (!value(v)) return r;
            if (!parseNumber(v, o.seconds) || !(o.seconds >= 0.0 && o.seconds <= kMaxRunSeconds))
                return r.error = "bad value for --seconds (0 to " + maxSeconds + "): " + v, r;
        } else if (a == "--frame-times") {
            if (!value(o.frameTimes)) return r;
            if (o.frameTimes.empty()) return r.error = "empty value for --frame-times", r;
        } else if (a == "--script") {
            if (!value(o.script)) return r;
        } else if (a == "--clock") {
            if (!value(v)) return r;
            o.clock = DateTime::parseIso(v);
            if (!o.clock) return r.error = "bad value for --clock (YYYY-MM-DDTHH:MM:SS): " + v, r;
        } else if (a == "--screen") {
            if (!value(v)) return r;
            // Splits at the first x: "1280x720" gives 1280 and 720, while in "1280x720x2" the
            // second part is "720x2" and fails. Both sides must lie within 16 to 8192.
            const size_t x = v.find('x');
            int width = 0, height = 0;
            if (x == std::string::npos || !parseNumber(v.substr(0, x), width) ||
                !parseNumber(v.substr(x + 1), height) || width < 16 || height < 16 || width > 8192 || height > 8192)
                return r.error = "bad value for --screen (WxH): " + v, r;
            o.screenWidth = width;
            o.screenHeight = height;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return r;
        } else if (a == "--screenshot-at") {
            if (!value(v)) return r;
            if (!parseNumber(v, o.screenshotAt) || !(o.screenshotAt >= 0.0 && o.screenshotAt <= kMaxRunSeconds))
                return r.error = "bad value for --screenshot-at (0 to " + maxSeconds + "): " + v, r;
        } else if (a == "--scene") {
            if (!value(v)) return r;
            if (!parseNumber(v, o.startScene) || o.startScene < 0) return r.error = "bad value for --scene: " + v, r;
        } else {
            r.error = "unknown option: " + a;
            return r;
        }
    }
    return r;
}

}  // namespace engine
