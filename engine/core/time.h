#pragma once
// Frame time, and the wall clock that everything reading the time of day goes through.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct Time {
    float deltaTime = 0.0f;             // seconds of this frame (capped at maxDeltaTime), times timeScale
    float unscaledDeltaTime = 0.0f;     // seconds of this frame whatever the time scale
    float timeScale = 1.0f;             // 0 holds everything that moves by deltaTime (a game's pause)
    double time = 0.0;                  // sum of frame times since the start: routines and timers
                                        // run on it, and the time scale does not hold it
    double realtimeSinceStartup = 0.0;  // seconds since start; equals `time` in fixed-step runs
    uint64_t frameCount = 0;            // frames begun, the current one included
    float maxDeltaTime = 0.1f;          // a stall never jumps the game further than this
};

// Local calendar date and time.
struct DateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    // Fixed-width ISO 8601 text: "YYYY-MM-DDTHH:MM:SS".
    std::string toIso() const;
    static std::optional<DateTime> parseIso(std::string_view text);
    int64_t toEpochSeconds() const;  // as if the local time were UTC: only differences matter
    static DateTime fromEpochSeconds(int64_t s);
    auto operator<=>(const DateTime&) const = default;
};

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual DateTime now() const = 0;
    // Minutes now() is ahead of UTC (changes with daylight saving time).
    virtual int utcOffsetMinutes() const { return 0; }
    // Called by the frame loop with each frame's time; a manual clock follows game time.
    virtual void advance(double /*seconds*/) {}
};

// The machine's local time.
class SystemClock : public WallClock {
public:
    DateTime now() const override;
    int utcOffsetMinutes() const override;
};

// A clock that starts at a given time and moves only with the frames and when told (tests,
// headless runs).
class ManualClock : public WallClock {
public:
    explicit ManualClock(DateTime start) : seconds_(static_cast<double>(start.toEpochSeconds())) {}
    DateTime now() const override { return DateTime::fromEpochSeconds(static_cast<int64_t>(seconds_)); }
    void advance(double seconds) override { seconds_ += seconds; }
    void set(DateTime t) { seconds_ = static_cast<double>(t.toEpochSeconds()); }
    int utcOffsetMinutes() const override { return offsetMinutes_; }
    void setUtcOffsetMinutes(int minutes) { offsetMinutes_ = minutes; }

private:
    double seconds_;
    int offsetMinutes_ = 0;  // a manual clock keeps UTC unless told otherwise
};

}  // namespace engine
