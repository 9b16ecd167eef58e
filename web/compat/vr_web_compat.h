// Read before every file of the browser build (-include): what emscripten 3.1.6's libc++ 13 and
// its C library lack that the code uses. Nothing here is used by the other builds.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>

// No renameat2: say so the way an old kernel does, and the callers' fallback takes over.
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
static inline int renameat2(int, const char*, int, const char*, unsigned) {
    errno = ENOSYS;
    return -1;
}
#endif

#ifdef __cplusplus
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

// libc++ 13's std::vector cannot be constant-initialised; such a variable is then zero-initialised
// before any code runs, as constinit asks.
#define constinit

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
_LIBCPP_BEGIN_NAMESPACE_STD

// Floating-point from_chars and to_chars (general format), over strtold and snprintf. The only
// locale here is "C", so both read and write the same texts as the standard functions.

namespace vr_compat {
template <class T>
from_chars_result fromChars(const char* first, const char* last, T& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    // from_chars takes no blanks, no '+' and no hexadecimal prefix; strtod would.
    if (p == last || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' || *p == 'I' ||
                       *p == 'n' || *p == 'N'))
        return {first, errc::invalid_argument};
    if (last - p > 1 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        const char* zero = p + 1;  // reads as the number 0, as from_chars does
        value = first[0] == '-' ? T(-0.0) : T(0.0);
        return {zero, errc{}};
    }
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const long double v = std::strtold(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE || (std::isfinite(v) && std::fabs(v) > std::numeric_limits<T>::max()))
        return {stop, errc::result_out_of_range};
    value = static_cast<T>(v);
    return {stop, errc{}};
}

template <class T>
to_chars_result toChars(char* first, char* last, T value) {
    char sci[64], fix[400];
    const long double v = value;
    int n = std::snprintf(sci, sizeof sci, "%Lg", v);
    const char* out = sci;
    if (std::isfinite(value)) {
        // The fewest significant digits that read back as the same value, then the shorter of the
        // scientific and the fixed form of them (fixed on a tie), as to_chars writes.
        int digits = 1;
        for (; digits < std::numeric_limits<T>::max_digits10; ++digits) {
            std::snprintf(sci, sizeof sci, "%.*Le", digits - 1, v);
            if (static_cast<T>(std::strtold(sci, nullptr)) == value) break;
        }
        n = std::snprintf(sci, sizeof sci, "%.*Le", digits - 1, v);
        const int exponent = std::atoi(std::strchr(sci, 'e') + 1);
        const int decimals = digits - 1 - exponent > 0 ? digits - 1 - exponent : 0;
        const int f = std::snprintf(fix, sizeof fix, "%.*Lf", decimals, v);
        if (f > 0 && f <= n) {
            out = fix;
            n = f;
        }
    }
    if (n < 0 || n > last - first) return {last, errc::value_too_large};
    for (int i = 0; i < n; ++i) first[i] = out[i];
    return {first + n, errc{}};
}
}  // namespace vr_compat

inline from_chars_result from_chars(const char* f, const char* l, float& v, chars_format = chars_format::general) {
    return vr_compat::fromChars(f, l, v);
}
inline from_chars_result from_chars(const char* f, const char* l, double& v, chars_format = chars_format::general) {
    return vr_compat::fromChars(f, l, v);
}
inline to_chars_result to_chars(char* f, char* l, float v) { return vr_compat::toChars(f, l, v); }
inline to_chars_result to_chars(char* f, char* l, double v) { return vr_compat::toChars(f, l, v); }

namespace vr_compat {
inline to_chars_result copyOut(char* first, char* last, const char* text, int n) {
    if (n < 0 || n > last - first) return {last, errc::value_too_large};
    for (int i = 0; i < n; ++i) first[i] = text[i];
    return {first + n, errc{}};
}
inline const char* formatLetter(chars_format fmt) {
    return fmt == chars_format::fixed        ? "f"
           : fmt == chars_format::scientific ? "e"
           : fmt == chars_format::hex        ? "a"
                                             : "g";
}
// With a precision: printf's own conversions (hexadecimal without its "0x", as to_chars writes it).
inline to_chars_result toChars(char* first, char* last, long double v, chars_format fmt, int precision) {
    char conversion[8], buf[400];
    std::snprintf(conversion, sizeof conversion, "%%.*L%s", formatLetter(fmt));
    int n = std::snprintf(buf, sizeof buf, conversion, precision, v);
    const char* text = buf;
    if (fmt == chars_format::hex && n > 2) {
        char* x = std::strstr(buf, "0x");
        if (x) {
            std::memmove(x, x + 2, std::strlen(x + 2) + 1);
            n -= 2;
        }
    }
    return copyOut(first, last, text, n);
}
// Without one: the fewest digits in that form that read back as the same value.
template <class T>
to_chars_result toChars(char* first, char* last, T value, chars_format fmt) {
    if (fmt == chars_format::general || !std::isfinite(value)) return toChars(first, last, value);
    char buf[400];
    int n = 0;
    for (int precision = 0; precision < 400 - 64; ++precision) {
        n = std::snprintf(buf, sizeof buf, fmt == chars_format::fixed ? "%.*Lf" : "%.*Le", precision,
                          static_cast<long double>(value));
        if (n < 0 || static_cast<T>(std::strtold(buf, nullptr)) == value) break;
    }
    if (fmt == chars_format::hex) return toChars(first, last, static_cast<long double>(value), fmt, 13);
    return copyOut(first, last, buf, n);
}
}  // namespace vr_compat

inline to_chars_result to_chars(char* f, char* l, float v, chars_format fmt) {
    return vr_compat::toChars(f, l, v, fmt);
}
inline to_chars_result to_chars(char* f, char* l, double v, chars_format fmt) {
    return vr_compat::toChars(f, l, v, fmt);
}
inline to_chars_result to_chars(char* f, char* l, float v, chars_format fmt, int precision) {
    return vr_compat::toChars(f, l, v, fmt, precision);
}
inline to_chars_result to_chars(char* f, char* l, double v, chars_format fmt, int precision) {
    return vr_compat::toChars(f, l, v, fmt, precision);
}

// The file clock counts in a 128-bit integer here; to_string had no exact match for it.
inline string to_string(__int128 v) {
    if (v >= numeric_limits<long long>::min() && v <= numeric_limits<long long>::max())
        return to_string(static_cast<long long>(v));
    const bool negative = v < 0;
    unsigned __int128 u = negative ? 0 - static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
    string s;
    for (; u; u /= 10) s.insert(s.begin(), char('0' + int(u % 10)));
    return negative ? "-" + s : s;
}

_LIBCPP_END_NAMESPACE_STD
#endif
#endif
