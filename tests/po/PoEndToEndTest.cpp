// The PO reader's messages through the built executable: on standard error,
// in reading order, with the path as given on the command line.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace mkt {
namespace {

TEST(PoReaderEndToEnd, MessagesReachStandardError) {
    test::TempDir dir;
    std::string po = "msgid \"\"\r\n"
                     "msgstr \"Language: Fran\\347ais\\n\"\r\n"
                     "\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\r\n"
                     "\r\n"
                     "msgid \"a\"\r\n"
                     "msgstr \"x\\ry\"\r\n"
                     "msgid \"b\"\r\n"
                     "msgstr \"" +
                     std::string(1100, 'z') +
                     "\"\r\n"
                     "msgid \"c\"\r\n"
                     "msgstr \"C\""; // no final line feed
    test::writeFile(dir / "fr.po", po);
    test::RunResult run = test::runCompiler(dir.path(), {"./fr.po"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(
        run.err,
        "Unsupported special character \"\\3\" in string. Please contact Korvane developers.\n"
        "Unsupported special character \"\\r\" in string. Please contact Korvane developers.\n"
        "WARNING: Line 8 of \"./fr.po\" holds text longer than 1023 characters; its entry "
        "is dropped.\n");
}

} // namespace
} // namespace mkt
