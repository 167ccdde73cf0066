// A run whose message block cannot fit stops sorting and storing entries; it
// must end with exactly the message that the run keeping everything prints.
#include "archive/ArchiveWriter.h"
#include "codepage/CodepageMap.h"
#include "po/PoReader.h"

#include "tests/support/ArchiveBytes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace mkt {
namespace {

using test::TempDir;

constexpr int kExitFailure = 255;

std::string header(const std::string& language, const std::string& charset) {
    return "msgid \"\"\nmsgstr \"\"\n\"Language: " + language +
           "\\n\"\n\"Content-Type: text/plain; charset=" + charset + "\\n\"\n\n";
}

// count entries whose IDs are format applied to first, first + step, ...;
// every third with a context, every fifth fuzzy, every seventh untranslated.
std::string entries(const char* format, int first, int count, int step = 1) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        char id[64];
        std::snprintf(id, sizeof id, format, first + k * step);
        if (k % 5 == 4)
            text += "#, fuzzy\n";
        if (k % 3 == 2)
            text += "msgctxt \"menu\"\n";
        text += "msgid \"" + std::string(id) + "\"\n";
        text += k % 7 == 6 ? "msgstr \"\"\n\n" : "msgstr \"T " + std::string(id) + "\"\n\n";
    }
    return text;
}

struct Outcome {
    std::string messages;
    bool built = false;
    bool sorted = true;
};

// Reads files with a set that stops sorting past the archive's limit or with
// one that keeps everything, and builds the archive.
Outcome compile(const std::vector<std::string>& paths, bool tally) {
    CodepageList codepages;
    codepages.push_back(std::make_unique<CodepageMap>("ascii"));
    codepages.push_back(std::make_unique<CodepageMap>("iso-8859-1"));
    MsgIdSet ids;
    if (tally)
        ids.stopSortingBeyond(kArchiveFieldLimit);
    CatalogList catalogs;
    std::ostringstream diag;
    for (const std::string& path : paths)
        if (auto catalog = readPoCatalog(path, ids, diag))
            catalogs.push_back(std::move(catalog));
    Outcome outcome;
    outcome.built = buildArchive(catalogs, ids, codepages, diag).has_value();
    outcome.messages = diag.str();
    outcome.sorted = ids.sorted();
    for (const auto& catalog : catalogs)
        outcome.sorted = outcome.sorted && catalog->sorted();
    return outcome;
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> files; // PO texts, one language each
    std::string message;            // the run's one limit message
};

TEST(Refusal, TallyingEndsWithTheMessageOfTheFullRun) {
    // IDs "message number 0000 with a few words" of 36 bytes; of 2600
    // entries 1783 are translated and not fuzzy: a block of 2 + 1783 * 39.
    const char* longIds = "message number %04d with a few words";
    std::vector<RefusalCase> cases = {
        {"one language past the message block",
         {header("Deutsch", "ISO-8859-1") + entries(longIds, 0, 2600)},
         "the message IDs (69539 bytes, at most 65535)"},
        {"languages repeating and adding IDs, a late header renaming one",
         {header("Deutsch", "ISO-8859-1") + entries(longIds, 0, 1300),
          header("Francais", "ISO-8859-1") + entries(longIds, 0, 2600),
          entries(longIds, 1300, 1300) + header("Polski jezyk", "ISO-8859-1")},
         "the message IDs (75350 bytes, at most 65535)"},
        {"more IDs than the count field holds",
         {header("Deutsch", "ISO-8859-1") + entries("%06d", 0, 100000)},
         "the number of message IDs (68572, at most 65535)"},
    };
    // One msgid with many contexts, in descending order so that each one
    // sorts first: the language's block, or its entry count, passes its
    // field while the message IDs stay small. A late entry without context
    // purges some of them, and the count is still exact.
    auto contexts = [](int count, int firstPurged) {
        std::string text = header("Deutsch", "ISO-8859-1");
        for (int k = count - 1; k >= 0; --k)
            text += "msgctxt \"c" + std::to_string(k) + "\"\nmsgid \"Open\"\nmsgstr \"" +
                    (k >= firstPurged ? std::string("Offnen") : "T" + std::to_string(k % 97)) +
                    "\"\n\n";
        return text + "msgid \"Open\"\nmsgstr \"Offnen\"\n\nmsgctxt \"c1\"\nmsgid \"Open\"\nmsgstr "
                      "\"x\"\n";
    };
    cases.push_back({"one language's block past its field: many contexts of one msgid",
                     {contexts(8000, 7000), header("Polski", "ISO-8859-1") + entries("%d", 0, 5)},
                     "the block of language \"l0\" (110188 bytes, at most 65535)"});
    cases.push_back({"one language's entries past their count field",
                     {contexts(70000, 69990)},
                     "the entries of language \"l0\" (69991, at most 65535)"});
    // 70 languages of 1000-byte display names: 10 * 5 + 60 * 6 + 70 * 1003.
    RefusalCase names{"language names past their block, checked before the IDs",
                      {},
                      "the language names (70620 bytes, at most 65535)"};
    for (int i = 0; i < 70; ++i)
        names.files.push_back(header(std::string(1000, 'D'), "ISO-8859-1") +
                              (i == 0 ? entries(longIds, 0, 2600) : entries("%d", i, 3)));
    cases.push_back(names);
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            paths.push_back((dir / ("l" + std::to_string(i) + ".po")).string());
            test::writeFile(paths.back(), c.files[i]);
        }
        Outcome full = compile(paths, false);
        Outcome tallied = compile(paths, true);
        EXPECT_TRUE(full.sorted);
        EXPECT_FALSE(tallied.sorted) << "the limit was passed";
        EXPECT_FALSE(full.built);
        EXPECT_FALSE(tallied.built);
        EXPECT_EQ(full.messages, "ERROR: The archive cannot hold " + c.message + "!\n");
        EXPECT_EQ(tallied.messages, full.messages);
    }
}

// Headers keep counting after the set stops sorting: the charset check, which
// comes before the limits, still sees a late file's charset.
TEST(Refusal, CharsetOfALateFileStillChecked) {
    TempDir dir;
    test::writeFile(dir / "de.po", header("Deutsch", "ISO-8859-1") +
                                       entries("message number %04d with a few words", 0, 2600));
    test::writeFile(dir / "ru.po", header("Russkij", "KOI8-R") + entries("%d", 0, 10));
    test::RunResult result =
        test::runCompiler(dir.path(), {(dir / "de.po").string(), (dir / "ru.po").string()});
    EXPECT_EQ(result.exitCode, kExitFailure);
    EXPECT_EQ(result.err, "ERROR: No codepage mapping for codepage \"KOI8-R\" present!\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "translations.dat"));

    result = test::runCompiler(dir.path(), {(dir / "de.po").string()});
    EXPECT_EQ(result.exitCode, kExitFailure);
    EXPECT_EQ(result.err,
              "ERROR: The archive cannot hold the message IDs (69539 bytes, at most 65535)!\n");
}

} // namespace
} // namespace mkt
