#pragma once
// Numbers as the screens show them: digits in groups of three, 1250 -> "1,250".
#include <string>

std::string groupedNumber(long long value);
