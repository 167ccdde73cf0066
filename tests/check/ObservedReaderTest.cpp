// The observed instance of the readers must read exactly as the compiler's:
// same catalog, same IDs, same messages, same map.
#include "check/CodepageCheck.h"
#include "check/PoCheck.h"
#include "codepage/CodepageReader.h"
#include "po/PoReader.h"
#include "tests/catalog/CatalogDump.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace mkt {
namespace {

namespace fs = std::filesystem;

// The PO and codepage files to read: the examples, the fuzz seeds and, when
// present, the corpus.
std::vector<fs::path> inputFiles() {
    std::vector<fs::path> folders = {fs::path(MKT_SOURCE_DIR) / "examples",
                                     fs::path(MKT_SOURCE_DIR) / "fuzz/corpus"};
    if (auto corpus = test::corpusDir())
        folders.push_back(*corpus);
    std::vector<fs::path> files;
    for (const fs::path& folder : folders)
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    return files;
}

TEST(ObservedReader, ReadsAPoFileExactlyAsTheCompilerDoes) {
    // The files are not sorted by kind, so codepage files, seeds and other text go through the PO
    // reader too. The assertion further down still demands a catalog from both reads of each file.
    for (const fs::path& path : inputFiles()) {
        MsgIdSet plainIds;
        std::ostringstream plainMessages;
        auto plain = readPoCatalog(path.string(), plainIds, plainMessages);

        // The second read gets its own ID set and message stream. Sharing the first pair would mix
        // the two results and leave nothing to compare.
        MsgIdSet observedIds;
        std::ostringstream observedMessages;
        check::DiagnosticList diagnostics(path.string());
        check::PoCheckOptions options;
        check::PoFileCheck observer(diagnostics, options);
        auto observed = readPoCatalog(path.string(), observedIds, observedMessages, &observer);
        // The check is closed with the observed catalog while that catalog is still alive, and
        // before its counts are read below.
        observer.finish(observed.get());

        // An assertion, because the lines after it dereference both pointers. A failure ends the
        // whole test, not just this file.
        ASSERT_TRUE(plain && observed) << path;
        EXPECT_EQ(test::dumpCatalog(*observed), test::dumpCatalog(*plain)) << path;
        EXPECT_EQ(test::dumpIds(observedIds), test::dumpIds(plainIds)) << path;
        EXPECT_EQ(observedMessages.str(), plainMessages.str()) << path;
        EXPECT_EQ(observer.counts().kept, static_cast<std::size_t>(plain->entryCount())) << path;
    }
}

TEST(ObservedReader, ReadsACodepageFileExactlyAsTheCompilerDoes) {
    for (const fs::path& path : inputFiles()) {
        std::ostringstream plainMessages;
        auto plain = readCodepageFile(path.string(), plainMessages);
        std::ostringstream observedMessages;
        check::DiagnosticList diagnostics(path.string());
        check::CodepageFileCheck observer(diagnostics);
        auto observed = readCodepageFile(path.string(), observedMessages, &observer);
        EXPECT_EQ(observedMessages.str(), plainMessages.str()) << path;
        // Many inputs are no codepage files, so two null maps are a valid result. The messages are
        // compared first, which covers those failed reads as well. Past this line, testing one
        // pointer is enough for both.
        ASSERT_EQ(observed != nullptr, plain != nullptr) << path;
        if (!plain)
            continue;
        // The counter is wider than a byte. A std::uint8_t would wrap from 255 to 0 and the loop
        // would not end.
        for (std::uint32_t c = 0; c < 256; ++c)
            EXPECT_EQ(observed->lookup(static_cast<std::uint8_t>(c)),
                      plain->lookup(static_cast<std::uint8_t>(c)))
                << path << " byte " << c;
    }
}

} // namespace
} // namespace mkt
