/*
 * Converts between calendar dates and seconds since 1970, and reads the machine's local time. Both
 * directions go through a day count whose years start in March, which puts the leap day at the end
 * of a year. parseIso() relies on the two conversions undoing each other to refuse dates that do
 * not exist.
 */
#include "engine/core/time.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {
// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    // Rounds down to a 400-year block for negative years too, where plain division rounds towards
    // zero.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March: for April, (153 * 1 + 2) / 5 = 31 days come before it, plus d - 1.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the block is 4 and the day within it 135080: 4 * 146097 + 135080 - 719468 =
    // 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts from March as 0, so 10 and 11 are January and February, which belong to the next
    // calendar year.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}
bool parseField(std::string_view s, size_t pos, size_t len, int& out) {
    if (pos + len > s.size()) return false;
    // from_chars would accept a minus sign, so each character must be a digit.
    for (size_t i = pos; i < pos + len; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    auto r = std::from_chars(s.data() + pos, s.data() + pos + len, out);
    return r.ec == std::errc() && r.ptr == s.data() + pos + len;
}
}  // namespace

std::string DateTime::toIso() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

std::optional<DateTime> DateTime::parseIso(std::string_view s) {
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    DateTime t;
    if (!parseField(s, 0, 4, t.year) || !parseField(s, 5, 2, t.month) || !parseField(s, 8, 2, t.day) ||
        !parseField(s, 11, 2, t.hour) || !parseField(s, 14, 2, t.minute) || !parseField(s, 17, 2, t.second))
        return std::nullopt;
    // 2023-02-30 passes here, but comes back from the round trip as 2023-03-02 and is refused.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    // Reject days that do not exist (the round trip through days changes them).
    if (fromEpochSeconds(t.toEpochSeconds()) != t) return std::nullopt;
    return t;
}

int64_t DateTime::toEpochSeconds() const {
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
           minute * 60 + second;
}

DateTime DateTime::fromEpochSeconds(int64_t s) {
    int64_t days = s / 86400, rem = s % 86400;
    // Division rounds towards zero, so -1 gives day 0 and rest -1; this turns it into day -1 and
    // rest 86399, which is 1969-12-31T23:59:59.
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    DateTime t;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rem / 3600);
    t.minute = static_cast<int>(rem / 60 % 60);
    t.second = static_cast<int>(rem % 60);
    return t;
}

DateTime SystemClock::now() const {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int SystemClock::utcOffsetMinutes() const {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return static_cast<int>(tm.tm_gmtoff / 60);
}

}  // namespace engine
