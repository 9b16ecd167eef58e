/*
 * Checks that groupedNumber puts a comma between groups of three digits counted from the right,
 * and that a minus sign never counts as a digit.
 */
#include <gtest/gtest.h>

#include "game/frontend/grouped_number.h"

TEST(GroupedNumber, DigitsInGroupsOfThree) {
    const std::pair<long long, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {1250, "1,250"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {-1250, "-1,250"},
        {-999, "-999"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(groupedNumber(value), text) << value;
}
