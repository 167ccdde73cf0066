// checktranslations on the files that convtranslations --plurals prepares:
// the blocks it measures are those of the compiler's archive, the
// convention's entries count towards no language's completeness, and a
// plural entry with every form is not collapsed.
#include "check/CheckRun.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace mkt {
namespace {

using test::TempDir;
using test::writeFile;

// Prepares two catalogs with the converter, then lets the checker predict the archive and the
// compiler build it, and compares the prediction with the bytes written. u16At reads the archive's
// 16-bit numbers high byte first, so 0x01 0x2C is 300; the unsigned casts keep bytes from 0x80 up
// from turning negative. Both tools must get the catalogs in the same order, because the language
// blocks are compared by position.
std::size_t u16At(const std::string& bytes, std::size_t offset) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[offset])) << 8 |
           static_cast<unsigned char>(bytes[offset + 1]);
}

TEST(CheckPlurals, BlocksAndCompletenessOfAPreparedSetMatchTheArchive) {
    TempDir dir;
    // Ends inside the header's msgstr, so pl and de can continue it with their Plural-Forms line.
    // fr closes it with a blank line and declares no plurals.
    const std::string head =
        "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ISO-8859-2\\n\"\n";
    writeFile(dir / "src-pl.po",
              head + "\"Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && "
                     "(n%100<10 || n%100>=20) ? 1 : 2);\\n\"\n\n"
                     "msgid \"Open\"\nmsgstr \"Otw\xf3rz\"\n\nmsgctxt \"disk\"\nmsgid \"%d file\"\n"
                     "msgid_plural \"%d files\"\nmsgstr[0] \"%d plik\"\nmsgstr[1] \"%d pliki\"\n"
                     "msgstr[2] \"%d plik\xf3w\"\n");
    // The literal is split after \xd6 because a hex escape takes every hex digit that follows, and
    // the "ff" would become part of it.
    writeFile(dir / "src-de.po", head + "\"Plural-Forms: nplurals=2; plural=n != 1;\\n\"\n\n"
                                        "msgid \"Open\"\nmsgstr \"\xd6"
                                        "ffnen\"\n\nmsgctxt \"disk\"\n"
                                        "msgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                                        "msgstr[0] \"%d Datei\"\nmsgstr[1] \"%d Dateien\"\n");
    writeFile(dir / "fr.po", head + "\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n");
    // Only pl and de have plural entries to prepare; fr goes to both tools as written. The outputs
    // are named after the language code alone, and the src- files are not passed on.
    for (const char* code : {"pl", "de"}) {
        std::string source = (dir / ("src-" + std::string(code) + ".po")).string();
        std::string output = (dir / (std::string(code) + ".po")).string();
        test::RunResult run =
            test::runProgram(MKT_CONV_EXECUTABLE,
                             {MKT_CONV_EXECUTABLE, "--quiet", "--plurals", source, "-o", output});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    const std::string map = MKT_SOURCE_DIR "/codepage/maps/iso-8859-2.cp";
    std::vector<std::string> args = {(dir / "pl.po").string(), (dir / "de.po").string(),
                                     (dir / "fr.po").string(), map};
    check::CheckReport report = check::checkArguments(args);
    test::RunResult compile = test::runCompiler(dir.path(), {"pl.po", "de.po", "fr.po", map});
    ASSERT_EQ(compile.exitCode, 0) << compile.err;
    std::string archive = test::readFile(dir / "translations.dat");

    // The figures below are compared only once the checker has accepted the set.
    ASSERT_TRUE(report.archive.accepted);
    EXPECT_EQ(report.archive.size, archive.size());
    EXPECT_EQ(report.archive.languageNames, u16At(archive, 17));
    EXPECT_EQ(report.archive.codepageNames, u16At(archive, 19));
    EXPECT_EQ(report.archive.messageIds, u16At(archive, 21));
    // "Open", "%d files", and the singular and "Plural-Forms" for the convention.
    EXPECT_EQ(report.archive.messageCount, 4u);
    // Completeness counts "Open" and "%d files" only. fr translates one of these two, hence 50;
    // counting the convention's two entries as well would make it one of four, 25.
    const double complete[] = {100.0, 100.0, 50.0};
    for (std::size_t i = 0; i < 3; ++i) {
        const check::InputReport& input = report.inputs[i];
        // The block sizes lie two bytes apart from offset 23: pl at 23, de at 25, fr at 27.
        EXPECT_EQ(input.block, u16At(archive, 23 + 2 * i)) << input.language;
        EXPECT_DOUBLE_EQ(input.completeness, complete[i]) << input.language;
        EXPECT_EQ(input.counts.plurals, 0u) << input.language;
        for (const check::Diagnostic& diagnostic : input.diagnostics.items())
            EXPECT_NE(diagnostic.code, check::Code::PluralCollapsed) << diagnostic.message;
    }
}

} // namespace
} // namespace mkt
