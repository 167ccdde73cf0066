// The archives, messages and exit statuses of the bundled examples and of the
// real-world sets, pinned by size and digest: a change to how the compiler
// reads, stores or writes must leave every byte of them as it was.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace mkt {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// 64-bit FNV-1a.
std::uint64_t digest(const std::string& bytes) {
    // For no bytes the loop does not run and this start value is returned, so it is the digest
    // pinned wherever messagesSize is 0.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : bytes) {
        // Without the cast, a byte above 0x7F would be sign-extended where char is signed, and
        // would change the upper bits of the hash too.
        hash ^= static_cast<unsigned char>(c);
        // The product wraps modulo 2^64, which is well defined for an unsigned type.
        hash *= 0x100000001b3ull;
    }
    return hash;
}

struct Pinned {
    const char* name;
    int exitCode;
    long archiveSize; // -1: no archive
    // Not compared when archiveSize is negative, so the 0 given there is only a filler.
    std::uint64_t archiveDigest;
    std::size_t messagesSize; // with the corpus folder written as "CORPUS/"
    std::uint64_t messagesDigest;
};

// The size is checked beside the digest, so a mismatch also shows whether the length changed.
void expectPinned(const Pinned& pinned, const std::vector<std::string>& args,
                  const std::string& folder) {
    TempDir dir;
    test::RunResult result = test::runCompiler(dir.path(), args);
    EXPECT_EQ(result.exitCode, pinned.exitCode);
    EXPECT_EQ(result.out, "");
    std::string messages = result.err;
    // Messages can hold the full paths passed as arguments, which differ between machines. The
    // folder is replaced before measuring, so the pinned size and digest hold wherever the files
    // lie.
    const std::string prefix = folder + "/";
    for (std::size_t at = 0; (at = messages.find(prefix, at)) != std::string::npos;)
        messages.replace(at, prefix.size(), "CORPUS/");
    EXPECT_EQ(messages.size(), pinned.messagesSize) << messages;
    EXPECT_EQ(digest(messages), pinned.messagesDigest) << messages;
    fs::path archive = dir / "translations.dat";
    if (pinned.archiveSize < 0) {
        EXPECT_FALSE(fs::exists(archive));
        return;
    }
    // A fatal failure leaves only this function, so the loop over the corpus sets still goes on to
    // the next set.
    ASSERT_TRUE(fs::exists(archive));
    std::string bytes = test::readFile(archive);
    EXPECT_EQ(static_cast<long>(bytes.size()), pinned.archiveSize);
    EXPECT_EQ(digest(bytes), pinned.archiveDigest);
}

TEST(PinnedOutputs, BundledExamples) {
    const fs::path examples = fs::path(MKT_SOURCE_DIR) / "examples";
    std::vector<std::string> args;
    for (const char* name : {"de.po", "fr.po", "pl.po", "iso-8859-2.cp"})
        args.push_back((examples / name).string());
    // Here a clean run is pinned: status 0 and no messages at all.
    expectPinned({"examples", 0, 1713, 0xd5a1eb575e2adb39ull, 0, 0xcbf29ce484222325ull}, args,
                 examples.string());
}

TEST(PinnedOutputs, CorpusSets) {
    MKT_REQUIRE_CORPUS(corpus);
    // "vim-20" pins a failing run: status 255, a 78-byte message and no archive.
    const Pinned sets[] = {
        {"bash-11", 0, 552393, 0x8854129e34b80be9ull, 25864, 0x53c015820e114d50ull},
        {"dash-to-dock-20", 0, 153023, 0xc2707ddf95fcb2b3ull, 0, 0xcbf29ce484222325ull},
        {"meld-31", 0, 826297, 0x3e1f51aa7b850b14ull, 106, 0xefdad23c974c0246ull},
        {"meld-help-5", 0, 193265, 0x60b03ff175e916f1ull, 111, 0x35f6252c1b266603ull},
        {"neverball-30", 0, 543672, 0x4231a137e0010683ull, 0, 0xcbf29ce484222325ull},
        {"sed-40", 0, 286427, 0x5eb229efd04cafe1ull, 0, 0xcbf29ce484222325ull},
        {"vim-20", 255, -1, 0, 78, 0x53ae2ba49d5a974full},
        {"wmaker-2004-8bit-25", 0, 399624, 0xd8531018519e3620ull, 0, 0xcbf29ce484222325ull},
        {"xdg-user-dirs-74", 0, 41578, 0x4573b7ea6f07e799ull, 0, 0xcbf29ce484222325ull},
    };
    for (const Pinned& pinned : sets) {
        SCOPED_TRACE(pinned.name);
        fs::path list = corpus / "sets" / (std::string(pinned.name) + ".txt");
        if (!fs::exists(list)) {
            // Not fatal, so one absent list fails the test but the remaining sets are still
            // checked.
            ADD_FAILURE() << "set list missing: " << list;
            continue;
        }
        std::ifstream in(list);
        std::vector<std::string> args;
        // Each line that is not empty names a file relative to the corpus folder. The arguments
        // keep the order of the list.
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                args.push_back((corpus / line).string());
        expectPinned(pinned, args, corpus.string());
    }
}

} // namespace
} // namespace mkt
