// The PO field writer: every field it writes reads back through the reader
// byte for byte in both layouts, and each layout cuts where it says.
#include "po/PoWriter.h"

#include "po/PoReader.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace mkt {
namespace {

// The translation of the one entry of a file holding header and field, as
// the reader gives it.
std::string readBack(const std::string& po) {
    test::TempDir dir;
    std::string path = (dir / "xx.po").string();
    test::writeFile(path, po);
    MsgIdSet ids;
    std::ostringstream diag;
    std::unique_ptr<LanguageCatalog> catalog = readPoCatalog(path, ids, diag);
    EXPECT_EQ(diag.str(), "");
    if (!catalog) {
        ADD_FAILURE() << "not read";
        return {};
    }
    for (std::int32_t i = 0; i < catalog->entryCount(); ++i) {
        const CatalogEntry* entry = catalog->entryAt(i);
        if (*entry->msgid == "id")
            return std::string(*entry->msgstr);
    }
    ADD_FAILURE() << "no entry";
    return {};
}

TEST(PoWriter, EveryFieldReadsBackAsWritten) {
    std::string utf8Run;
    for (int i = 0; i < 320; ++i)
        utf8Run += "\xE2\x80\x99"; // three bytes each: cuts fall inside sequences
    const std::string texts[] = {
        "plain",
        "quote \" backslash \\ tab \t line feed \n carriage return \r end",
        "\\\\\\\"",
        "trailing backslash \\",
        "ends in a line feed\n",
        "a\nb\nc",
        std::string(1000, '\\'),             // escapes all the way: no cut may split one
        std::string(899, 'x') + "\\" + "yz", // an escape across the long layout's cut
        std::string(76, 'x') + "\"" + "yz",  // an escape across the gettext cut
        std::string(100, 'x') + " " + std::string(100, 'y'),
        utf8Run,
        "x" + utf8Run + std::string(40, ' '),
    };
    for (PoLayout layout : {PoLayout::Gettext, PoLayout::LongLines}) {
        for (const std::string& text : texts) {
            std::string po =
                "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
            appendPoField(po, "msgid", "id", layout);
            appendPoField(po, "msgstr", text, layout);
            EXPECT_TRUE(readBack(po) == text) << po;
        }
    }
}

TEST(PoWriter, LayoutsCutWhereTheySay) {
    struct Case {
        PoLayout layout;
        std::string text;
        std::string lineEnd;
        std::string written;
    };
    const std::string x900(900, 'x');
    const Case cases[] = {
        {PoLayout::Gettext, "a \"b\"", "\n", "msgstr \"a \\\"b\\\"\"\n"},
        // After a line feed, and after the last space of a piece too long.
        {PoLayout::Gettext, "one\ntwo", "\n", "msgstr \"\"\n\"one\\n\"\n\"two\"\n"},
        {PoLayout::Gettext, std::string(70, 'a') + " " + std::string(10, 'b'), "\n",
         "msgstr \"\"\n\"" + std::string(70, 'a') + " \"\n\"" + std::string(10, 'b') + "\"\n"},
        // The long layout keeps 900 bytes on one line, and the line end asked for.
        {PoLayout::LongLines, x900, "\r\n", "msgstr \"" + x900 + "\"\r\n"},
        {PoLayout::LongLines, x900 + "\n", "\n", "msgstr \"\"\n\"" + x900 + "\"\n\"\\n\"\n"},
        // A cut that would split an escape comes a byte sooner.
        {PoLayout::LongLines, std::string(899, 'x') + "\t", "\n",
         "msgstr \"\"\n\"" + std::string(899, 'x') + "\"\n\"\\t\"\n"},
    };
    for (const Case& c : cases) {
        std::string out;
        appendPoField(out, "msgstr", c.text, c.layout, c.lineEnd);
        EXPECT_EQ(out, c.written);
    }
    EXPECT_EQ(escapePoText("\"\\\n\t\r\x80"), "\\\"\\\\\\n\\t\r\x80");
}

} // namespace
} // namespace mkt
