// Plural lookups on archives that the real compiler makes of hand-written PO
// files in the plural convention (docs/archive-format.md, "Plural forms"):
// the forms of Polish, Russian and Czech rules, contexts, forms the compiler
// leaves out or the catalog lacks, a rule that does not parse, and archives
// without the convention, one of them pinned byte for byte.
#include "loader/TranslationArchive.h"
#include "loader/mkt_loader.h"
#include "loader/mkt_loader_core.h"
#include "tests/loader/PluralConvention.h"
#include "tests/loader/RawArchive.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace mkt {
namespace {

using loader::LoadError;
using loader::TranslationArchive;
using test::formEntries;
using test::ruleEntry;
using test::TempDir;

// Writes small PO texts, has the compiler turn them into an archive in a temporary directory, and
// checks plural lookups on it through the C++ class and the C functions side by side. header,
// pluralEntry, formEntries and ruleEntry supply the pieces of a PO text. compile writes the files
// and opens the result; openC opens the same translations.dat a second time, so it has to come
// after compile. Two tests leave this path: one lays out the archive's bytes itself, the other
// gives the loader pinned bytes. Languages are addressed by index, which follows the order of the
// files passed to compile.
const char kPolish[] =
    "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);";
// Unlike the Polish rule, form 0 goes by the last digit, so 21 and 121 take it as 1 does. 111 does
// not: 111%100 is 11, and its last digit is outside 2..4, so it falls through to form 2.
const char kRussian[] = "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
                        "(n%100<10 || n%100>=20) ? 1 : 2);";
// Looks at the whole number, not its last digits: 22 is form 2 here, while the Polish and Russian
// rules give it form 1. The parentheses close before the first question mark, so the nested
// conditional stands unparenthesized.
const char kCzech[] = "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;";

// The header is the entry with the empty msgid. An empty rule leaves the Plural-Forms line out.
// The doubled backslash puts the two characters \n into the PO text, where they are an escape,
// while the single one ends the line in the file itself.
std::string header(const std::string& rule) {
    std::string text =
        "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n";
    if (!rule.empty())
        text += "\"Plural-Forms: " + rule + "\\n\"\n";
    return text + "\n";
}

// A plural entry as a PO file writes it.
std::string pluralEntry(const std::string& msgid, const std::string& plural,
                        const std::vector<std::string>& forms, const std::string& context = "") {
    // An empty context writes no msgctxt line at all, not an empty one. The texts go in as they
    // are, without quoting, so callers must pass none with quotes or backslashes.
    std::string text = context.empty() ? "" : "msgctxt \"" + context + "\"\n";
    text += "msgid \"" + msgid + "\"\nmsgid_plural \"" + plural + "\"\n";
    for (std::size_t i = 0; i < forms.size(); ++i)
        text += "msgstr[" + std::to_string(i) + "] \"" + forms[i] + "\"\n";
    return text + "\n";
}

// The archive the compiler makes of the files, each given as name and text.
std::unique_ptr<TranslationArchive>
compile(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& files) {
    // The names are passed relative to the directory the compiler runs in. Their order matters:
    // the tests take the first file as language 0, the second as language 1, whatever their codes
    // are.
    std::vector<std::string> args;
    for (const auto& [name, text] : files) {
        test::writeFile(dir / name, text);
        args.push_back(name);
    }
    test::RunResult run = test::runCompiler(dir.path(), args);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function has to return one. A failure therefore still comes back as a null pointer, and each
    // caller checks it with ASSERT_TRUE before using the archive.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    LoadError error;
    auto archive = TranslationArchive::open((dir / "translations.dat").string(), error);
    EXPECT_TRUE(archive) << error.message();
    return archive;
}

// Lets unique_ptr release the C handle with mkt_close when a test ends, also when an ASSERT leaves
// it early. unique_ptr does not call the deleter for a null pointer.
struct Close {
    void operator()(mkt_archive* handle) const { mkt_close(handle); }
};
using Handle = std::unique_ptr<mkt_archive, Close>;

// Reads the file from disk independently of the C++ archive, so that both interfaces are tested on
// the same bytes without sharing an object. The handle has to outlive the views cLookup makes from
// its texts.
Handle openC(const TempDir& dir) {
    return Handle(mkt_open((dir / "translations.dat").string().c_str()));
}

// The C answer as an optional view, for comparing with the C++ one.
loader::Text cLookup(const mkt_archive* c, std::size_t language, const char* msgid,
                     const char* plural, unsigned long n, const char* context) {
    // Starts at a value no lookup here should leave behind: when nothing is found, the function
    // must have overwritten it with 0, which the check below would miss if the variable began at
    // 0.
    std::size_t length = 99;
    const char* text = mkt_lookup_plural(c, language, msgid, plural, n, context, &length);
    if (!text) {
        EXPECT_EQ(length, 0u);
        return std::nullopt;
    }
    return std::string_view(text, length);
}

// One language of the table test. The second number of each pair is an index into the test's own
// forms vector, so the expected text is forms[form].
struct Language {
    const char* code;
    const char* rule;
    std::vector<std::pair<unsigned long, std::size_t>> forms; // count, form
};

TEST(PluralLookup, GivesEachCountItsFormInPolishRussianAndCzech) {
    const std::vector<std::string> forms = {"form zero %d", "form one %d", "form two %d"};
    // The counts sit on the edges of the rules: 12 and 112 end in 2 but are excluded by n%100,
    // while 22 and 102 are not. The large ones catch a count cut to 32 bits: 4294967297 would
    // become 1 and take form 0 instead of form 2. They need an unsigned long of 64 bits.
    const std::vector<Language> languages = {
        {"pl",
         kPolish,
         {{0, 2},
          {1, 0},
          {2, 1},
          {4, 1},
          {5, 2},
          {11, 2},
          {12, 2},
          {14, 2},
          {21, 2},
          {22, 1},
          {24, 1},
          {25, 2},
          {102, 1},
          {112, 2},
          {1000, 2},
          {4294967297UL, 2},
          {1000000000002UL, 1}}},
        {"ru",
         kRussian,
         {{0, 2},
          {1, 0},
          {2, 1},
          {5, 2},
          {11, 2},
          {21, 0},
          {22, 1},
          {111, 2},
          {121, 0},
          {2147483647UL, 2},
          {4294967297UL, 2},
          {1000000000001UL, 0}}},
        {"cs",
         kCzech,
         {{0, 2}, {1, 0}, {2, 1}, {4, 1}, {5, 2}, {22, 2}, {1000, 2}, {4294967297UL, 2}}}};
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> files;
    // Each file holds the ordinary plural entry as well as the form and rule entries, because the
    // checks at the end of the loop need what the compiler makes of the ordinary one.
    for (const Language& language : languages)
        files.emplace_back(std::string(language.code) + ".po",
                           header(language.rule) + pluralEntry("%d file", "%d files", forms) +
                               formEntries("%d file", "", forms) + ruleEntry(language.rule));
    auto archive = compile(dir, files);
    ASSERT_TRUE(archive);
    Handle c = openC(dir);
    for (std::size_t l = 0; l < languages.size(); ++l) {
        SCOPED_TRACE(languages[l].code);
        EXPECT_TRUE(archive->hasPluralRule(l));
        EXPECT_FALSE(archive->pluralRuleError(l));
        // Four ways to the same answer: by index in C++, by index in C, by language code, and by
        // index into a UTF-8 buffer. The context is left out, null or empty among them, and all of
        // these must mean no context. The %d is part of the text and comes back unformatted.
        for (auto [n, form] : languages[l].forms) {
            SCOPED_TRACE(n);
            EXPECT_EQ(archive->lookupPlural(l, "%d file", "%d files", n), forms[form]);
            EXPECT_EQ(cLookup(c.get(), l, "%d file", "%d files", n, nullptr), forms[form]);
            std::size_t length = 0;
            EXPECT_EQ(std::string(mkt_lookup_plural_code(c.get(), languages[l].code, "%d file",
                                                         "%d files", n, "", &length)),
                      forms[form]);
            // Too small on purpose. The call must return the full length, 12 for "form zero %d",
            // while the buffer receives the first 7 bytes, "form ze", and a terminating zero.
            char buffer[8];
            EXPECT_EQ(mkt_lookup_plural_utf8(c.get(), l, "%d file", "%d files", n, nullptr, buffer,
                                             sizeof buffer),
                      forms[form].size());
            EXPECT_EQ(std::string(buffer), forms[form].substr(0, 7));
        }
        // The old lookups see what they saw before: the plural ID gives the
        // last form, the rule and the forms stay out of sight.
        EXPECT_EQ(archive->lookup(l, "%d files"), "form two %d");
        EXPECT_EQ(archive->lookup(l, "%d file"), std::nullopt);
        EXPECT_EQ(archive->lookup(l, "Plural-Forms"), std::nullopt);
    }
}

TEST(PluralLookup, FindsTheFormsOfAContextAndFallsBackAsLookupDoes) {
    TempDir dir;
    // Both entries share msgid and msgid_plural and differ only in context, so a lookup that
    // ignored the context would return a text from the wrong set. The counts 1, 3 and 7 select
    // forms 0, 1 and 2 under the Polish rule.
    const std::vector<std::string> plain = {"plik", "pliki", "plikow"};
    const std::vector<std::string> menu = {"menu plik", "menu pliki", "menu plikow"};
    auto archive =
        compile(dir, {{"pl.po", header(kPolish) + pluralEntry("file", "files", plain) +
                                    pluralEntry("file", "files", menu, "menu") +
                                    formEntries("file", "", plain) +
                                    formEntries("file", "menu", menu) + ruleEntry(kPolish)}});
    ASSERT_TRUE(archive);
    Handle c = openC(dir);
    for (auto [n, form] :
         std::vector<std::pair<unsigned long, std::size_t>>{{1, 0}, {3, 1}, {7, 2}}) {
        EXPECT_EQ(archive->lookupPlural(0, "file", "files", n), plain[form]);
        EXPECT_EQ(archive->lookupPlural(0, "file", "files", n, "menu"), menu[form]);
        EXPECT_EQ(cLookup(c.get(), 0, "file", "files", n, "menu"), menu[form]);
        // A context without forms of its own takes those without context.
        EXPECT_EQ(archive->lookupPlural(0, "file", "files", n, "other"), plain[form]);
        EXPECT_EQ(cLookup(c.get(), 0, "file", "files", n, "other"), plain[form]);
    }
}

TEST(PluralLookup, CoversFormsThatTheArchiveLeavesOutOrTheCatalogLacks) {
    TempDir dir;
    // "day" also has an entry of its own whose text equals form 0 and form
    // 2: the compiler leaves those form entries out, and the lookup finds
    // the same text in the entry without context.
    const std::vector<std::string> days = {"dzien", "dni", "dzien"};
    // Two forms where the rule gives three: form 2 takes form 0, as
    // ngettext does.
    const std::vector<std::string> short_ = {"kot", "koty"};
    // A partly translated entry has no form entries: the plural ID's entry,
    // its last form, serves every count.
    std::string partial = "msgid \"dog\"\nmsgid_plural \"dogs\"\nmsgstr[0] \"\"\n"
                          "msgstr[1] \"psy\"\nmsgstr[2] \"psow\"\n\n";
    auto archive =
        compile(dir, {{"pl.po", header(kPolish) + "msgid \"day\"\nmsgstr \"dzien\"\n\n" +
                                    pluralEntry("day", "days", days, "count") +
                                    pluralEntry("cat", "cats", short_) + partial +
                                    formEntries("day", "count", days) +
                                    formEntries("cat", "", short_) + ruleEntry(kPolish)}});
    ASSERT_TRUE(archive);
    // The number counts what is stored, not what the PO file lists. If it were 10, the two equal
    // forms would not have been left out and the "day" lookups below would no longer test the
    // fallback.
    Handle c = openC(dir);
    // day, days, cats, dogs, 3 + 2 forms, the rule: two forms left out.
    EXPECT_EQ(archive->language(0).entryCount, 10u - 2u);
    for (auto [n, form] :
         std::vector<std::pair<unsigned long, std::size_t>>{{1, 0}, {2, 1}, {5, 2}}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(archive->lookupPlural(0, "day", "days", n, "count"), days[form]);
        EXPECT_EQ(cLookup(c.get(), 0, "day", "days", n, "count"), days[form]);
        // For count 5 the rule gives form 2, which "cat" lacks, and "kot" is expected. The plain
        // entry of the plural ID would give the last form, "koty", so the check tells the two
        // fallbacks apart.
        EXPECT_EQ(archive->lookupPlural(0, "cat", "cats", n), short_[form == 2 ? 0 : form]);
        EXPECT_EQ(archive->lookupPlural(0, "dog", "dogs", n), "psow");
        EXPECT_EQ(cLookup(c.get(), 0, "dog", "dogs", n, nullptr), "psow");
    }
}

TEST(PluralLookup, ARuleThatDoesNotParseLeavesTheArchiveLoadedAndItsLanguageOnPlainEntries) {
    TempDir dir;
    const std::vector<std::string> forms = {"plik", "pliki", "plikow"};
    // Ends right after the colon, where the last operand belongs. The text is 32 characters long,
    // and the error is expected at column 33: columns count from 1, and this one lies just past
    // the end.
    const std::string bad = "nplurals=3; plural=n%10==1 ? 0 :";
    auto archive =
        compile(dir, {{"pl.po", header(bad) + pluralEntry("file", "files", forms) +
                                    formEntries("file", "", forms) + ruleEntry(bad)},
                      {"cs.po", header(kCzech) + pluralEntry("file", "files", forms) +
                                    formEntries("file", "", forms) + ruleEntry(kCzech)}});
    // A bad rule concerns its own language only: the archive must load, mkt_error must stay empty,
    // and the fault is reported through the per-language functions. The Czech file beside it shows
    // that another language keeps its rule.
    ASSERT_TRUE(archive);
    Handle c = openC(dir);
    ASSERT_TRUE(mkt_is_loaded(c.get()));
    EXPECT_STREQ(mkt_error(c.get()), "");
    EXPECT_FALSE(archive->hasPluralRule(0));
    auto error = archive->pluralRuleError(0);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->column, bad.size() + 1);
    EXPECT_FALSE(error->message.empty());
    std::size_t column = 0;
    EXPECT_EQ(std::string_view(mkt_language_plural_error(c.get(), 0, &column)), error->message);
    EXPECT_EQ(column, bad.size() + 1);
    EXPECT_EQ(mkt_language_has_plural_rule(c.get(), 0), 0);
    EXPECT_EQ(mkt_language_has_plural_rule(c.get(), 1), 1);
    // column still holds 33 from the call for language 0, so the check for 0 proves that the
    // function also writes it when there is no error to report.
    EXPECT_EQ(mkt_language_plural_error(c.get(), 1, &column), nullptr);
    EXPECT_EQ(column, 0u);
    // Without a usable rule the form entries are not consulted, though they are in the archive:
    // each count gives "plikow", the last form, from the plain entry. Czech still picks form 1 for
    // 2.
    for (unsigned long n : {1UL, 2UL, 5UL}) {
        EXPECT_EQ(archive->lookupPlural(0, "file", "files", n), "plikow");
        EXPECT_EQ(cLookup(c.get(), 0, "file", "files", n, nullptr), "plikow");
    }
    EXPECT_EQ(archive->lookupPlural(1, "file", "files", 2), "pliki");
}

