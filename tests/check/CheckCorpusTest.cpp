// Every corpus set: what the report says is kept is what the archive holds,
// every msgid of a PO file is accounted for exactly once, and with the
// default policy only the sets that hold real faults fail.
#include "check/CheckRun.h"
#include "loader/TranslationArchive.h"
#include "tests/check/CheckTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace mkt {
namespace {

namespace fs = std::filesystem;
using check::InputType;
using test::setArguments;

// The msgid lines of a PO file, counted apart from the reader: lines that
// begin with "msgid", except a msgid_plural line after a msgid line with no
// msgstr line between.
std::size_t msgidLines(const std::string& path) {
    std::istringstream in(test::readFile(path));
    std::size_t count = 0;
    bool afterMsgid = false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("msgid")) {
            if (!line.starts_with("msgid_plural") || !afterMsgid)
                ++count;
            afterMsgid = true;
        } else if (line.starts_with("msgstr")) {
            afterMsgid = false;
        }
    }
    return count;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The codes that stand for one entry left out each, and the count of each
// reason they fall under.
const std::map<std::string, std::string> kLeftOutCodes = {
    {"untranslated", "untranslated"},     {"fuzzy", "fuzzy"},
    {"fuzzy-in-word", "fuzzy"},           {"duplicate", "duplicates"},
    {"duplicate-same", "duplicates"},     {"redundant-context", "redundant"},
    {"overlong-entry", "overlong"},       {"empty-translation", "empty"},
    {"missing-msgstr", "missing msgstr"},
};

std::map<std::string, std::size_t> reasonCounts(const check::PoCounts& counts) {
    return {{"untranslated", counts.untranslated},   {"fuzzy", counts.fuzzy},
            {"duplicates", counts.duplicates},       {"redundant", counts.redundant},
            {"overlong", counts.overlong},           {"empty", counts.empty},
            {"missing msgstr", counts.missingMsgstr}};
}

void checkInput(const check::InputReport& input) {
    const check::PoCounts& counts = input.counts;
    std::map<std::string, std::size_t> diagnosed;
    std::size_t total = 0;
    for (const check::Diagnostic& diagnostic : input.diagnostics.items()) {
        auto found = kLeftOutCodes.find(std::string(diagnostic.codeName()));
        if (found == kLeftOutCodes.end())
            continue;
        ++diagnosed[found->second];
        ++total;
    }
    EXPECT_EQ(total, counts.leftOut()) << "one diagnostic for each entry left out";
    for (const auto& [reason, count] : reasonCounts(counts))
        EXPECT_EQ(diagnosed[reason], count) << reason;
    EXPECT_EQ(msgidLines(input.diagnostics.file()),
              counts.headers - counts.headersWithoutMsgid + counts.kept + counts.leftOut())
        << "every entry's msgid line is a header, kept, or left out for one reason";
}

TEST(CheckCorpus, EveryEntryIsKeptOrAccountedForOnce) {
    MKT_REQUIRE_CORPUS(corpus);
    std::size_t sets = 0;
    for (const auto& entry : fs::directory_iterator(corpus / "sets")) {
        if (entry.path().extension() != ".txt")
            continue;
        ++sets;
        SCOPED_TRACE(entry.path().filename().string());
        std::vector<std::string> args = setArguments(corpus, entry.path());
        test::TempDir dir;
        test::RunResult compiled = test::runCompiler(dir.path(), args);
        check::CheckReport report = check::checkArguments(args);

        std::unique_ptr<loader::TranslationArchive> archive;
        if (compiled.exitCode == 0) {
            loader::LoadError error;
            archive = loader::TranslationArchive::open((dir / "translations.dat").string(), error);
            ASSERT_TRUE(archive) << error.message();
            EXPECT_TRUE(report.archive.accepted);
            EXPECT_EQ(report.archive.size, archive->bytes().size());
            EXPECT_EQ(report.archive.messageCount, archive->messageCount());
        } else {
            EXPECT_FALSE(report.archive.accepted);
            EXPECT_EQ(report.status(false), 1) << "what makes mktranslations fail is an error";
        }

        std::size_t language = 0;
        std::size_t overlong = 0;
        std::size_t escapeMessages = 0;
        for (const check::InputReport& input : report.inputs) {
            if (input.type != InputType::Po || !input.read)
                continue;
            SCOPED_TRACE(input.diagnostics.file());
            checkInput(input);
            if (archive) {
                ASSERT_LT(language, archive->languageCount());
                EXPECT_EQ(archive->language(language).entryCount, input.counts.kept);
                EXPECT_EQ(archive->language(language).code, input.language);
            }
            ++language;
            overlong += input.counts.overlong;
            for (const check::Diagnostic& diagnostic : input.diagnostics.items())
                if (diagnostic.code == check::Code::UnsupportedEscape ||
                    (diagnostic.code == check::Code::TrailingBackslash &&
                     diagnostic.message.find("line feed") != std::string::npos))
                    ++escapeMessages;
        }
        if (archive) {
            EXPECT_EQ(language, archive->languageCount());
        }
        // The compiler's own messages tell the same story.
        EXPECT_EQ(occurrences(compiled.err, "holds text longer than 1023 characters"), overlong);
        EXPECT_EQ(occurrences(compiled.err, "Unsupported special character"), escapeMessages);
    }
    EXPECT_GT(sets, 0u);
}

