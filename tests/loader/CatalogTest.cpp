// The one-call path on an archive the real compiler makes: the C program
// CatalogTest.c, then the same calls from C++ (Catalog), the chained plural
// lookup and fromView on the unsigned bytes of an embedded archive.
#include "loader/TranslationArchive.h"
#include "tests/loader/PluralConvention.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace mkt::test {
namespace {

using loader::Catalog;
using loader::LoadError;
using loader::TranslationArchive;

// pl in ISO-8859-2 through the examples' map, de in ISO-8859-1 through the
// built-in one; both with a rule and the per-form entries of their plurals.
const char kPolish[] =
    "msgid \"\"\nmsgstr \"\"\n"
    "\"Content-Type: text/plain; charset=ISO-8859-2\\n\"\n"
    "\"Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
    "n%100>=20) ? 1 : 2);\\n\"\n\n"
    "msgid \"Open\"\nmsgstr \"Otw\xF3rz\"\n\n"
    "msgctxt \"door\"\nmsgid \"Open\"\nmsgstr \"Otwarte\"\n\n"
    "msgid \"Save\"\nmsgstr \"Zapisz\"\n\n"
    "msgid \"file\"\nmsgid_plural \"files\"\n"
    "msgstr[0] \"plik\"\nmsgstr[1] \"pliki\"\nmsgstr[2] \"plik\xF3w\"\n\n"
    "msgid \"day\"\nmsgid_plural \"days\"\n"
    "msgstr[0] \"dzie\xF1\"\nmsgstr[1] \"dni\"\nmsgstr[2] \"dni\"\n";
// "Save" and "day" are missing here, so a de:pl chain has to go on to pl for them, and "Quit"
// exists in the context "menu" only. "hour" is in neither catalog and falls back to the msgids.
// The literal is split after \xD6 because the "f" that follows is a hex digit.
const char kGerman[] = "msgid \"\"\nmsgstr \"\"\n"
                       "\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n"
                       "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n"
                       "msgid \"Open\"\nmsgstr \"\xD6"
                       "ffnen\"\n\n"
                       "msgctxt \"menu\"\nmsgid \"Quit\"\nmsgstr \"Beenden\"\n\n"
                       "msgid \"file\"\nmsgid_plural \"files\"\n"
                       "msgstr[0] \"Datei\"\nmsgstr[1] \"Dateien\"\n\n"
                       "msgctxt \"disk\"\nmsgid \"file\"\nmsgid_plural \"files\"\n"
                       "msgstr[0] \"Datei auf dem Datentr\xE4ger\"\n"
                       "msgstr[1] \"Dateien auf dem Datentr\xE4ger\"\n";

// Compiles both catalogs into an archive in a temporary folder for each test, and leaves its path
// in archive_. gtest makes a new fixture object for each test, so no test sees another's files.
class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path map =
            std::filesystem::path(MKT_SOURCE_DIR) / "examples" / "iso-8859-2.cp";
        // Skipping or failing an ASSERT in SetUp also keeps the test body from running, so the
        // bodies can rely on archive_ being set.
        if (!std::filesystem::exists(map))
            GTEST_SKIP() << "no examples folder";
        writeFile(dir_ / "pl.po", appendPluralForms(kPolish).po);
        writeFile(dir_ / "de.po", appendPluralForms(kGerman).po);
        RunResult compile = runCompiler(dir_.path(), {"pl.po", "de.po", map.string()});
        ASSERT_EQ(compile.exitCode, 0) << compile.err;
        archive_ = (dir_ / "translations.dat").string();
    }

    TempDir dir_;
    std::string archive_;
};

