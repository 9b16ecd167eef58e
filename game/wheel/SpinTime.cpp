/*
 * Converts between UTC seconds and a fixed-width local time text. Format adds the offset before
 * splitting the seconds into fields, and Parse takes it off again after checking each field, so
 * 01:30:00+01:00 reads back as 00:30 UTC.
 */
#include "game/wheel/SpinTime.h"

#include <charconv>
#include <cstdio>

#include "engine/core/time.h"

namespace ZemkoFW {
namespace {

// A fixed-width field of digits at text[at .. at + width), within lo..hi.
bool field(std::string_view text, size_t at, size_t width, int lo, int hi, int& out) {
    if (at + width > text.size()) return false;
    // from_chars accepts a leading minus sign for an int, so each character is checked to be a
    // digit first.
    for (size_t i = at; i < at + width; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    const char* first = text.data() + at;
    const auto r = std::from_chars(first, first + width, out);
    return r.ec == std::errc{} && r.ptr == first + width && out >= lo && out <= hi;
}

// The month must lie in 1..12, since it indexes the table. Century years are leap only when
// divisible by 400: 2000 is, 1900 is not.
int daysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

// The clock's fields are local time, so the offset is subtracted: 01:30 at +60 minutes is 00:30
// UTC.
int64_t SpinTime::NowUtc(const engine::WallClock& clock) {
    return clock.now().toEpochSeconds() - int64_t{clock.utcOffsetMinutes()} * 60;
}

std::string SpinTime::Now(const engine::WallClock& clock) { return Format(NowUtc(clock), clock.utcOffsetMinutes()); }

std::string SpinTime::Format(int64_t utcSeconds, int offsetMinutes) {
    const engine::DateTime local = engine::DateTime::fromEpochSeconds(utcSeconds + int64_t{offsetMinutes} * 60);
    // The sign is printed on its own, because division would put a minus into both parts: -90
    // minutes becomes 1 and 30, printed as -01:30.
    const int off = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", local.year, local.month, local.day,
                  local.hour, local.minute, local.second, offsetMinutes < 0 ? '-' : '+', off / 60, off % 60);
    return buf;
}

std::optional<int64_t> SpinTime::Parse(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS followed by Z or +HH:MM / -HH:MM.
    engine::DateTime t;
    // The length test stands first and guards the fixed index reads; 20 characters is the shortest
    // form, the one ending in Z.
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    // Year and month are read before the day, because daysIn needs both in range; || stops at the
    // first field that fails.
    if (!field(text, 0, 4, 1, 9999, t.year) || !field(text, 5, 2, 1, 12, t.month) ||
        !field(text, 8, 2, 1, daysIn(t.year, t.month), t.day) || !field(text, 11, 2, 0, 23, t.hour) ||
        !field(text, 14, 2, 0, 59, t.minute) || !field(text, 17, 2, 0, 59, t.second))
        return std::nullopt;
    int offset = 0;
    if (text.size() == 20 && text[19] == 'Z') {
        offset = 0;
    } else {
        int h = 0, m = 0;
        if (text.size() != 25 || (text[19] != '+' && text[19] != '-') || text[22] != ':' ||
            !field(text, 20, 2, 0, 14, h) || !field(text, 23, 2, 0, 59, m))
            return std::nullopt;
        // The sign covers hours and minutes together, so -01:30 gives -90.
        offset = (h * 60 + m) * (text[19] == '-' ? -1 : 1);
    }
    return t.toEpochSeconds() - int64_t{offset} * 60;
}

}  // namespace ZemkoFW