// The errors the defaults leave in the corpus, each a real fault: vim-20 is
// too big for one archive (one error: the parts it needs) and de.po:819
// prints a string as a long; wmaker-2004-8bit-25 holds eleven C format mismatches that would
// crash or print garbage. Every other set passes.
TEST(CheckCorpus, DefaultsPassEverySetWithoutRealFaults) {
    MKT_REQUIRE_CORPUS(corpus);
    const std::map<std::string, std::map<std::string, std::size_t>> expected = {
        {"vim-20", {{"over-limit", 1}, {"format-mismatch", 1}}},
        {"wmaker-2004-8bit-25", {{"format-mismatch", 11}}},
    };
    for (const auto& entry : fs::directory_iterator(corpus / "sets")) {
        if (entry.path().extension() != ".txt")
            continue;
        std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        check::CheckReport report = check::checkArguments(setArguments(corpus, entry.path()));
        std::map<std::string, std::size_t> errors;
        auto collect = [&](const check::DiagnosticList& list) {
            for (const check::Diagnostic& diagnostic : list.items())
                if (diagnostic.severity == check::Severity::Error)
                    ++errors[std::string(diagnostic.codeName())];
        };
        for (const check::InputReport& input : report.inputs)
            collect(input.diagnostics);
        collect(report.archiveDiagnostics);
        using Counts = std::map<std::string, std::size_t>;
        auto found = expected.find(name);
        const Counts wanted = found == expected.end() ? Counts{} : found->second;
        EXPECT_EQ(errors, wanted);
        EXPECT_EQ(report.status(false), found == expected.end() ? 0 : 1);
    }
}

// The UTF-8 catalogs of meld-31 as a project keeps them, in gettext's layout
// under one domain: with --charset auto --substitute each is judged as the
// build converts it, and nothing fails; without, every one lacks a map. The
// languages that no 8-bit map holds are left out.
TEST(CheckCorpus, GettextTreeOfUtf8CatalogsPassesAsConverted) {
    MKT_REQUIRE_CORPUS(corpus);
    const fs::path set = corpus / "sets" / "meld-31.txt";
    if (!fs::exists(set))
        GTEST_SKIP() << "no corpus set " << set;
    test::TempDir dir;
    std::vector<std::string> files;
    for (const std::string& argument : setArguments(corpus, set)) {
        fs::path path(argument);
        std::string code = path.stem().string();
        if (path.extension() != ".po" || code == "ja" || code == "ko" || code.starts_with("zh"))
            continue;
        fs::path folder = dir / "locale" / code / "LC_MESSAGES";
        fs::create_directories(folder);
        fs::copy_file(path, folder / "x.po");
        files.push_back("locale/" + code + "/LC_MESSAGES/x.po");
    }
    ASSERT_GT(files.size(), 10u);
    std::vector<std::string> args = {"--charset", "auto", "--substitute", "--brief"};
    args.insert(args.end(), files.begin(), files.end());
    test::RunResult converted = test::runChecker(dir.path(), args);
    EXPECT_EQ(converted.exitCode, 0) << converted.out << converted.err;
    EXPECT_EQ(converted.out.find("[conversion-failed]"), std::string::npos) << converted.out;
    EXPECT_EQ(converted.out.find("[charset-unmapped]"), std::string::npos) << converted.out;

    std::vector<std::string> plain = {"--brief"};
    plain.insert(plain.end(), files.begin(), files.end());
    test::RunResult asTheyAre = test::runChecker(dir.path(), plain);
    EXPECT_EQ(asTheyAre.exitCode, 1);
    EXPECT_NE(asTheyAre.out.find("locale/de/LC_MESSAGES/x.po:"), std::string::npos);
}

} // namespace
} // namespace mkt
