// Whole runs of the built splittranslations in a temporary folder, beside
// the built mktranslations: a set that fits gives the compiler's archive and
// messages; each part of a split is byte for byte what the compiler writes
// from PO files that hold only that part's message IDs.
#include "loader/TranslationArchive.h"
#include "split/SplitPlan.h"
#include "tests/split/SplitTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

namespace mkt {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::RunResult;
using test::TempDir;
using test::writeFile;

// Runs the built splitter with dir as its working directory, so the bare file names in args
// resolve there and come back unchanged in its messages. The executable's path goes in front of
// args because argv[0] is the program itself.
RunResult runSplit(const fs::path& dir, const std::vector<std::string>& args) {
    std::vector<std::string> argv{MKT_SPLIT_EXECUTABLE};
    argv.insert(argv.end(), args.begin(), args.end());
    test::RunOptions options;
    options.workingDirectory = dir;
    return test::runProgram(MKT_SPLIT_EXECUTABLE, argv, options);
}

// One PO entry as a file holds it.
struct PoEntry {
    // The strings are pasted between quotes as they stand, so a quote or backslash in them must
    // already be written as PO escapes: "Ja \\q" here reaches the file as Ja \q.
    std::string msgid;
    std::string msgctxt; // empty: none
    std::string msgstr;
    bool fuzzy = false;
};

// Builds a whole PO file: the header entry with the empty msgid, which names the charset, then the
// entries in the order given. With no entries the header remains, so the file still stands for a
// language.
std::string poText(const std::string& charset, const std::vector<PoEntry>& entries) {
    std::string po =
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=" + charset + "\\n\"\n\n";
    for (const PoEntry& e : entries) {
        if (e.fuzzy)
            po += "#, fuzzy\n";
        // The msgctxt line is left out for an empty context, since in a PO file an empty context
        // is not the same as none.
        if (!e.msgctxt.empty())
            po += "msgctxt \"" + e.msgctxt + "\"\n";
        po += "msgid \"" + e.msgid + "\"\nmsgstr \"" + e.msgstr + "\"\n\n";
    }
    return po;
}

// A language of count long message IDs with what the compiler drops among
// them: a context entry that repeats its ID's translation, a duplicate, a
// fuzzy entry and an untranslated one.
std::vector<PoEntry> bigLanguage(const std::string& tag, int count) {
    // The ID depends on the index alone, not on tag, so two languages built here share their IDs.
    // With count 150 the distinct plain IDs come to 10*591 + 90*592 + 50*593 = 88840 bytes, which
    // is what pushes the set past one part.
    std::vector<PoEntry> entries;
    for (int i = 0; i < count; ++i) {
        // The number has no leading zeros, so the IDs sort as text and not by index: the one
        // ending in 10 comes before the one ending in 2. Ranges of IDs therefore do not follow the
        // order of the entries.
        std::string id = std::string(590, 'm') + std::to_string(i);
        std::string text = tag + std::to_string(i);
        entries.push_back({id, "", text});
        // The divisors are distinct primes, so the special cases mostly fall on different IDs. At
        // index 0 they all apply, and that ID yields six entries.
        if (i % 7 == 0)
            entries.push_back({id, "menu", text + " (menu)"});
        if (i % 11 == 0)
            entries.push_back({id, "same", text}); // redundant
        if (i % 13 == 0)
            entries.push_back({id, "", tag + " again"}); // duplicate
        // The suffix gives the fuzzy entry an ID of its own. With the plain ID it would be a
        // duplicate as well, and the test could not tell which of the two reasons dropped it.
        if (i % 17 == 0)
            entries.push_back({id + "f", "", "fuzzy", true});
        if (i % 19 == 0)
            entries.push_back({id + "u", "", ""});
    }
    return entries;
}

// The entries of the part whose range of IDs holds their msgid: firsts are
// the parts' first message IDs, in part order.
std::vector<PoEntry> partOf(const std::vector<PoEntry>& entries, std::size_t part,
                            const std::vector<std::string>& firsts) {
    // Keeps the entries in file order, so that a duplicate still follows the entry it repeats when
    // the compiler reads the reduced file.
    std::vector<PoEntry> kept;
    for (const PoEntry& e : entries) {
        // Finds the first part that starts after the msgid; the part before that one holds it.
        // With firsts {"a", "m"}, "c" gives position 1 and so part 0, while "m" gives position 2
        // and so part 1. An ID below the first start belongs to no part. firsts must be sorted.
        auto after = std::upper_bound(firsts.begin(), firsts.end(), e.msgid);
        if (after != firsts.begin() && static_cast<std::size_t>(after - firsts.begin()) - 1 == part)
            kept.push_back(e);
    }
    return kept;
}

TEST(SplitCommand, SetThatFitsIsTheCompilersArchiveWithItsMessages) {
    TempDir dir;
    // An unsupported escape warns; a missing file and a .txt are passed over.
    writeFile(dir / "de.po", poText("ISO-8859-2", {{"Yes", "", "Ja \\q"}, {"No", "", "Nein"}}));
    writeFile(dir / "fr.po", poText("ISO-8859-1", {{"Yes", "", "Oui"}}));
    fs::copy_file(fs::path(MKT_SOURCE_DIR) / "codepage/maps/iso-8859-2.cp", dir / "iso-8859-2.cp");
    const std::vector<std::string> args{"de.po", "fr.po", "notes.txt", "missing.po",
                                        "iso-8859-2.cp"};
    RunResult compiled = test::runCompiler(dir.path(), args);
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
    const std::string archive = readFile(dir / "translations.dat");
    // Removed so that the later read can find only an archive the splitter wrote.
    fs::remove(dir / "translations.dat");
    // Guards the comparison of messages below: if the compiler said nothing, two empty strings
    // would match and prove little.
    ASSERT_NE(compiled.err, "");

    RunResult split = runSplit(dir.path(), args);
    EXPECT_EQ(split.exitCode, 0);
    EXPECT_EQ(split.out, "");
    EXPECT_EQ(split.err, compiled.err);
    EXPECT_EQ(readFile(dir / "translations.dat"), archive);

    std::vector<std::string> elsewhere{"--output", "sub/x.dat"};
    elsewhere.insert(elsewhere.end(), args.begin(), args.end());
    // The folder has to exist before the run; an output path in a missing folder is refused, as
    // the UnwritableOutput row shows.
    fs::create_directory(dir / "sub");
    EXPECT_EQ(runSplit(dir.path(), elsewhere).exitCode, 0);
    EXPECT_EQ(readFile(dir / "sub/x.dat"), archive);

    // With --parts the count goes to standard output, while the warnings still go to standard
    // error just as in a full run.
    std::vector<std::string> count{"--parts"};
    count.insert(count.end(), args.begin(), args.end());
    RunResult parts = runSplit(dir.path(), count);
    EXPECT_EQ(parts.exitCode, 0);
    EXPECT_EQ(parts.out, "1\n");
    EXPECT_EQ(parts.err, compiled.err);
}

TEST(SplitCommand, EachPartIsWhatTheCompilerWritesFromThePartsEntries) {
    TempDir dir;
    const std::vector<PoEntry> de = bigLanguage("de", 150);
    // Shares its 90 IDs with the first 90 of the German file, so the same range boundaries must
    // cut both languages.
    const std::vector<PoEntry> pl = bigLanguage("pl", 90);
    // A language with no entry in some part is in that part all the same.
    const std::vector<PoEntry> cy{{std::string(590, 'm') + "3", "", "cy"}};
    writeFile(dir / "de.po", poText("ISO-8859-1", de));
    writeFile(dir / "pl.po", poText("ISO-8859-2", pl));
    writeFile(dir / "cy.po", poText("ISO-8859-1", cy));
    fs::copy_file(fs::path(MKT_SOURCE_DIR) / "codepage/maps/iso-8859-2.cp", dir / "iso-8859-2.cp");
    const std::vector<std::string> args{"de.po", "pl.po", "cy.po", "iso-8859-2.cp"};

    RunResult count = runSplit(dir.path(), [&] {
        std::vector<std::string> a{"--parts"};
        a.insert(a.end(), args.begin(), args.end());
        return a;
    }());
    ASSERT_EQ(count.exitCode, 0) << count.err;
    EXPECT_EQ(count.err, "");
    ASSERT_EQ(count.out, "2\n");
    const std::uint32_t parts = 2;
    // Counting the parts must not write the archive.
    EXPECT_FALSE(fs::exists(dir / "translations.dat"));

    RunResult run = runSplit(dir.path(), args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // Held in a named string for the rest of the test, because cut holds views and views own no
    // bytes.
    const std::string joined = readFile(dir / "translations.dat");
    const std::vector<std::string_view> cut = test::cutParts(joined);
    ASSERT_EQ(cut.size(), parts);

    // Each part's range starts at its first message ID.
    std::vector<std::string> firsts;
    for (std::string_view part : cut) {
        loader::LoadError error;
        // Each part must load as an archive by itself. Its message 0 is taken as the start of its
        // range and copied into firsts, which outlives the archive of this round.
        auto archive = loader::TranslationArchive::fromView(part, error);
        ASSERT_TRUE(archive && archive->messageCount() > 0) << error.message();
        firsts.emplace_back(archive->messageId(0));
    }
    EXPECT_TRUE(std::is_sorted(firsts.begin(), firsts.end()));
    for (std::uint32_t p = 0; p < parts; ++p) {
        // A fresh folder for each part lets the compiler run with the very same arguments and file
        // names, so the entries are the only difference between the inputs.
        TempDir partDir;
        writeFile(partDir / "de.po", poText("ISO-8859-1", partOf(de, p, firsts)));
        writeFile(partDir / "pl.po", poText("ISO-8859-2", partOf(pl, p, firsts)));
        writeFile(partDir / "cy.po", poText("ISO-8859-1", partOf(cy, p, firsts)));
        fs::copy_file(dir / "iso-8859-2.cp", partDir / "iso-8859-2.cp");
        RunResult compiled = test::runCompiler(partDir.path(), args);
        ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
        // Compared inside EXPECT_TRUE, so a failure reports the part number and not the bytes of
        // two archives.
        EXPECT_TRUE(readFile(partDir / "translations.dat") == cut[p]) << "part " << p;
    }
}

// 70,000 distinct message IDs in two languages, more than one archive can
// count: the joined file reads back through the loader as one archive,
// every entry found by its message ID.
TEST(SplitCommand, SeventyThousandIdsReadBackAsOneArchive) {
    TempDir dir;
    std::vector<PoEntry> de;
    std::vector<PoEntry> fr;
    for (int i = 0; i < 70000; ++i) {
        std::string id = "id" + std::to_string(i);
        de.push_back({id, "", "d" + std::to_string(i)});
        // French takes every third ID, 23334 in all, and gives the odd ones a context: id3 is
        // under "menu", id6 has none. All of them are German IDs too, so the count of distinct
        // messages stays 70000.
        if (i % 3 == 0)
            fr.push_back({id, i % 2 ? "menu" : "", "f" + std::to_string(i)});
    }
    writeFile(dir / "de.po", poText("ISO-8859-1", de));
    writeFile(dir / "fr.po", poText("ISO-8859-1", fr));
    RunResult run = runSplit(dir.path(), {"de.po", "fr.po"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    loader::LoadError error;
    auto archive = loader::TranslationArchive::open((dir / "translations.dat").string(), error);
    ASSERT_TRUE(archive) << error.message();
    EXPECT_GT(archive->partCount(), 1u);
    ASSERT_EQ(archive->messageCount(), 70000u);
    ASSERT_EQ(archive->languageCount(), 2u);
    EXPECT_EQ(archive->language(0).entryCount, de.size());
    EXPECT_EQ(archive->language(1).entryCount, fr.size());
    for (std::size_t l = 0; l < 2; ++l) {
        for (const PoEntry& entry : l == 0 ? de : fr) {
            loader::Text found = archive->lookup(l, entry.msgid, entry.msgctxt);
            // Stops at the first wrong answer out of 93334 lookups.
            ASSERT_TRUE(found && *found == entry.msgstr) << entry.msgid;
        }
    }
    // id1 exists in the archive through German, but 1 is not a multiple of 3, so French must give
    // no answer for it.
    EXPECT_FALSE(archive->lookup(1, "id1"));
}

// A run that is refused leaves the file it would have replaced as it was.
struct Refusal {
    const char* name;
    std::vector<std::string> args;
    // In the rows below, 1 stands for a run that failed on its files or output and 2 for a command
    // line that was not accepted.
    int exitCode;
    std::string err;
    bool compilerSaysTheSame; // the compiler's run on the same files, status aside
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Refusal;
// without it a failing row would be shown as raw bytes.
void PrintTo(const Refusal& c, std::ostream* out) {
    *out << c.name;
}

class SplitRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(SplitRefusals, SayWhyAndKeepTheOldFile) {
    TempDir dir;
    writeFile(dir / "de.po", poText("ISO-8859-1", {{"Yes", "", "Ja"}}));
    writeFile(dir / "ru.po", poText("KOI8-R", {{"Yes", "", "Da"}}));
    writeFile(dir / "fi.po", test::makePo("fi", "big", 1, 1000, 70));
    // A folder with a .po name passes as an input by its name and then fails when it is read.
    fs::create_directory(dir / "folder.po");
    writeFile(dir / "translations.dat", "old");
    const Refusal& c = GetParam();
    RunResult run = runSplit(dir.path(), c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(readFile(dir / "translations.dat"), "old");
    // The full listing shows that a refused run leaves no temporary or partial file behind.
    EXPECT_EQ(test::entriesOf(dir.path()), (std::vector<std::string>{"de.po", "fi.po", "folder.po",
                                                                     "ru.po", "translations.dat"}));
    // The compiler runs last, so nothing it writes can disturb the checks on the folder above.
    if (c.compilerSaysTheSame) {
        std::vector<std::string> files;
        // Drops the options but not a value that follows one: "-o no/such/folder.dat" would leave
        // the path in the list as an input. Rows with such options therefore keep the flag false.
        for (const std::string& arg : c.args)
            if (arg[0] != '-')
                files.push_back(arg);
        EXPECT_EQ(test::runCompiler(dir.path(), files).err, c.err);
    }
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Runs, SplitRefusals,
    ::testing::Values(
        Refusal{"NoMapForCharset",
                {"de.po", "ru.po"},
                1,
                "ERROR: No codepage mapping for codepage \"KOI8-R\" present!\n",
                true},
        Refusal{"UnreadablePoFile",
                {"folder.po", "de.po"},
                1,
                "ERROR: Reading from file \"folder.po\" failed!\n",
                true},
        Refusal{"OneIdTooBigForAnyPart",
                {"de.po", "fi.po"},
                1,
                "ERROR: The archive cannot hold the block of language \"fi\" (71912 bytes, at "
                "most 65535)!\n",
                true},
        Refusal{"UnwritableOutput",
                {"-o", "no/such/folder.dat", "de.po"},
                1,
                "ERROR: Could not write file \"no/such/folder.dat\"!\n",
                false},
        Refusal{"UnknownOption",
                {"-x", "de.po"},
                2,
                "splittranslations: unknown option \"-x\" (see splittranslations --help)\n",
                false},
        Refusal{"OutputWithoutValue",
                {"de.po", "--output"},
                2,
                "splittranslations: option --output needs a value (see splittranslations "
                "--help)\n",
                false},
        Refusal{"EmptyOutputName",
                {"--output=", "de.po"},
                2,
                "splittranslations: option --output needs a file name, not an empty one (see "
                "splittranslations --help)\n",
                false}),
    [](const ::testing::TestParamInfo<Refusal>& row) { return std::string(row.param.name); });

TEST(SplitCommand, HelpVersionAndTheEndOfOptions) {
    TempDir dir;
    // The unknown -x after --help is not reported: help wins and the run succeeds.
    RunResult help = runSplit(dir.path(), {"de.po", "--help", "-x"});
    EXPECT_EQ(help.exitCode, 0);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(help.out.rfind("Usage: splittranslations [OPTION]... FILE...\n", 0), 0u);
    EXPECT_EQ(help.err, "");
    RunResult version = runSplit(dir.path(), {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out,
              std::string("splittranslations (mktranslations) ") + MKT_VERSION_STRING + "\n");
    EXPECT_TRUE(test::entriesOf(dir.path()).empty());
    // After "--" a name that starts with '-' is a file, and --help is one too.
    writeFile(dir / "-de.po", poText("ISO-8859-1", {{"Yes", "", "Ja"}}));
    // The output goes to a.dat so that the compiler's translations.dat can stand beside it for the
    // comparison. The file name --help matches no file here and is passed over, which is why the
    // compiler gets -de.po alone.
    RunResult files = runSplit(dir.path(), {"-o", "a.dat", "--", "-de.po", "--help"});
    EXPECT_EQ(files.exitCode, 0) << files.err;
    EXPECT_EQ(files.out, "");
    RunResult compiled = test::runCompiler(dir.path(), {"-de.po"});
    ASSERT_EQ(compiled.exitCode, 0);
    EXPECT_EQ(readFile(dir / "a.dat"), readFile(dir / "translations.dat"));
}

} // namespace
} // namespace mkt
