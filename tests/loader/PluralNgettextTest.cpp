// Plural lookups against GNU ngettext on the corpus: each PO file with
// plural entries goes through msgfmt as it is, and, with its plural entries'
// forms and rule appended by the test helper PluralConvention, through the
// compiler; for every plural entry the helper converts and every count of
// 0..1000, 2^31-1, 2^32+1 and 10^12, mkt_lookup_plural (or msgid for 1 and
// msgid_plural otherwise, when it finds nothing) must give the very bytes
// ngettext gives from the .mo file. Both sides keep the file's charset.
#include "loader/mkt_loader.h"
#include "tests/loader/PluralConvention.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace mkt {
namespace {

namespace fs = std::filesystem;

// Compares two independent routes from a PO file to a plural text, with GNU gettext's answer as
// the reference. SetUp finds msgfmt and a locale in which ngettext translates, and skips the test
// without them. The test then builds both catalogs in a folder per file, gets the reference
// answers from a helper program through ask, and looks up the same entries in the archive. The
// list made here is both the helper's argument list and the stride of its answers, 1004 counts per
// entry, so both sides must use it in the same order.
std::vector<unsigned long> counts() {
    std::vector<unsigned long> all;
    for (unsigned long n = 0; n <= 1000; ++n)
        all.push_back(n);
    for (unsigned long n : {2147483647UL, 4294967297UL, 1000000000000UL})
        all.push_back(n);
    return all;
}

// The map a file's charset needs from the corpus, or empty for the built-in
// ones (and a charset the corpus has no map for, which the compiler
// refuses).
std::string mapFor(const fs::path& corpus, std::string charset) {
    // Only the charset is lowered, not the file names, so a map is found only if its name is in
    // lower case. The cast to unsigned char is needed because tolower is undefined for negative
    // values.
    for (char& c : charset)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const fs::path& folder : {corpus / "codepages", corpus / "codepages" / "extra"}) {
        // With an error code the iterator of a folder that cannot be opened is simply the end
        // iterator, so an absent folder counts as one without maps instead of throwing.
        std::error_code ignored;
        for (const auto& file : fs::directory_iterator(folder, ignored))
            if (file.path().stem() == charset)
                return file.path().string();
    }
    return {};
}

// files counts each PO file that mentions a plural, also those refused later. answers grows by
// 1004 for each compared entry. notConverted covers only files that both msgfmt and the compiler
// accepted.
struct Tally {
    std::size_t files = 0, compared = 0, answers = 0, notConverted = 0;
    std::size_t rejectedByMsgfmt = 0, rejectedByCompiler = 0, pastALimitWithForms = 0;
};

class PluralNgettext : public ::testing::Test {
protected:
    // msgfmt has to be found first, since probing a locale compiles a catalog with it. GTEST_SKIP
    // in SetUp also keeps the test body from running.
    void SetUp() override {
        msgfmt_ = test::findOnPath("msgfmt");
        if (msgfmt_.empty())
            GTEST_SKIP() << "msgfmt (GNU gettext) is not on PATH";
        // probe and ask read the locale from the members, so each candidate is stored there before
        // it is tried.
        auto translates = [this](const std::string& locale, const std::string& locpath) {
            locale_ = locale;
            locpath_ = locpath;
            return probe();
        };
        if (!test::findTranslatingLocale(temp_, translates, locale_, locpath_))
            GTEST_SKIP() << test::kNoTranslatingLocale;
    }

