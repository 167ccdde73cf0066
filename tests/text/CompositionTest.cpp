#include "text/Composition.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace mkt::text {
namespace {

struct NfcCase {
    const char* input;
    const char* expected; // nullptr: left as it is
    std::size_t marks;
};

TEST(Composition, BringsTextToNfc) {
    const NfcCase cases[] = {
        {"plain ASCII", nullptr, 0},
        {"already \xc4\x99 composed", nullptr, 0},
        // Polish e + COMBINING OGONEK, Bulgarian и + COMBINING BREVE.
        {"e\xcc\xa8", "\xc4\x99", 1},
        {"\xd0\xb8\xcc\x86", "\xd0\xb9", 1},
        // Vietnamese e + circumflex + acute; a + dot below + breve in either order.
        {"e\xcc\x82\xcc\x81", "\xe1\xba\xbf", 2},
        {"a\xcc\x86\xcc\xa3", "\xe1\xba\xb7", 2},
        {"a\xcc\xa3\xcc\x86", "\xe1\xba\xb7", 2},
        // A singleton (ANGSTROM SIGN) saves no character: it stays.
        {"\xe2\x84\xab", nullptr, 0},
        // A mark with nothing to join keeps its place; marks out of
        // canonical order that compose into nothing stay in theirs, and a
        // letter is not respelt where composing saves no character
        // (n WITH TILDE + DOT BELOW stays, not n WITH DOT BELOW + TILDE).
        {"q\xcc\x88", nullptr, 0},
        {"\xe0\xb8\x81\xe0\xb8\xb8\xe0\xb8\xba", nullptr, 0},
        {"\xc3\xb1\xcc\xa3", nullptr, 0},
        {"x\xc3\xb1\xcc\xa3"
         "e\xcc\xa8",
         "x\xc3\xb1\xcc\xa3\xc4\x99", 1},
        // Hangul jamo compose by rule.
        {"\xe1\x84\x80\xe1\x85\xa1\xe1\x86\xa8", "\xea\xb0\x81", 2},
        // The letter of an escape stays apart from a following mark.
        {"\\n\xcc\x83", nullptr, 0},
        {"\\\\n\xcc\x83", "\\\\\xc3\xb1", 1},
        // Invalid UTF-8 is left for the caller to report.
        {"e\xcc\xa8\xff", nullptr, 0},
    };
    for (const NfcCase& c : cases) {
        std::size_t marks = 99;
        std::optional<std::string> result = toNfc(c.input, marks);
        if (!c.expected) {
            EXPECT_FALSE(result) << c.input;
            continue;
        }
        ASSERT_TRUE(result) << c.input;
        EXPECT_EQ(*result, c.expected) << c.input;
        EXPECT_EQ(marks, c.marks) << c.input;
    }
}

TEST(Composition, SpellsLettersWithTheMarksATargetHolds) {
    // The letters and tone marks of windows-1258 that matter here.
    const std::set<std::uint32_t> held = {'A',  'a',   'E',   'e',   'u',   0xE2,  0xEA,  0x103,
                                          0xFC, 0x1AF, 0x1B0, 0x300, 0x301, 0x303, 0x309, 0x323};
    auto holds = [&](std::uint32_t c) { return c < 0x80 || held.count(c) > 0; };
    struct Case {
        std::uint32_t letter;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {0x1EBF, {0xEA, 0x301}},  // ế: ê + acute
        {0x1EB7, {0x103, 0x323}}, // ặ: ă + dot below, not ạ + breve
        {0x1D8, {0xFC, 0x301}},   // ǘ: ü + acute
        {0x1EEB, {0x1B0, 0x300}}, // ừ: ư + grave
        {0x1EA1, {'a', 0x323}},   // ạ: a + dot below
        {0x1E17, {}},             // ḗ: no macron in the set
        {0x416, {}},              // Ж has no decomposition
    };
    for (const Case& c : cases)
        EXPECT_EQ(spellWithMarks(c.letter, holds), c.expected) << std::hex << c.letter;
}

TEST(Composition, CombiningClassesAndComposites) {
    EXPECT_EQ(combiningClass('a'), 0);
    EXPECT_EQ(combiningClass(0x301), 230);
    EXPECT_EQ(combiningClass(0x323), 220);
    EXPECT_EQ(compose('e', 0x328), std::optional<std::uint32_t>(0x119));
    // Excluded from composition: U+0958 DEVANAGARI LETTER QA.
    EXPECT_FALSE(compose(0x915, 0x93C));
}

} // namespace
} // namespace mkt::text
