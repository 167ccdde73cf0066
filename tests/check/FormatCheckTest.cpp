// The C format comparison and the line-feed check, on their own.
#include "check/FormatCheck.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace mkt::check {
namespace {

TEST(FormatCheck, ConversionsMustAgreeInCountTypeAndOrder) {
    struct Case {
        const char* msgid;
        const char* msgstr;
        bool plural;
        const char* problem; // nullptr: they agree
    };
    const Case cases[] = {
        {"%d files", "%d Dateien", false, nullptr},
        {"100%% of %s", "%s: 100%%", false, nullptr},
        {"%s has %d", "%2$d in %1$s", false, nullptr},
        {"%5.2f|%-*d|%lu|%zu|%lld", "%f %*d %lu %zu %lld", false, nullptr},
        {"%i", "%d", false, nullptr},
        {"%x", "%u", false, nullptr},
        {"%<PRId64> bytes", "%<PRId64> Bytes", false, nullptr},
        {"%s: %m", "%s: %m", false, nullptr},
        {"no format", "%d", false,
         "msgstr's \"%d\" asks for argument 1, but msgid passes 0 arguments"},
        {"%d of %s", "%s von %d", false,
         "argument 1 is \"%d\" (int) in msgid but \"%s\" (char *) in msgstr"},
        {"%ld", "%d", false, "argument 1 is \"%ld\" (l int) in msgid but \"%d\" (int) in msgstr"},
        {"%s and %s", "%s", false, "msgstr leaves out argument 2 (\"%s\" in msgid)"},
        {"%s", "%s %s", false, "msgstr's \"%s\" asks for argument 2, but msgid passes 1 argument"},
        {"%d item", "%d items", true, nullptr},
        {"%d items", "many items", true, nullptr},
        {"%d items", "%s items", true,
         "argument 1 is \"%d\" (int) in msgid but \"%s\" (char *) in msgstr"},
        {"%s", "%1$s %s", false,
         "msgstr is no valid C format: numbered and unnumbered arguments mixed in \"%s\""},
        {"%s", "50%", false, "msgstr is no valid C format: \"%\" ends without conversion"},
        {"%s", "%y", false, "msgstr is no valid C format: \"%y\" is no C conversion"},
        {"%1$s %1$d", "%s", false, nullptr}, // msgid itself is no valid format: nothing to say
    };
    for (const Case& c : cases) {
        std::optional<std::string> problem = checkCFormat(c.msgid, c.msgstr, c.plural);
        if (c.problem)
            EXPECT_EQ(problem.value_or("(agrees)"), c.problem) << c.msgid << " / " << c.msgstr;
        else
            EXPECT_FALSE(problem) << c.msgid << " / " << c.msgstr << ": " << *problem;
    }
}

TEST(FormatCheck, LineFeedsAtTheEndsMustAgree) {
    EXPECT_FALSE(checkLineFeeds("a\n", "b\n"));
    EXPECT_FALSE(checkLineFeeds("\na", "\nb"));
    EXPECT_FALSE(checkLineFeeds("a\nb", "c"));
    EXPECT_EQ(checkLineFeeds("a\n", "b").value_or(""),
              "msgid ends with a line feed but msgstr does not");
    EXPECT_EQ(checkLineFeeds("a", "b\n").value_or(""),
              "msgstr ends with a line feed but msgid does not");
    EXPECT_EQ(checkLineFeeds("\na", "b").value_or(""),
              "msgid starts with a line feed but msgstr does not");
}

} // namespace
} // namespace mkt::check
