// PO strings put into visual order: what moves, what stays whole, how a
// line of text split over several strings keeps its share in each, and the
// Arabic forms --shape gives.
#include "conv/VisualOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mkt::conv {
namespace {

// Hebrew letters alef to dalet, and Arabic beh, lam, alef, seen, meem.
#define ALEF "\xd7\x90"
#define BET "\xd7\x91"
#define GIMEL "\xd7\x92"
#define DALET "\xd7\x93"

std::vector<std::string> visual(std::vector<std::string_view> strings, bool shape = false,
                                ParagraphDirection direction = ParagraphDirection::Rtl) {
    std::optional<std::vector<std::string>> result =
        visualStrings(strings, VisualSettings{direction, shape});
    EXPECT_TRUE(result);
    return result ? *result : std::vector<std::string>{};
}

struct Case {
    const char* name;
    const char* logical; // one PO string, escaped as in the file
    const char* drawn;
};

TEST(VisualOrder, LinesOfOneStringTable) {
    if (std::optional<std::string> why = bidiUnavailable())
        GTEST_SKIP() << *why;
    const Case cases[] = {
        {"words reversed, a directive whole", ALEF BET " %s " GIMEL DALET,
         DALET GIMEL " %s " BET ALEF},
        {"numbered directives follow the text", ALEF BET " %1$s " GIMEL " %2$d",
         "%2$d " GIMEL " %1$s " BET ALEF},
        {"directives taking the next argument keep their order", ALEF BET " %s " GIMEL " %d",
         "%s " GIMEL " %d " BET ALEF},
        {"brace field", ALEF " {count} " BET, BET " {count} " ALEF},
        {"python name", ALEF " %(name)s " BET, BET " %(name)s " ALEF},
        {"qt marker", ALEF " %1 " BET, BET " %1 " ALEF},
        {"shell variable", "$HOME " ALEF, ALEF " $HOME"},
        {"escaped quotes stay escapes", ALEF " \\\"" BET "\\\"", "\\\"" BET "\\\" " ALEF},
        {"brackets mirrored", ALEF " (" BET ")", "(" BET ") " ALEF},
        {"markup tags whole", "<b>" ALEF "</b> " BET, BET " </b>" ALEF "<b>"},
        {"entity whole", ALEF " &amp; " BET, BET " &amp; " ALEF},
        {"a per cent sign that is no directive", ALEF " 50%", "50% " ALEF},
        {"a tab escape", ALEF "\\t" BET, BET "\\t" ALEF},
        {"each line on its own", ALEF BET "\\n" GIMEL DALET "\\n",
         BET ALEF "\\n" DALET GIMEL "\\n"},
        {"a line without right-to-left text stays", "Hello (world)!", "Hello (world)!"},
        {"isolates left out once applied",
         ALEF " \xe2\x81\xa8"
              "abc\xe2\x81\xa9 " BET,
         BET " abc " ALEF},
        {"other escapes whole", ALEF "\\r\\x41" BET, BET "\\r\\x41" ALEF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(visual({c.logical}), std::vector<std::string>{c.drawn}) << c.name;
}

TEST(VisualOrder, ALineOverSeveralStringsKeepsEachStringsShare) {
    if (std::optional<std::string> why = bidiUnavailable())
        GTEST_SKIP() << *why;
    // One line over two strings: the first held three characters of it.
    EXPECT_EQ(visual({ALEF BET " ", GIMEL DALET}),
              (std::vector<std::string>{DALET GIMEL " ", BET ALEF}));
    // A line per string, the line feed where it was.
    EXPECT_EQ(visual({ALEF BET "\\n", GIMEL DALET}),
              (std::vector<std::string>{BET ALEF "\\n", DALET GIMEL}));
    // An empty string and a header-like text without right-to-left letters.
    EXPECT_EQ(visual({"", "Language: he\\n"}), (std::vector<std::string>{"", "Language: he\\n"}));
}

TEST(VisualOrder, PlainTextWithQuotesAndLines) {
    if (std::optional<std::string> why = bidiUnavailable())
        GTEST_SKIP() << *why;
    VisualSettings settings{ParagraphDirection::Rtl, false};
    EXPECT_EQ(visualText(ALEF " \"" BET "\\", settings), "\\" BET "\" " ALEF);
    EXPECT_EQ(visualText(ALEF BET "\n" GIMEL DALET, settings), BET ALEF "\n" DALET GIMEL);
}

TEST(VisualOrder, ShapingGivesContextualFormsAndLamAlef) {
    if (std::optional<std::string> why = bidiUnavailable())
        GTEST_SKIP() << *why;
    const Case cases[] = {
        // beh beh: initial then final in logical order, drawn final first.
        {"joined pair", "\xd8\xa8\xd8\xa8", "\xef\xba\x90\xef\xba\x91"},
        // lam alef alone: the isolated ligature.
        {"lam-alef", "\xd9\x84\xd8\xa7", "\xef\xbb\xbb"},
        // seen lam alef meem: initial seen, final lam-alef, isolated meem.
        {"word with ligature", "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85",
         "\xef\xbb\xa1\xef\xbb\xbc\xef\xba\xb3"},
        // A directive joins nothing: the letters beside it stand alone.
        {"directive between letters", "\xd8\xa8%s\xd8\xa8", "\xef\xba\x8f%s\xef\xba\x8f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(visual({c.logical}, true), std::vector<std::string>{c.drawn}) << c.name;
    // Without --shape the letters stay as they are, only reordered.
    EXPECT_EQ(visual({"\xd8\xa8\xd8\xb3"}), std::vector<std::string>{"\xd8\xb3\xd8\xa8"});
}

TEST(VisualOrder, ParagraphDirectionOfALanguage) {
    EXPECT_TRUE(isRightToLeftLanguage("ar"));
    EXPECT_TRUE(isRightToLeftLanguage("fa_IR"));
    EXPECT_TRUE(isRightToLeftLanguage("he@hebrew"));
    EXPECT_TRUE(isRightToLeftLanguage("UR-pk"));
    EXPECT_FALSE(isRightToLeftLanguage("de"));
    EXPECT_FALSE(isRightToLeftLanguage("arn")); // Mapudungun, not Arabic
    EXPECT_FALSE(isRightToLeftLanguage(""));
    EXPECT_EQ(paragraphFor("ar", std::nullopt), ParagraphDirection::Rtl);
    EXPECT_EQ(paragraphFor("de", std::nullopt), ParagraphDirection::Auto);
    EXPECT_EQ(paragraphFor("ar", ParagraphDirection::Ltr), ParagraphDirection::Ltr);
    EXPECT_EQ(parseParagraph("auto"), ParagraphDirection::Auto);
    EXPECT_EQ(parseParagraph("RTL"), std::nullopt);
}

} // namespace
} // namespace mkt::conv
