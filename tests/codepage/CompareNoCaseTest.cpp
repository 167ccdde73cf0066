// Tests of the case-insensitive comparison of charset names.
#include "codepage/CompareNoCase.h"

#include <gtest/gtest.h>

namespace mkt {
namespace {

TEST(CompareNoCase, DifferenceOfFirstLowerCasedBytes) {
    struct Case {
        const char* a;
        const char* b;
        int result;
    };
    const Case cases[] = {
        {"iso-8859-1", "ISO-8859-1", 0},
        {"UTF-8", "utf-8", 0},
        {"", "", 0},
        {"abc", "abd", -1},
        {"abc", "ab", 99},
        {"ab", "abc", -99},
        {"\xC4", "\xE4", -32},
        {"\xE4", "\xC4", 32},
        {"[", "{", -32}, // only A to Z fold: '[' follows 'Z'
        {"@", "`", -32}, // and '@' comes before 'A'
        {"Z", "z", 0},
        {"A", "a", 0},
        {"", "a", -97},
        {"\xFF", "", 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compareNoCase(c.a, c.b), c.result) << "a: " << c.a << ", b: " << c.b;
}

} // namespace
} // namespace mkt
