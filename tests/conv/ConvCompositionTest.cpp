// convtranslations on decomposed text and on Vietnamese: translations are
// composed (NFC) before they are mapped, and a letter that windows-1258
// holds only as base letter and tone mark is written so, as glibc's iconv
// writes it.
#include "tests/conv/ConvRun.h"
#include "tests/support/TestSupport.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <sstream>

namespace mkt {
namespace {

using test::readFile;
using test::runProgram;
using test::TempDir;
using test::writeFile;

const std::string kHeader = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

std::string headerFor(const std::string& charset) {
    return "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=" + charset + "\\n\"\n\n";
}

TEST(ConvComposition, DecomposedTranslationsConvertComposed) {
    struct Case {
        const char* language;
        const char* translation; // UTF-8, decomposed
        const char* chosen;
        const char* bytes; // the translation in the chosen map
        const char* note;
    } cases[] = {
        // mousepad's Polish: e + COMBINING OGONEK; xfce4-terminal's
        // Bulgarian: и + COMBINING BREVE.
        {"pl",
         "Zapisz zmiany w pliku? Zmiany zostan\xc4\x85 utracone, "
         "wi\x65\xcc\xa8\x63\x65j nic",
         "iso-8859-2", "Zapisz zmiany w pliku? Zmiany zostan\xb1 utracone, wi\xea\x63\x65j nic",
         "1 combining mark joined to the letters before them, in 1 line"},
        {"bg", "\xd0\x9d\xd0\xbe\xd0\xb2\xd0\xb8\xcc\x86 \xd1\x82\xd0\xb0\xd0\xb1 \xd0\xb8\xcc\x86",
         "windows-1251", "\xcd\xee\xe2\xe9 \xf2\xe0\xe1 \xe9",
         "2 combining marks joined to the letters before them, in 1 line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        TempDir dir;
        // The untranslated entry's message ID holds a decomposed letter too:
        // message IDs stay as they are.
        std::string rest = "msgid \"Save\"\nmsgstr \"" + std::string(c.translation) +
                           "\"\n\nmsgid \"e\xcc\xa8\"\nmsgstr \"\"\n";
        writeFile(dir / (std::string(c.language) + ".po"), kHeader + rest);
        test::RunResult run = test::runConv(
            dir.path(), {"--to", "auto", std::string(c.language) + ".po", "-o", "out.po"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(readFile(dir / "out.po"), headerFor(c.chosen) + "msgid \"Save\"\nmsgstr \"" +
                                                c.bytes +
                                                "\"\n\nmsgid \"e\xcc\xa8\"\nmsgstr \"\"\n");
        std::string file = std::string(c.language) + ".po";
        EXPECT_EQ(run.err, file + ": note: translations brought to NFC: " + c.note +
                               " [composed]\n" + file + ": note: --to auto chose " + c.chosen +
                               " [auto-chosen]\n" + file + ": note: converted to " + c.chosen +
                               " into out.po [converted]\n");
    }
}

// Every letter beyond ASCII that iconv writes into CP1258, precomposed.
std::string vietnameseLetters() {
    std::string text;
    auto add = [&](std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t c = first; c <= last; ++c)
            // Not in windows-1258 in any form: Ð Þ ð þ; × and ÷ are no letters.
            if (c != 0xD0 && c != 0xDE && c != 0xF0 && c != 0xFE && c != 0xD7 && c != 0xF7)
                text::appendUtf8(text, c);
    };
    add(0xC0, 0xFF);
    add(0x1EA0, 0x1EF9);
    for (std::uint32_t c : {0x102u, 0x103u, 0x110u, 0x111u, 0x128u, 0x129u, 0x168u, 0x169u, 0x1A0u,
                            0x1A1u, 0x1AFu, 0x1B0u})
        text::appendUtf8(text, c);
    return text;
}

std::string iconvCp1258(const TempDir& dir, const std::string& text) {
    writeFile(dir / "iconv.txt", text);
    test::RunResult run = runProgram("/usr/bin/iconv", {"/usr/bin/iconv", "-f", "UTF-8", "-t",
                                                        "CP1258", (dir / "iconv.txt").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
}

TEST(ConvComposition, VietnameseLettersConvertAsIconvWritesThem) {
    if (!std::filesystem::exists("/usr/bin/iconv"))
        GTEST_SKIP() << "no iconv";
    TempDir dir;
    std::string letters = vietnameseLetters();
    writeFile(dir / "vi.po", kHeader + "msgid \"a\"\nmsgstr \"" + letters + "\"\n");
    test::RunResult run =
        test::runConv(dir.path(), {"--quiet", "--to", "windows-1258", "vi.po", "-o", "out.po"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readFile(dir / "out.po"), headerFor("windows-1258") + "msgid \"a\"\nmsgstr \"" +
                                            iconvCp1258(dir, letters) + "\"\n");
    // Without --quiet the note counts them.
    run = test::runConv(dir.path(), {"--to", "windows-1258", "vi.po", "-o", "out.po"});
    EXPECT_NE(run.err.find("vi.po: note: 104 letters (104 distinct) written as base letter and "
                           "combining marks, as windows-1258 holds them [decomposed]\n"),
              std::string::npos)
        << run.err;
    // --to auto finds windows-1258 for them.
    run = test::runConv(dir.path(), {"--to", "auto", "vi.po", "-o", "out.po"});
    EXPECT_NE(run.err.find("--to auto chose windows-1258"), std::string::npos) << run.err;
}

// Every translation line of the corpus's Vietnamese catalogs, as iconv
// writes it (comments, which convtranslations leaves as they are, aside).
TEST(ConvComposition, CorpusVietnameseConvertsAsIconvDoes) {
    MKT_REQUIRE_CORPUS(corpus);
    if (!std::filesystem::exists("/usr/bin/iconv"))
        GTEST_SKIP() << "no iconv";
    int compared = 0;
    for (const auto& project : std::filesystem::directory_iterator(corpus / "po")) {
        std::filesystem::path path = project.path() / "vi.po";
        if (!std::filesystem::exists(path))
            continue;
        SCOPED_TRACE(path.string());
        TempDir dir;
        test::RunResult run = test::runConv(
            dir.path(), {"--quiet", "--to", "windows-1258", path.string(), "-o", "out.po"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::istringstream source(readFile(path)), converted(readFile(dir / "out.po"));
        std::string before, after, sourceLines, convertedLines;
        while (std::getline(source, before)) {
            ASSERT_TRUE(std::getline(converted, after));
            if (before.starts_with("#") || before.find("charset=") != std::string::npos)
                continue;
            sourceLines += before + "\n";
            convertedLines += after + "\n";
        }
        ASSERT_EQ(convertedLines, iconvCp1258(dir, sourceLines));
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

} // namespace
} // namespace mkt
