// Running dumptranslations and round trips through mktranslations.
#pragma once

#include "loader/TranslationArchive.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace mkt::test {

// Runs the dump program and holds an archive's bytes against two yardsticks. expectLayoutMatches
// adds up the sizes of the texts the loader returned and compares the sums with the size fields
// read raw from the bytes. expectRoundTrip dumps each language and map through runDump, compiles
// the dumps again and compares the result with the input. Both report through GoogleTest, so a
// failed ASSERT leaves only the helper and the calling test runs on.
inline RunResult runDump(const std::vector<std::string>& args) {
    std::vector<std::string> argv{MKT_DUMP_EXECUTABLE};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(MKT_DUMP_EXECUTABLE, argv);
}

// An absent text takes 2 bytes, an empty one 3 and "Open" 7, so absent and empty texts stay
// distinct in the sums.
inline std::size_t recordSize(loader::Text text) {
    return text ? text->size() + 3 : 2;
}

// High byte first: 0x01 0x8D gives 397. The casts keep bytes from 0x80 up from turning negative.
// Nothing checks the range, so offset + 1 must lie inside bytes.
inline std::size_t u16At(const std::string& bytes, std::size_t offset) {
    return std::size_t{static_cast<unsigned char>(bytes[offset])} << 8 |
           static_cast<unsigned char>(bytes[offset + 1]);
}

// Recomputes every size field and the file length from what the loader read,
// independently of the loader's own checks.
inline void expectLayoutMatches(const std::string& bytes, const loader::TranslationArchive& a) {
    std::size_t names = 0;
    for (std::size_t i = 0; i < a.languageCount(); ++i)
        names += recordSize(a.language(i).code) + recordSize(a.language(i).displayName);
    std::size_t mapNames = 0;
    for (std::size_t i = 0; i < a.codepageCount(); ++i)
        mapNames += recordSize(a.codepage(i).name());
    // Starts at 2, so the field at byte 21 must read 2 even without messages.
    std::size_t messages = 2;
    for (std::size_t i = 0; i < a.messageCount(); ++i)
        messages += recordSize(a.messageId(i));
    EXPECT_EQ(u16At(bytes, 13), a.languageCount());
    EXPECT_EQ(u16At(bytes, 15), a.codepageCount());
    EXPECT_EQ(u16At(bytes, 17), names);
    EXPECT_EQ(u16At(bytes, 19), mapNames);
    EXPECT_EQ(u16At(bytes, 21), messages);
    // 23 fixed bytes, a 2-byte block size per language and 1024 bytes per map, that is 256 values
    // of 4 bytes.
    std::size_t total =
        23 + 2 * a.languageCount() + names + mapNames + messages + 1024 * a.codepageCount();
    for (std::size_t i = 0; i < a.languageCount(); ++i) {
        // With the charset "ISO-8859-1" and no entries a block has 13 + 2 = 15 bytes.
        std::size_t block = recordSize(a.language(i).charset) + 2;
        for (std::size_t e = 0; e < a.language(i).entryCount; ++e)
            block += 2 + recordSize(a.entry(i, e).translation) + recordSize(a.entry(i, e).context);
        EXPECT_EQ(u16At(bytes, 23 + 2 * i), block) << "language " << i;
        total += block;
    }
    EXPECT_EQ(bytes.size(), total);
}

// If one string is the start of the other, the reported byte is the shorter one's size.
inline std::string firstDifference(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
           ", first difference at byte " + std::to_string(i);
}

// Dumps every language with --po-index and every map with --codepage-index
// into a fresh folder, each under its own subfolder so that equal codes and
// names can stand side by side, compiles the dumps in their order and
// expects the very same bytes.
inline void expectRoundTrip(const std::string& original) {
    TempDir dir;
    const std::filesystem::path archivePath = dir / "original.dat";
    writeFile(archivePath, original);
    loader::LoadError error;
    auto archive = loader::TranslationArchive::fromBytes(original, error);
    ASSERT_TRUE(archive) << error.message();

    std::vector<std::string> args;
    for (std::size_t i = 0; i < archive->languageCount(); ++i) {
        RunResult dump = runDump({"--po-index", std::to_string(i), archivePath.string()});
        ASSERT_EQ(dump.exitCode, 0) << dump.err;
        EXPECT_EQ(dump.err, "");
        std::size_t start = 0;
        while (start < dump.out.size()) {
            std::size_t end = dump.out.find('\n', start);
            // Must stop here: npos + 1 wraps to 0 and the loop would start over for good.
            ASSERT_NE(end, std::string::npos) << "the PO text ends without a line feed";
            EXPECT_LE(end - start, 79u) << "language " << i << ", line at " << start;
            start = end + 1;
        }
        std::string sub = "l" + std::to_string(i);
        std::filesystem::create_directory(dir / sub);
        std::string name = sub + "/" + std::string(*archive->language(i).code) + ".po";
        writeFile(dir / name, dump.out);
        args.push_back(name);
    }
    for (std::size_t i = 0; i < archive->codepageCount(); ++i) {
        RunResult dump = runDump({"--codepage-index", std::to_string(i), archivePath.string()});
        ASSERT_EQ(dump.exitCode, 0) << dump.err;
        std::string sub = "m" + std::to_string(i);
        std::filesystem::create_directory(dir / sub);
        // A map with an empty name becomes "m2/.cp" at index 2.
        std::string name = sub + "/" + std::string(*archive->codepage(i).name()) + ".cp";
        writeFile(dir / name, dump.out);
        args.push_back(name);
    }
    RunResult run = runCompiler(dir.path(), args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::string again = readFile(dir / "translations.dat");
    // Compared as a bool so that a failure prints the first differing byte and not two whole
    // archives.
    EXPECT_TRUE(again == original) << firstDifference(again, original);
}

} // namespace mkt::test