    // ngettext's answers for the queries, count by count, or a failure.
    std::vector<std::string> ask(const fs::path& folder, const std::string& charset,
                                 const std::string& queries, std::size_t queryCount,
                                 std::string& failure) {
        test::writeFile(folder / "queries", queries);
        // The first element is the program's own name, as argv expects. The counts come last
        // because their number is open.
        std::vector<std::string> args = {
            MKT_NGETTEXT_ENTRIES, locale_, locpath_,
            folder.string(),      charset, (folder / "queries").string()};
        for (unsigned long n : counts())
            args.push_back(std::to_string(n));
        test::RunResult run = test::runProgram(MKT_NGETTEXT_ENTRIES, args);
        std::vector<std::string> answers;
        if (run.exitCode != 0) {
            failure = "ngettext_entries failed: " + run.err;
            return answers;
        }
        std::size_t start = 0;
        // Each answer ends with a zero byte, so an empty answer is kept as an empty string. Bytes
        // after the last zero are dropped, and the count check below then notices the lost answer.
        for (std::size_t zero; (zero = run.out.find('\0', start)) != std::string::npos;
             start = zero + 1)
            answers.push_back(run.out.substr(start, zero - start));
        // Answers are found by position alone, so a single one too few would shift all that
        // follow. Two queries must give exactly 2 * 1004 = 2008.
        if (answers.size() != queryCount * counts().size())
            failure = "ngettext_entries gave " + std::to_string(answers.size()) + " answers";
        return answers;
    }

    // msgfmt makes FOLDER/xx/LC_MESSAGES/entries.mo of po; false when it
    // refuses the file.
    bool msgfmt(const fs::path& folder, const fs::path& po) {
        // gettext looks for a catalog under directory, locale, category and domain, hence this
        // layout with "entries" as the domain.
        fs::path out = folder / "xx" / "LC_MESSAGES";
        fs::create_directories(out);
        return test::runProgram(msgfmt_,
                                {msgfmt_, "-o", (out / "entries.mo").string(), po.string()})
                   .exitCode == 0;
    }

    std::string msgfmt_, locale_, locpath_;
    // Must stay above temp_: members are initialized in the order of their declaration, and temp_
    // takes its path from this one.
    test::TempDir tempDir_;
    fs::path temp_ = tempDir_.path();

private:
    // Whether ngettext translates a one-entry catalog in locale_.
    bool probe() {
        fs::path folder = temp_ / "probe";
        fs::create_directories(folder);
        // Has no Plural-Forms line, so gettext applies its default rule: form 0 for a count of 1,
        // form 1 otherwise.
        test::writeFile(folder / "probe.po",
                        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                        "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\n");
        if (!msgfmt(folder, folder / "probe.po"))
            return false;
        std::string failure;
        // The length is given because the literal contains zero bytes and would otherwise end at
        // the first. The 6 bytes are an empty context, "a" and "as", each with its zero.
        std::vector<std::string> answers =
            ask(folder, "UTF-8", std::string("\0a\0as\0", 6), 1, failure);
        // The counts start at 0, so answers[1] and answers[2] belong to 1 and 2. A locale without
        // translation would give back "a" and "as" instead of "x" and "y".
        return failure.empty() && answers.size() > 2 && answers[1] == "x" && answers[2] == "y";
    }
};