TEST(PluralLookup, WithoutTheConventionGivesThePlainEntryForAnyCountAndNullWhenNothingIs) {
    TempDir dir;
    auto archive =
        compile(dir, {{"pl.po", header(kPolish) + "msgid \"Open\"\nmsgstr \"Otworz\"\n\n" +
                                    pluralEntry("file", "files", {"plik", "pliki", "plikow"})}});
    ASSERT_TRUE(archive);
    Handle c = openC(dir);
    // The header does carry a Plural-Forms line, but no rule entry was appended. The header line
    // alone gives the language no rule, and having none is not an error either.
    EXPECT_FALSE(archive->hasPluralRule(0));
    EXPECT_FALSE(archive->pluralRuleError(0));
    for (unsigned long n : {0UL, 1UL, 2UL, 5UL, 1000000000000UL}) {
        EXPECT_EQ(archive->lookupPlural(0, "file", "files", n), "plikow");
        EXPECT_EQ(cLookup(c.get(), 0, "file", "files", n, "any"), "plikow");
        // By the singular when the plural ID has no entry.
        EXPECT_EQ(archive->lookupPlural(0, "Open", "Opens", n), "Otworz");
        // The plural ID may also be null or empty; the lookup then goes by the singular alone.
        EXPECT_EQ(cLookup(c.get(), 0, "Open", nullptr, n, nullptr), "Otworz");
        EXPECT_EQ(archive->lookupPlural(0, "Open", "", n), "Otworz");
    }
    // Nothing found: null in C, msgid or msgid_plural as ngettext gives them
    // in C++.
    EXPECT_EQ(cLookup(c.get(), 0, "dog", "dogs", 1, nullptr), std::nullopt);
    EXPECT_EQ(archive->lookupPlural(0, "dog", "dogs", 1), std::nullopt);
    // With no translation the choice between the two IDs depends on the count being exactly 1, so
    // 0 takes the plural. Once an entry is found this no longer applies: "file" with count 1 gives
    // "plikow", not the singular.
    EXPECT_EQ(archive->translatePlural(0, "dog", "dogs", 1), "dog");
    EXPECT_EQ(archive->translatePlural(0, "dog", "dogs", 0), "dogs");
    EXPECT_EQ(archive->translatePlural(0, "dog", "dogs", 2), "dogs");
    EXPECT_EQ(archive->translatePlural(0, "file", "files", 1), "plikow");
    EXPECT_EQ(archive->translatePluralUtf8(0, "dog", "dogs", 7), "dogs");
    // Filled beforehand so that the empty string afterwards must come from the call: finding
    // nothing returns 0 and still terminates the buffer.
    char buffer[4] = "xyz";
    EXPECT_EQ(mkt_lookup_plural_utf8(c.get(), 0, "dog", "dogs", 7, nullptr, buffer, 4), 0u);
    EXPECT_STREQ(buffer, "");
    // Every call takes a null handle, an index out of range and null IDs.
    std::size_t length = 5;
    EXPECT_EQ(mkt_lookup_plural(nullptr, 0, "file", "files", 1, nullptr, &length), nullptr);
    EXPECT_EQ(length, 0u);
    // The archive has one language, so index 1 is already out of range. These calls also pass null
    // for the length, which callers may do when they do not need it.
    EXPECT_EQ(mkt_lookup_plural(c.get(), 1, "file", "files", 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(mkt_lookup_plural(c.get(), 0, nullptr, nullptr, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(mkt_lookup_plural_code(c.get(), "de", "file", "files", 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(mkt_lookup_plural_code(c.get(), nullptr, "file", "files", 1, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(mkt_lookup_plural_code_utf8(c.get(), "de", "file", "files", 1, nullptr, buffer, 4),
              0u);
    EXPECT_EQ(mkt_language_has_plural_rule(nullptr, 0), 0);
    EXPECT_EQ(mkt_language_plural_error(nullptr, 0, nullptr), nullptr);
}

TEST(PluralLookup, TranslatesInUtf8ThroughTheLanguagesCharset) {
    TempDir dir;
    // The third literal is split because a hexadecimal escape takes in as many hex digits as
    // follow: written in one piece, the e of "ek" would become part of the escape. The k in the
    // other two is no hex digit, so they need no split.
    const std::vector<std::string> forms = {"pi\xB3ka", "pi\xB3ki",
                                            "pi\xB3"
                                            "ek"};
    auto archive =
        compile(dir, {{"pl.po", header(kPolish) + pluralEntry("ball", "balls", forms) +
                                    formEntries("ball", "", forms) + ruleEntry(kPolish)}});
    ASSERT_TRUE(archive);
    Handle c = openC(dir);
    // ISO-8859-1, the built-in identity map: byte B3 is U+00B3.
    EXPECT_EQ(archive->translatePluralUtf8(0, "ball", "balls", 3), "pi\xC2\xB3ki");
    char buffer[16];
    // The text is 5 bytes in the archive's charset, but the returned length counts UTF-8 bytes: B3
    // becomes C2 B3, which makes 6.
    EXPECT_EQ(mkt_lookup_plural_code_utf8(c.get(), "pl", "ball", "balls", 5, nullptr, buffer,
                                          sizeof buffer),
              6u);
    EXPECT_STREQ(buffer, "pi\xC2\xB3"
                         "ek");
}

// Without the index's rows (an archive of many languages that leave nearly
// every message out), lookups find a message's entries by binary search:
// the forms come out the same.
TEST(PluralLookup, FindsTheFormsWithoutTheIndexRowsToo) {
    test::RawArchive raw;
    raw.messageIds = {"Plural-Forms", "file"};
    // The thousand filler IDs have no entry in any language. Together with the empty languages
    // added below they make the table sparse enough for the index rows to be dropped.
    for (int i = 0; i < 1000; ++i) {
        char id[8];
        std::snprintf(id, sizeof id, "m%04d", i);
        raw.messageIds.push_back(id);
    }
    // The escape stands in a literal of its own because a digit after it would be read as part of
    // it.
    std::vector<std::pair<std::string, std::string>> forms = {
        {std::string("\x04") + "0\x04", "plik"},
        {std::string("\x04") + "1\x04", "pliki"},
        {std::string("\x04") + "2\x04", "plikow"},
        {std::string("\x04") + "0\x04menu", "m plik"},
        {std::string("\x04") + "1\x04menu", "m pliki"},
        {std::string("\x04") + "2\x04menu", "m plikow"}};
    // Sorting by context puts the plain context of each form directly before its "menu" one, so
    // form f is at 2f and its menu text at 2f+1. For count 3, form 1, these are forms[2], "pliki",
    // and forms[3], "m pliki".
    std::sort(forms.begin(), forms.end());
    test::RawLanguage polish{"pl", "pl", "ascii", {{0, std::string(kPolish), std::string("\x04")}}};
    for (const auto& [context, text] : forms)
        polish.entries.push_back({1, text, context});
    // Runs the same checks with and without the index rows: one language keeps them, a hundred do
    // not. The check on first makes sure that the second round really takes the other path.
    for (std::size_t languages : {1u, 100u}) {
        SCOPED_TRACE(languages);
        raw.languages = {polish};
        while (raw.languages.size() < languages)
            raw.languages.push_back({"x", "x", "ascii", {}});
        // Declared before the handle, so it is destroyed after it: the handle is opened on a view
        // of these bytes and must not outlive them.
        std::string bytes = test::layOut(raw);
        Handle c(mkt_open_view(bytes.data(), bytes.size()));
        ASSERT_TRUE(mkt_is_loaded(c.get())) << mkt_error(c.get());
        EXPECT_EQ(c->first == nullptr, languages == 100u);
        for (auto [n, form] :
             std::vector<std::pair<unsigned long, std::size_t>>{{1, 0}, {3, 1}, {5, 2}}) {
            EXPECT_EQ(cLookup(c.get(), 0, "file", "files", n, nullptr), forms[form * 2].second);
            EXPECT_EQ(cLookup(c.get(), 0, "file", "files", n, "menu"), forms[form * 2 + 1].second);
        }
        // With one language, index 1 is out of range; with a hundred it is a language without
        // entries. Both must find nothing.
        EXPECT_EQ(cLookup(c.get(), 1, "file", "files", 1, nullptr), std::nullopt);
    }
}

// The archive today's compiler makes of a catalog with a plural entry and
// no convention, pinned: the compiler still makes exactly these bytes, and
// the loader gives what it gave.
TEST(PluralLookup, AnArchiveWithoutTheConventionIsPinnedAndAnswersAsBefore) {
    const std::string po = header(kPolish) + "msgid \"Open\"\nmsgstr \"Otworz\"\n\n" +
                           pluralEntry("file", "files", {"plik", "pliki", "plikow"}) +
                           pluralEntry("file", "files", {"m plik", "m pliki", "m plikow"}, "menu");
    const std::string pinned = test::hexBytes("54 52 41 4e 53 4c 41 54 49 4f 4e 53 03 00 01 00"
                                              "00 00 0a 00 00 00 11 00 3d 00 03 70 6c 00 00 03"
                                              "70 6c 00 00 02 00 05 4f 70 65 6e 00 00 06 66 69"
                                              "6c 65 73 00 00 03 00 0b 49 53 4f 2d 38 38 35 39"
                                              "2d 31 00 00 00 00 07 4f 74 77 6f 72 7a 00 00 00"
                                              "00 01 00 07 70 6c 69 6b 6f 77 00 00 00 00 01 00"
                                              "09 6d 20 70 6c 69 6b 6f 77 00 00 05 6d 65 6e 75"
                                              "00");
    TempDir dir;
    test::writeFile(dir / "pl.po", po);
    ASSERT_EQ(test::runCompiler(dir.path(), {"pl.po"}).exitCode, 0);
    std::string bytes = test::readFile(dir / "translations.dat");
    // Does not stop the test, so the loader is still checked when the compiler's output has
    // changed; the message prints the new bytes in hex.
    EXPECT_EQ(bytes, pinned) << test::toHex(bytes);
    LoadError error;
    // Loads the pinned bytes, not the file just compiled, so a change in the compiler cannot hide
    // or cause a difference in the loader.
    auto archive = TranslationArchive::fromBytes(pinned, error);
    ASSERT_TRUE(archive) << error.message();
    EXPECT_EQ(archive->lookup(0, "files"), "plikow");
    EXPECT_EQ(archive->lookup(0, "files", "menu"), "m plikow");
    EXPECT_EQ(archive->lookup(0, "Open"), "Otworz");
    EXPECT_FALSE(archive->hasPluralRule(0));
    for (unsigned long n : {1UL, 2UL, 5UL}) {
        EXPECT_EQ(archive->lookupPlural(0, "file", "files", n), "plikow");
        EXPECT_EQ(archive->lookupPlural(0, "file", "files", n, "menu"), "m plikow");
    }
}

} // namespace
} // namespace mkt
