// Tests of the case-insensitive comparison and the argument classification.
#include "driver/CompareNoCase.h"

#include <gtest/gtest.h>

namespace mkt {
namespace {

// The result is the difference of the first pair of lower-cased bytes that differ, read as
// unsigned, with the end of a string counting as 0. So "abc" against "ab" gives 'c' - 0 = 99, and
// "\xC4" against "\xE4" gives 196 - 228 = -32, as bytes above 0x7F are not folded.
TEST(CompareNoCase, DifferenceOfFirstLowerCasedBytes) {
    struct Case {
        const char* a;
        const char* b;
        int result;
    };
    // The exact differences are expected, not just their signs.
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

// No dot is needed before the two letters, so "xpo" and a bare "po" count as PO files. "x.cpp"
// ends in "pp" and is ignored, as are arguments shorter than two characters.
TEST(ArgumentKind, DecidedByTheLastTwoCharacters) {
    struct Case {
        const char* argument;
        ArgumentKind kind;
    };
    const Case cases[] = {
        {"de.po", ArgumentKind::PoFile},
        {"DE.PO", ArgumentKind::PoFile},
        {"dir/x.Po", ArgumentKind::PoFile},
        {"xpo", ArgumentKind::PoFile},
        {"po", ArgumentKind::PoFile},
        {"-pO", ArgumentKind::PoFile},
        {"latin2.cp", ArgumentKind::CodepageFile},
        {"LATIN2.CP", ArgumentKind::CodepageFile},
        {"cP", ArgumentKind::CodepageFile},
        {"de.pot", ArgumentKind::Ignored},
        {"de.po.bak", ArgumentKind::Ignored},
        {"notes.txt", ArgumentKind::Ignored},
        {"x.cpp", ArgumentKind::Ignored},
        {"p", ArgumentKind::Ignored},
        {"o", ArgumentKind::Ignored},
        {"", ArgumentKind::Ignored},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classifyArgument(c.argument), c.kind) << "argument: " << c.argument;
}

} // namespace
} // namespace mkt