TEST_F(PluralNgettext, LookupsGiveWhatNgettextGivesForEveryPluralEntryOfTheCorpus) {
    MKT_REQUIRE_CORPUS(corpus);
    Tally tally;
    std::size_t reported = 0;
    for (const auto& file : fs::recursive_directory_iterator(corpus / "po")) {
        if (file.path().extension() != ".po")
            continue;
        std::string original = test::readFile(file.path());
        if (original.find("msgid_plural") == std::string::npos)
            continue;
        std::string name = fs::relative(file.path(), corpus).string();
        SCOPED_TRACE(name);
        test::PluralConversion converted = test::appendPluralForms(original);
        // Each file gets a folder of its own, so a catalog or archive left by an earlier file can
        // never be read in place of one that failed to build.
        fs::path folder = temp_ / std::to_string(tally.files++);
        fs::create_directories(folder);
        if (!msgfmt(folder, file.path())) {
            ++tally.rejectedByMsgfmt;
            continue;
        }
        test::writeFile(folder / "xx.po", converted.po);
        std::vector<std::string> args = {"xx.po"};
        if (std::string map = mapFor(corpus, converted.charset); !map.empty())
            args.push_back(map);
        if (test::runCompiler(folder, args).exitCode != 0) {
            // A file the compiler refuses as it is, too big for the archive
            // (vim's), is out; one that only its forms push past a limit
            // is counted apart.
            test::writeFile(folder / "xx.po", original);
            // The conditional yields the counter itself, which is then incremented. Success with
            // the original text means that the appended entries alone were too much.
            ++(test::runCompiler(folder, args).exitCode == 0 ? tally.pastALimitWithForms
                                                             : tally.rejectedByCompiler);
            continue;
        }
        // Points into converted.entries, which is not changed after this. Position e here is also
        // the position of the entry's query, and so of its block of answers.
        std::vector<const test::PoPluralEntry*> entries;
        std::string queries;
        for (const test::PoPluralEntry& entry : converted.entries) {
            if (!entry.converted) {
                ++tally.notConverted;
                continue;
            }
            entries.push_back(&entry);
            queries += entry.context + '\0' + entry.msgid + '\0' + entry.msgidPlural + '\0';
        }
        // Nothing to ask, and no rule was appended either, so the check for a plural rule further
        // down would fail for such a file.
        if (entries.empty())
            continue;
        std::string failure;
        std::vector<std::string> theirs =
            ask(folder, converted.charset, queries, entries.size(), failure);
        ASSERT_TRUE(failure.empty()) << failure;
        std::unique_ptr<mkt_archive, decltype(&mkt_close)> archive(
            mkt_open((folder / "translations.dat").string().c_str()), &mkt_close);
        ASSERT_TRUE(mkt_is_loaded(archive.get())) << mkt_error(archive.get());
        EXPECT_EQ(mkt_language_has_plural_rule(archive.get(), 0), 1)
            << mkt_language_plural_error(archive.get(), 0, nullptr);
        std::vector<unsigned long> ns = counts();
        for (std::size_t e = 0; e < entries.size(); ++e) {
            const test::PoPluralEntry& entry = *entries[e];
            ++tally.compared;
            for (std::size_t i = 0; i < ns.size(); ++i) {
                std::size_t length = 0;
                const char* text = mkt_lookup_plural(archive.get(), 0, entry.msgid.c_str(),
                                                     entry.msgidPlural.c_str(), ns[i],
                                                     entry.context.c_str(), &length);
                // The C lookup gives null when it finds nothing, whereas ngettext gives back one
                // of the IDs, so the same choice is made here before comparing.
                std::string ours = text         ? std::string(text, length)
                                   : ns[i] == 1 ? entry.msgid
                                                : entry.msgidPlural;
                ++tally.answers;
                // Answers lie entry by entry, and within an entry count by count: for e = 2 and i
                // = 5 the index is 2 * 1004 + 5 = 2013. After 20 reports further differences are
                // passed over in silence, but the test has failed by then.
                if (ours == theirs[e * ns.size() + i] || reported >= 20)
                    continue;
                ++reported;
                ADD_FAILURE() << "msgid \"" << entry.msgid << "\" context \"" << entry.context
                              << "\" n = " << ns[i] << ": \"" << ours << "\", ngettext gives \""
                              << theirs[e * ns.size() + i] << "\"";
            }
        }
    }
    std::cout << "[ plurals  ] " << tally.files
              << " files with plural entries: " << tally.rejectedByMsgfmt << " refused by msgfmt, "
              << tally.rejectedByCompiler << " by the compiler, " << tally.pastALimitWithForms
              << " past a limit with the forms; " << tally.compared << " entries compared ("
              << tally.answers << " answers), " << tally.notConverted
              << " not converted (fuzzy, untranslated or partly, or beyond a limit)\n";
    // Keeps the test from passing when every file was skipped or refused and nothing was compared.
    EXPECT_GT(tally.compared, 0u);
}

} // namespace
} // namespace mkt
