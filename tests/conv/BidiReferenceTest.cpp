// Visual order against Unicode's own reference: every case of
// BidiCharacterTest.txt (Debian's unicode-data) that is one paragraph, in
// each of the directions --paragraph takes, gives the reference's resolved
// paragraph level and visual order.
#include "conv/Bidi.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace mkt::conv {
namespace {

// Reads the reference line by line, feeds each single-paragraph case to reorderLine and compares
// the paragraph level and the visual order. Of the five fields, the first holds the text as hex
// code points, the second the direction, the third the level and the fifth the order; the fourth
// is not compared. Without bidi support or the file the test is skipped.
const char kReference[] = "/usr/share/unicode/BidiCharacterTest.txt";

// Keeps empty fields, so "a;;b" gives three and a trailing semicolon an empty last one. The check
// for five fields relies on that.
std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t at = line.find(';'); at != std::string::npos; at = line.find(';', start)) {
        fields.push_back(line.substr(start, at - start));
        start = at + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

// An empty text gives an empty list; "05D0 0020" in base 16 gives 1488 and 32.
std::vector<unsigned long> numbers(const std::string& text, int base) {
    std::vector<unsigned long> result;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        result.push_back(std::stoul(word, nullptr, base));
    return result;
}

// The paragraph separators: a case holding one inside is two paragraphs.
bool separatesParagraphs(std::uint32_t c) {
    return c == 0x0A || c == 0x0D || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2029;
}

TEST(BidiReference, EverySingleParagraphCaseInEachDirection) {
    if (std::optional<std::string> why = bidiUnavailable())
        GTEST_SKIP() << *why;
    std::ifstream file(kReference);
    if (!file)
        GTEST_SKIP() << kReference << " is missing (Debian's unicode-data)";
    const ParagraphDirection directions[] = {ParagraphDirection::Ltr, ParagraphDirection::Rtl,
                                             ParagraphDirection::Auto};
    std::string line;
    long number = 0;
    long checked = 0;
    int failures = 0;
    while (std::getline(file, line)) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields = splitFields(line);
        ASSERT_EQ(fields.size(), 5u) << "line " << number;
        std::vector<std::uint32_t> text;
        for (unsigned long c : numbers(fields[0], 16))
            text.push_back(static_cast<std::uint32_t>(c));
        bool single = true;
        // The last character is left out, since a separator at the very end still belongs to the
        // one paragraph. Writing i + 1 < size() also keeps an empty text from wrapping below zero.
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            single = single && !separatesParagraphs(text[i]);
        unsigned long direction = std::stoul(fields[1]);
        // Must come before the lookup below, where the direction is the index into the three
        // directions.
        if (!single || direction > 2)
            continue;
        std::optional<VisualLine> visual = reorderLine(text, directions[direction], false);
        ASSERT_TRUE(visual) << "line " << number;
        std::vector<std::size_t> expected;
        for (unsigned long index : numbers(fields[4], 10))
            expected.push_back(index);
        ++checked;
        bool same = visual->paragraphLevel == std::stoi(fields[2]) && visual->order == expected;
        // Counts every mismatch but prints only the first ten.
        if (!same && ++failures <= 10)
            ADD_FAILURE() << "line " << number << ": " << line;
    }
    EXPECT_EQ(failures, 0);
    // Keeps a file that yields no usable case from passing.
    EXPECT_GT(checked, 0) << "no case read from " << kReference;
}

} // namespace
} // namespace mkt::conv
