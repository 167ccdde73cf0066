// vim-20, which one archive cannot hold, through splittranslations: every
// entry the compiler's reader keeps, of every language, reads back through
// the loader, from the part its message ID goes to and from the joined file.
#include "codepage/BuiltinCodepages.h"
#include "loader/TranslationArchive.h"
#include "po/PoReader.h"
#include "split/SplitPlan.h"
#include "tests/split/SplitTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sstream>

namespace mkt {
namespace {

namespace fs = std::filesystem;
using loader::TranslationArchive;

// Each test runs the split program on the corpus set and compares what it wrote with catalogs read
// in-process from the same .po files. splitVim gathers both sides in one SplitSet, and
// expectEntries checks an archive against one model catalog, for the message IDs its predicate
// accepts. The first test applies that to each part cut from the joined bytes, the second to the
// joined file opened whole. Languages are matched by position throughout, so the model has to keep
// the argument order.
struct SplitSet {
    std::vector<std::string> args;
    test::RunResult run;
    std::string joined;
    MsgIdSet ids;
    CatalogList model; // what the compiler's reader keeps, in argument order
};

// The set split into dir, with its model; nothing when the corpus is absent.
std::unique_ptr<SplitSet> splitVim(const test::TempDir& dir) {
    std::optional<fs::path> corpus = test::corpusDir();
    if (!corpus)
        return nullptr;
    auto set = std::make_unique<SplitSet>();
    set->args = test::setArguments(*corpus, *corpus / "sets/vim-20.txt");
    // argv[0] comes first, and vim.dat is relative, so it lands in the working directory set
    // below.
    std::vector<std::string> argv{MKT_SPLIT_EXECUTABLE, "-o", "vim.dat"};
    argv.insert(argv.end(), set->args.begin(), set->args.end());
    test::RunOptions options;
    options.workingDirectory = dir.path();
    set->run = test::runProgram(MKT_SPLIT_EXECUTABLE, argv, options);
    // The exit code is not checked here; a test must assert it before relying on joined.
    set->joined = test::readFile(dir / "vim.dat");
    std::ostringstream diag;
    // All catalogs share one ID set, so its count covers the distinct IDs of all languages
    // together.
    for (const std::string& arg : set->args)
        if (arg.ends_with(".po"))
            set->model.push_back(readPoCatalog(arg, set->ids, diag));
    return set;
}

// Every model entry found, with its context, in the archive's language at
// the same position as the model's.
void expectEntries(const TranslationArchive& archive, const LanguageCatalog& model,
                   std::size_t language, const std::function<bool(std::string_view)>& holds) {
    ASSERT_LT(language, archive.languageCount());
    EXPECT_EQ(archive.language(language).code, model.code());
    EXPECT_EQ(archive.language(language).charset, model.charsetName());
    for (std::int32_t e = 0; e < model.entryCount(); ++e) {
        const CatalogEntry& entry = *model.entryAt(e);
        if (!holds(*entry.msgid))
            continue;
        // An absent context is looked up as an empty one, and the last check below folds the two
        // together in the same way.
        std::string_view context = entry.msgctxt ? *entry.msgctxt : std::string_view();
        std::optional<loader::Entry> found = archive.findEntry(language, *entry.msgid, context);
        ASSERT_TRUE(found) << model.code() << ": " << *entry.msgid;
        EXPECT_EQ(found->translation, *entry.msgstr) << model.code() << ": " << *entry.msgid;
        EXPECT_EQ(found->context.value_or(std::string_view()), context);
    }
}

TEST(SplitCorpus, VimPartsEachOpenAndHoldTheirEntries) {
    test::TempDir dir;
    std::unique_ptr<SplitSet> set = splitVim(dir);
    if (!set)
        GTEST_SKIP() << "no corpus at " << test::configuredCorpusDir();
    ASSERT_EQ(set->run.exitCode, 0) << set->run.err;
    EXPECT_EQ(set->run.out, "");
    // The compiler says what the split says, and then refuses the set.
    test::TempDir compilerDir;
    test::RunResult compiled = test::runCompiler(compilerDir.path(), set->args);
    EXPECT_NE(compiled.exitCode, 0);
    // The split's whole error output must be a prefix of the compiler's; the next check takes up
    // what follows it.
    EXPECT_EQ(compiled.err.substr(0, set->run.err.size()), set->run.err);
    EXPECT_TRUE(compiled.err.substr(set->run.err.size()).starts_with("ERROR: The archive cannot"));

    // The parts are views into set->joined, so set must outlive them.
    const std::vector<std::string_view> parts = test::cutParts(set->joined);
    ASSERT_GE(parts.size(), 2u);
    // Each part's range of IDs starts at its first message ID.
    std::vector<std::string> firsts;
    // The IDs are copied into strings because each archive is gone at the end of its iteration.
    for (std::string_view part : parts) {
        loader::LoadError error;
        auto archive = TranslationArchive::fromView(part, error);
        ASSERT_TRUE(archive && archive->messageCount() > 0) << error.message();
        firsts.emplace_back(archive->messageId(0));
    }
    // Finds the last part whose first ID is not greater than msgid, which needs firsts in
    // ascending order. With firsts a, k, t, both k and m get upper bound 2 and so part 1.
    auto partOf = [&firsts](std::string_view msgid) {
        return static_cast<std::size_t>(std::upper_bound(firsts.begin(), firsts.end(), msgid) -
                                        firsts.begin()) -
               1;
    };
    std::vector<std::int32_t> entries(set->model.size());
    for (std::size_t p = 0; p < parts.size(); ++p) {
        loader::LoadError error;
        std::unique_ptr<TranslationArchive> archive = TranslationArchive::fromView(parts[p], error);
        ASSERT_TRUE(archive) << "part " << p << ": " << error.message();
        // Even a part without entries for some language must list it, or index c would mean
        // different languages in different parts.
        ASSERT_EQ(archive->languageCount(), set->model.size());
        for (std::size_t c = 0; c < set->model.size(); ++c) {
            expectEntries(*archive, *set->model[c], c,
                          [&](std::string_view msgid) { return partOf(msgid) == p; });
            // Adds up all entries of the part, not just those looked up, so the totals below also
            // expose an entry that is surplus or stored in two parts.
            entries[c] += static_cast<std::int32_t>(archive->language(c).entryCount);
        }
    }
    for (std::size_t c = 0; c < set->model.size(); ++c)
        EXPECT_EQ(entries[c], set->model[c]->entryCount()) << set->model[c]->code();
}

TEST(SplitCorpus, VimJoinedFileOpensAsOneArchive) {
    test::TempDir dir;
    std::unique_ptr<SplitSet> set = splitVim(dir);
    if (!set)
        GTEST_SKIP() << "no corpus at " << test::configuredCorpusDir();
    ASSERT_EQ(set->run.exitCode, 0) << set->run.err;
    loader::LoadError error;
    std::unique_ptr<TranslationArchive> archive =
        TranslationArchive::open((dir / "vim.dat").string(), error);
    ASSERT_TRUE(archive) << error.message();
    // cutParts derives the boundaries from the headers alone, giving a part count to hold against
    // the loader's.
    EXPECT_EQ(archive->partCount(), test::cutParts(set->joined).size());
    ASSERT_EQ(archive->languageCount(), set->model.size());
    // An ID used by several languages counts once, and no ID may be counted again for a second
    // part.
    EXPECT_EQ(archive->messageCount(), static_cast<std::size_t>(set->ids.count()));
    for (std::size_t c = 0; c < set->model.size(); ++c) {
        // No entry is skipped here, so the archive itself has to find the right part for each
        // lookup.
        expectEntries(*archive, *set->model[c], c, [](std::string_view) { return true; });
        EXPECT_EQ(archive->language(c).entryCount,
                  static_cast<std::size_t>(set->model[c]->entryCount()));
    }
}

} // namespace
} // namespace mkt
