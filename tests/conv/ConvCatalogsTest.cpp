// convtranslations on what real catalogs hold beyond 8-bit text: bidi
// controls, fuzzy headers and languages that no map holds.
#include "tests/conv/ConvRun.h"
#include "tests/support/TestSupport.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace mkt {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

std::string header(const std::string& charset) {
    return "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=" + charset + "\\n\"\n\n";
}

// Every embedding, override, isolate and their pops: with --substitute
// they leave the text, each counted in a note.
TEST(ConvCatalogs, SubstituteDropsBidiControls) {
    const std::pair<std::uint32_t, const char*> controls[] = {
        {0x202A, "LEFT-TO-RIGHT EMBEDDING"},    {0x202B, "RIGHT-TO-LEFT EMBEDDING"},
        {0x202C, "POP DIRECTIONAL FORMATTING"}, {0x202D, "LEFT-TO-RIGHT OVERRIDE"},
        {0x202E, "RIGHT-TO-LEFT OVERRIDE"},     {0x2066, "LEFT-TO-RIGHT ISOLATE"},
        {0x2067, "RIGHT-TO-LEFT ISOLATE"},      {0x2068, "FIRST STRONG ISOLATE"},
        {0x2069, "POP DIRECTIONAL ISOLATE"}};
    std::string text, notes;
    std::size_t column = 9;
    for (const auto& [c, name] : controls) {
        text::appendUtf8(text, c);
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c));
        notes += "in.po:5:" + std::to_string(column) + ": note: U+" + hex + " " + name +
                 " written as \"\" (2 times) [substituted]\n";
        column += 3;
    }
    TempDir dir;
    writeFile(dir / "in.po",
              header("UTF-8") + "msgid \"a\"\nmsgstr \"" + text + "Fen\xc3\xaatre" + text + "\"\n");
    test::RunResult run =
        test::runConv(dir.path(), {"--to", "iso-8859-1", "--substitute", "in.po", "-o", "fr.po"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readFile(dir / "fr.po"),
              header("iso-8859-1") + "msgid \"a\"\nmsgstr \"Fen\xeatre\"\n");
    EXPECT_EQ(run.err, notes + "in.po: note: converted to iso-8859-1 into fr.po [converted]\n");
}

} // namespace
} // namespace mkt
