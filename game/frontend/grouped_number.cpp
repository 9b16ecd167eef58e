/*
 * Groups the digits of the magnitude, then puts the sign back in front.
 */
#include "game/frontend/grouped_number.h"

std::string groupedNumber(long long value) {
    const bool negative = value < 0;
    std::string digits = std::to_string(negative ? -value : value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // True where the digits left divide by three: 1234567 gets commas at i = 1 and i = 4.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}
