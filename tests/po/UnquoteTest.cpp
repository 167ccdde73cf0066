// Tests of quoting and escapes: unquotePoLine and the escape message.
#include "po/PoReader.h"

#include "tests/po/PoTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace mkt {
namespace {

// The message for an unsupported escape, with c after the backslash.
std::string unsupported(char c) {
    return std::string("Unsupported special character \"\\") + c +
           "\" in string. Please contact Korvane developers.\n";
}

struct UnquoteCase {
    std::string line;     // the line as the reader sees it
    std::string text;     // what unquotePoLine makes of it
    std::string messages; // what it prints
};

TEST(UnquotePoLine, Table) {
    const UnquoteCase cases[] = {
        {"msgid \"abc\"\n", "abc", ""},
        {"\"\"\n", "", ""},
        {"no quote\n", "", ""},
        {"", "", ""},
        {"msgstr \"a\" \"b\"\n", "a", ""},
        {"msgstr \"unclosed\n", "unclosed\n", ""},
        {"msgstr \"unclosed", "unclosed", ""},
        // The escape table.
        {R"(msgstr "a\"b")", "a\"b", ""},
        {R"(msgstr "a\'b")", "a'b", ""},
        {R"(msgstr "a\\b")", "a\\b", ""},
        {R"(msgstr "a\nb")", "a\nb", ""},
        {R"(msgstr "a\tb")", "a\tb", ""},
        {R"(msgstr "\"\"\\\n\t\'")", "\"\"\\\n\t'", ""},
        // An escaped backslash before a quote: one backslash, and the quote closes.
        {R"(msgstr "a\\"b")", "a\\", ""},
        // Any other pair: neither character written, one message per pair.
        {R"(msgstr "a\rb")", "ab", unsupported('r')},
        {R"(msgstr "\a\x41\0")", "41", unsupported('a') + unsupported('x') + unsupported('0')},
        {R"(msgstr "\N")", "", unsupported('N')},
        {"msgstr \"\\\xe9x\"", "x", unsupported('\xe9')},
        // A backslash before the line feed: the message names the line feed.
        {"msgstr \"ab\\\n", "ab", unsupported('\n')},
        // A lone backslash at the very end is dropped silently.
        {"msgstr \"ab\\", "ab", ""},
        {"\\", "", ""},
        {"\"\\", "", ""},
        // Before the first quote nothing is unescaped.
        {R"(msg\rstr "a")", "a", ""},
    };
    for (const UnquoteCase& c : cases) {
        std::string buffer = c.line;
        std::ostringstream diag;
        char* result = unquotePoLine(buffer.data(), diag);
        EXPECT_EQ(result, buffer.data()) << "returns its argument";
        EXPECT_EQ(std::string(result), c.text) << "line: " << test::showText(c.line);
        EXPECT_EQ(diag.str(), c.messages) << "line: " << test::showText(c.line);
    }
}

// The same through the reader, in every field, with the message on diag.
TEST(PoReader, EscapesEndToEnd) {
    const std::string rMessage = unsupported('r');
    const std::string rAndLfMessages = unsupported('r') + unsupported('\n');
    const test::Case cases[] = {
        {R"(msgctxt "c\tx"
msgid "say \"hi\""
msgstr "sag \'hallo\'\\\n"
)",
         "say \"hi\"[c\\tx]=sag 'hallo'\\\\\\n\nids: say \"hi\"\n"},
        {R"(msgid "a"
msgstr "line\r\n"
)",
         "a=line\\n\nids: a\n", rMessage.c_str()},
        {"msgid \"a\\r\"\nmsgstr \"x\\\n\"y\"\n", "a=xy\nids: a\n", rAndLfMessages.c_str()},
        // A lone backslash at the end of a last line without line feed.
        {"msgid \"a\"\nmsgstr \"A\\", "a=A\nids: a\n"},
    };
    for (const test::Case& c : cases)
        test::expectCase(c);
}

} // namespace
} // namespace mkt
