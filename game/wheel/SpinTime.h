#pragma once
// The time of the last spin as the preference store keeps it: fixed-width ISO 8601 with the offset
// from UTC, "2026-03-29T01:30:00+01:00", whatever the device's language or region. The window is
// measured in UTC seconds, so 24 hours stay 24 real hours across a change of daylight saving time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class WallClock;
}

namespace ZemkoFW {

class SpinTime {
public:
    // Seconds since 1970-01-01 UTC by the clock.
    static int64_t NowUtc(const engine::WallClock& clock);
    // The clock's time now, as stored.
    static std::string Now(const engine::WallClock& clock);
    static std::string Format(int64_t utcSeconds, int offsetMinutes);
    // UTC seconds of a stored text; empty for anything that is not exactly the stored form (a
    // trailing "Z" counts as +00:00).
    static std::optional<int64_t> Parse(std::string_view text);
};

}  // namespace ZemkoFW
