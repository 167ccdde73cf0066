// The format comparisons of each language, the placeholders without flag and
// the line-feed check, on their own.
#include "check/FormatCheck.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace mkt::check {
namespace {

// Arguments are matched by the position they take, not by where they stand in the text, so "%2$d
// in %1$s" agrees with "%s has %d". Where several differ, the first is reported: "%s von %d" has
// both arguments wrong, yet the text names argument 1 alone.
TEST(FormatCheck, ConversionsMustAgreeInCountTypeAndOrder) {
    struct Case {
        const char* msgid;
        const char* msgstr;
        bool plural;
        const char* problem; // nullptr: they agree
    };
    // Flags, width and precision do not matter, but a * takes an int argument of its own: in
    // "%-*d" the width is one argument and the number the next. %i equals %d and %x equals %u,
    // while the length counts, so %ld and %d differ. With plural set, msgstr may leave an argument
    // out, as "many items" does, but may not change its type.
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
    // The null test must come first, since comparing a string with a null pointer is undefined. A
    // missing report becomes "(agrees)", which matches no expected text and so fails readably.
    // *problem is evaluated only when EXPECT_FALSE fails, that is, when there is a value.
    for (const Case& c : cases) {
        std::optional<std::string> problem = checkCFormat(c.msgid, c.msgstr, c.plural);
        if (c.problem)
            EXPECT_EQ(problem.value_or("(agrees)"), c.problem) << c.msgid << " / " << c.msgstr;
        else
            EXPECT_FALSE(problem) << c.msgid << " / " << c.msgstr << ": " << *problem;
    }
}

// Each format language: right, dropped, reordered, renamed and escaped
// directives, and a msgstr that is no valid format.
TEST(FormatCheck, EachFormatLanguageIsComparedByItsOwnRules) {
    // kind picks the rules, and plural says whether the translation may drop an argument, which
    // each language answers in its own way.
    struct Case {
        FormatKind kind;
        const char* msgid;
        const char* msgstr;
        bool plural;
        const char* problem; // nullptr: they agree
    };
    using enum FormatKind;
    // Python's % operator rejects unused positional arguments but ignores unused names, so with
    // plural set "one file" passes for "%(count)d files" and fails for "%d file". %s takes a value
    // of any type, so %(n)d may become %(n)s but not the reverse. Byte positions in messages count
    // from 1: the brace in "x}" is at byte 2. In Qt texts %L1 stands for the same argument as %1,
    // so "%L1 %3" is faulted for %3 alone.
    const Case cases[] = {
        // python-format: by name, or positional by count, type and order.
        {Python, "Could not open %(dir)s: %(err)s", "%(err)s: %(dir)s", false, nullptr},
        {Python, "Could not open %(dir)s: %(err)s", "Impossible: %(err)s", false,
         "msgstr leaves out \"%(dir)s\""},
        {Python, "%(count)d files", "one file", true, nullptr},
        {Python, "%(name)s", "%(nom)s", false,
         "msgstr's \"%(nom)s\" names \"nom\", which msgid does not pass"},
        {Python, "%(n)d items", "%(n)s items", false, nullptr},
        {Python, "%(n)s items", "%(n)d items", false,
         "\"n\" is \"%(n)s\" in msgid but \"%(n)d\" in msgstr"},
        {Python, "%s has %d", "%s a %d", false, nullptr},
        {Python, "%s has %d", "%d a %s", false,
         "argument 1 is \"%s\" (string) in msgid but \"%d\" (integer) in msgstr"},
        {Python, "%s of %s", "%s", false, "msgstr leaves out argument 2 (\"%s\" in msgid)"},
        {Python, "%d file", "one file", true, "msgstr leaves out argument 1 (\"%d\" in msgid)"},
        {Python, "100%% of %s", "%s : 100 %%", false, nullptr},
        {Python, "%(a)s", "%s", false,
         "msgstr's \"%s\" takes no name, but msgid's directives are named"},
        {Python, "%s", "50%", false, "msgstr is no valid format: \"%\" ends without conversion"},
        {Python, "%(a)s", "%(a", false, "msgstr is no valid format: \"%(a\" is not closed by ')'"},
        // python-brace-format: by name or position, {{ and }} escapes.
        {PythonBrace, "{name} has {count!r:>10}", "{count!r:>10} chez {name}", false, nullptr},
        {PythonBrace, "Hello {name}", "Salut {nam}", false,
         "msgstr's \"{nam}\" asks for an argument that msgid's fields do not name"},
        {PythonBrace, "{} and {}", "{}", false, "msgstr leaves out \"{}\""},
        {PythonBrace, "{0} and {1}", "{1} et {0}", false, nullptr},
        {PythonBrace, "{} files", "un fichier", true, nullptr},
        {PythonBrace, "{{literal}} {x}", "{{littéral}} {x}", false, nullptr},
        {PythonBrace, "File {} is compared", "El archivo {]} se compara", false,
         "msgstr is no valid format: \"{]}\" is no field"},
        {PythonBrace, "{x}", "{x", false,
         "msgstr is no valid format: \"{x\" is not closed by \"}\""},
        {PythonBrace, "{x}", "x}", false, "msgstr is no valid format: a single \"}\" at byte 2"},
        {PythonBrace, "{:>{width}}", "{:>{width}}", false, nullptr},
        // javascript-format: as C, by count, type and order.
        {Javascript, "%s of %d", "%s de %d", false, nullptr},
        {Javascript, "%s of %d", "%2$d de %1$s", false, nullptr},
        {Javascript, "%s of %d", "%s", false, "msgstr leaves out argument 2 (\"%d\" in msgid)"},
        {Javascript, "%d windows", "a window", true, nullptr},
        {Javascript, "%d", "%j", false,
         "argument 1 is \"%d\" (integer) in msgid but \"%j\" (JSON) in msgstr"},
        // qt-format: %1 to %99 by number, in any order.
        {Qt, "%1 of %2", "%2 sur %1", false, nullptr},
        {Qt, "%1 of %2", "%1", false, "msgstr leaves out \"%2\""},
        {Qt, "%1", "%L1 %3", false, "msgstr's \"%3\" has no argument in msgid"},
        {Qt, "%n file(s) in %1", "%1", true, nullptr},
    };
    for (const Case& c : cases) {
        std::optional<std::string> problem = checkFormat(c.kind, c.msgid, c.msgstr, c.plural);
        // Names the format flag along with the texts, as the same msgid can stand under several
        // languages.
        std::string what = std::string(formatFlag(c.kind)) + ": " + c.msgid + " / " + c.msgstr;
        if (c.problem)
            EXPECT_EQ(problem.value_or("(agrees)"), c.problem) << what;
        else
            EXPECT_FALSE(problem) << what << ": " << *problem;
    }
}

// No flag says which language applies, so checkPlaceholders gets the two texts alone, and the
// cases show which differences it lets pass.
TEST(FormatCheck, PlaceholdersWithoutFlagCatchBrokenBracesAndPositions) {
    struct Case {
        const char* msgid;
        const char* msgstr;
        const char* problem; // nullptr: nothing to say
    };
    // Without a flag "{]}" is no syntax error; it simply fails to count as "{}", which is then
    // reported as left out. Renamed fields pass, but the balance of braces still counts: "{a} ou
    // {b" opens two and closes one while msgid closes both. A lone brace passes where msgid has no
    // braces at all.
    const Case cases[] = {
        {"File {} is being compared to itself", "El archivo {} se compara", nullptr},
        {"File {} is being compared to itself", "El archivo {]} se compara",
         "msgstr leaves out \"{}\""},
        {"\u201c{}\u201d can't be put in the trash", "\u201c%s\u201d trash",
         "msgstr leaves out \"{}\""},
        {"Copy %s", "Copier {}", "msgstr's \"{}\" is not in msgid"},
        {"{0} of {1}", "{1} de {0}", nullptr},
        // Named ones stand in documentation text and are translated with it.
        {"--file {fname}", "--file {nomfichier}", nullptr},
        // A text that speaks of one brace may hold one alone.
        {"E540: Unclosed expression sequence", "E540: '}' manquant", nullptr},
        {"Use {a} or {b}", "Utilisez {a} ou {b", "msgstr's braces are unbalanced, msgid's are not"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> problem = checkPlaceholders(c.msgid, c.msgstr);
        if (c.problem)
            EXPECT_EQ(problem.value_or("(agrees)"), c.problem) << c.msgid << " / " << c.msgstr;
        else
            EXPECT_FALSE(problem) << c.msgid << " / " << c.msgstr << ": " << *problem;
    }
}

// Each end is compared by itself, and a line feed inside the text is free to go, as in "a\nb"
// against "c".
TEST(FormatCheck, LineFeedsAtTheEndsMustAgree) {
    EXPECT_FALSE(checkLineFeeds("a\n", "b\n"));
    EXPECT_FALSE(checkLineFeeds("\na", "\nb"));
    EXPECT_FALSE(checkLineFeeds("a\nb", "c"));
    // An absent report turns into an empty string here, which differs from the expected text and
    // fails the check.
    EXPECT_EQ(checkLineFeeds("a\n", "b").value_or(""),
              "msgid ends with a line feed but msgstr does not");
    // The message names the side that has the line feed first, so swapping the texts swaps the
    // names.
    EXPECT_EQ(checkLineFeeds("a", "b\n").value_or(""),
              "msgstr ends with a line feed but msgid does not");
    EXPECT_EQ(checkLineFeeds("\na", "b").value_or(""),
              "msgid starts with a line feed but msgstr does not");
}

} // namespace
} // namespace mkt::check