TEST_F(CatalogTest, FromC) {
    // The list is the whole argv, program name first. The C program returns 2 unless argc is 2,
    // and 1 after a failed check, with each failure written to stderr.
    RunResult run = runProgram(MKT_CATALOG_TEST_C, {MKT_CATALOG_TEST_C, archive_});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

TEST_F(CatalogTest, CxxCallsGiveTheTranslationAlongTheChainOrTheMsgid) {
    Catalog catalog = Catalog::open(archive_, "de:pl");
    ASSERT_TRUE(catalog.loaded());
    EXPECT_EQ(catalog.error(), "");
    ASSERT_EQ(catalog.languages().size(), 2u);
    struct Case {
        const char* context;
        const char* msgid;
        const char* plural; // null: a gettext-like call
        unsigned long n;
        // As string views, the expected texts are compared by content; two const char* in
        // EXPECT_EQ would be compared by address.
        std::string_view stored;
        std::string_view utf8;
    };
    // "Open" in the context "door" takes de's entry without context before pl's "Otwarte", because
    // a language is tried in full before the next one. The UTF-8 form depends on the language that
    // answered: the byte F1 of "day" comes from pl and becomes C5 84, where ISO-8859-1 would make
    // it C3 B1.
    const Case cases[] = {
        {nullptr, "Open", nullptr, 0,
         "\xD6"
         "ffnen",
         "\xC3\x96"
         "ffnen"},
        {"door", "Open", nullptr, 0,
         "\xD6"
         "ffnen",
         "\xC3\x96"
         "ffnen"},
        {nullptr, "Save", nullptr, 0, "Zapisz", "Zapisz"},
        {nullptr, "Quit", nullptr, 0, "Quit", "Quit"},
        {"menu", "Quit", nullptr, 0, "Beenden", "Beenden"},
        {nullptr, "file", "files", 2, "Dateien", "Dateien"},
        {"disk", "file", "files", 1, "Datei auf dem Datentr\xE4ger",
         "Datei auf dem Datentr\xC3\xA4ger"},
        {nullptr, "day", "days", 1, "dzie\xF1", "dzie\xC5\x84"},
        {nullptr, "hour", "hours", 1, "hour", "hour"},
        {nullptr, "hour", "hours", 3, "hours", "hours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.msgid) + " n=" + std::to_string(c.n));
        // A null plural selects the singular calls, which take no n; the context then decides
        // between the plain call and its p form.
        if (!c.plural) {
            EXPECT_EQ(c.context ? catalog.pgettext(c.context, c.msgid) : catalog.gettext(c.msgid),
                      c.stored);
            EXPECT_EQ(c.context ? catalog.pgettextUtf8(c.context, c.msgid)
                                : catalog.gettextUtf8(c.msgid),
                      c.utf8);
        } else {
            EXPECT_EQ(c.context ? catalog.npgettext(c.context, c.msgid, c.plural, c.n)
                                : catalog.ngettext(c.msgid, c.plural, c.n),
                      c.stored);
            EXPECT_EQ(c.context ? catalog.npgettextUtf8(c.context, c.msgid, c.plural, c.n)
                                : catalog.ngettextUtf8(c.msgid, c.plural, c.n),
                      c.utf8);
        }
    }
}

TEST_F(CatalogTest, EmbeddedBytesRefusalsAndMovedCatalogs) {
    std::string file = readFile(archive_);
    // Has to outlive the archive and the catalogs below, which read these bytes in place.
    std::vector<unsigned char> embedded(file.begin(), file.end());

    LoadError error;
    auto archive = TranslationArchive::fromView(embedded.data(), embedded.size(), error);
    ASSERT_TRUE(archive) << error.message();
    // The same address shows that the archive is a view and made no copy.
    EXPECT_EQ(archive->bytes().data(), reinterpret_cast<const char*>(embedded.data()));
    // One byte less is enough to be refused, and error then says why.
    EXPECT_FALSE(TranslationArchive::fromView(embedded.data(), embedded.size() - 1, error));
    EXPECT_NE(error.what.find("the file ends inside"), std::string::npos) << error.what;

    Catalog viewed = Catalog::fromView(embedded.data(), embedded.size(), "pl");
    // The catalog has to keep working after a move, for converted strings as well as stored ones.
    // From here on only moved is used.
    Catalog moved = std::move(viewed);
    EXPECT_STREQ(moved.gettextUtf8("Open"), "Otw\xC3\xB3rz");
    // By pl's rule 5 gives form 2: 5 % 10 is not between 2 and 4.
    EXPECT_STREQ(moved.ngettext("file", "files", 5), "plik\xF3w");

    Catalog missing = Catalog::open((dir_ / "none.dat").string(), "pl");
    EXPECT_FALSE(missing.loaded());
    EXPECT_NE(missing.error().find("cannot open"), std::string_view::npos);
    const char* msgid = "Open";
    // Compares addresses on purpose: a catalog that did not load hands back the caller's own
    // msgid, not a copy of it.
    EXPECT_EQ(missing.gettext(msgid), msgid);
    EXPECT_STREQ(missing.npgettextUtf8("disk", "file", "files", 2), "files");
}

TEST_F(CatalogTest, PluralChainTakesEachLanguagesOwnRule) {
    LoadError error;
    auto archive = TranslationArchive::open(archive_, error);
    ASSERT_TRUE(archive) << error.message();
    // Holds the archive's numbers for the languages in order of preference, de first and pl
    // second.
    const std::vector<std::size_t> chain = archive->negotiate("de:pl");
    ASSERT_EQ(chain.size(), 2u);
    struct Case {
        const char* msgid;
        const char* plural;
        unsigned long n;
        const char* context;
        std::optional<std::size_t> answered; // position in chain
        std::string utf8;
    };
    // The rule comes from the language that answers. For "day" that is pl: 1 gives form 0, and 22
    // gives form 1, since 22 % 10 is 2 and 22 % 100 is at least 20. For "hour" nothing answers,
    // and the text is the msgid for 1 and the plural for 2.
    const Case cases[] = {
        {"file", "files", 5, "", 0, "Dateien"},
        {"day", "days", 1, "", 1, "dzie\xC5\x84"},
        {"day", "days", 22, "", 1, "dni"},
        {"file", "files", 2, "disk", 0, "Dateien auf dem Datentr\xC3\xA4ger"},
        {"hour", "hours", 1, "", std::nullopt, "hour"},
        {"hour", "hours", 2, "", std::nullopt, "hours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.msgid) + " n=" + std::to_string(c.n));
        auto hit = archive->lookupPluralChain(chain, c.msgid, c.plural, c.n, c.context);
        ASSERT_EQ(hit.has_value(), c.answered.has_value());
        if (hit) {
            // The hit names the language by its number in the archive, so the position in the case
            // is first turned into one through the chain.
            EXPECT_EQ(hit->language, chain[*c.answered]);
        }
        // Called on a miss as well, since this call falls back to the msgids where the lookup
        // returns nothing.
        EXPECT_EQ(archive->translatePluralChainUtf8(chain, c.msgid, c.plural, c.n, c.context),
                  c.utf8);
    }
}

// The locale variables set for a scope, and restored after it.
class LocaleEnvironment {
public:
    // Clears all four variables, so the locale of the machine that runs the tests has no say. A
    // null language leaves LANGUAGE unset too.
    explicit LocaleEnvironment(const char* language) {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // The value is copied before unsetenv, which may make getenv's pointer invalid. An
            // unset variable is kept as nullopt, apart from one set to an empty text.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        if (language)
            ::setenv("LANGUAGE", language, 1);
    }
    // Relies on saved_ having one entry for each name, in the order of kNames. Variables that were
    // unset before are unset again.
    ~LocaleEnvironment() {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i])
                ::setenv(kNames[i], saved_[i]->c_str(), 1);
            else
                ::unsetenv(kNames[i]);
        }
    }
    // A copy would restore the environment a second time, perhaps over the values of a later
    // scope.
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(CatalogTest, GettextExampleIsQuotedWholeAndFollowsTheEnvironment) {
    const std::filesystem::path source(MKT_SOURCE_DIR);
    const std::string doc = readFile(source / "docs" / "loader.md");
    const std::string code = readFile(source / "examples" / "gettext" / "gettext_example.c");
    ASSERT_FALSE(code.empty());
    // The file has to appear in the document byte for byte between the fences, so an edit to
    // either one alone fails here.
    EXPECT_NE(doc.find("```c\n" + code + "```"), std::string::npos)
        << "docs/loader.md no longer shows examples/gettext/gettext_example.c as it is";
    struct Case {
        const char* language;
        const char* count;
        std::string out;
    };
    // The first row is also the run quoted in the document, so it has to stay first. "it" is not
    // in the archive and gives the program's own texts, as does an unset LANGUAGE.
    const Case cases[] = {
        {"pl", "5", "Otw\xC3\xB3rz\n5 plik\xC3\xB3w\n"},
        {"pl", "22", "Otw\xC3\xB3rz\n22 pliki\n"},
        {"de:pl", "1",
         "\xC3\x96"
         "ffnen\n1 Datei\n"},
        {"it", "2", "Open\n2 files\n"},
        {nullptr, "1", "Open\n1 file\n"},
    };
    for (const Case& c : cases) {
        // Has to be set up before the program runs, and ends with each pass, so the next case
        // starts from the original environment.
        LocaleEnvironment environment(c.language);
        RunResult run =
            runProgram(MKT_GETTEXT_EXAMPLE_C, {MKT_GETTEXT_EXAMPLE_C, archive_, c.count});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out) << (c.language ? c.language : "(unset)");
    }
    EXPECT_NE(doc.find("$ LANGUAGE=pl gettext_example translations.dat 5\n" + cases[0].out),
              std::string::npos)
        << "docs/loader.md no longer shows the example's output";
    // No archive: the program's own texts.
    LocaleEnvironment environment("pl");
    RunResult run = runProgram(MKT_GETTEXT_EXAMPLE_C,
                               {MKT_GETTEXT_EXAMPLE_C, (dir_ / "none.dat").string(), "2"});
    EXPECT_EQ(run.out, "Open\n2 files\n");
}

} // namespace
} // namespace mkt::test
