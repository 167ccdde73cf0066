// convtranslations -d DIR: one process over many files gives, byte for byte,
// what one run per file with -o DIR/NAME gives: the outputs and maps, the
// messages and the JSON documents in the same order, and the worst status.
#include "po/PoReader.h"
#include "tests/conv/ConvRun.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace mkt {
namespace {

using test::kConvMaps;
using test::readFile;
using test::TempDir;
using test::writeFile;

// Compares batch conversion with single runs by running the program both ways in temporary folders
// and checking files, stdout, stderr and status against each other. expectBatchEqualsSingleRuns
// does this for a list of inputs and options; the fixtures and the corpus both go through it. The
// remaining tests pin what equality alone would not show: the names of the outputs, that a failed
// input leaves nothing behind, and that wrong usage stops before anything is written.
test::RunResult convert(const std::filesystem::path& dir, std::vector<std::string> args) {
    return test::runConv(dir, std::move(args));
}

// Every file of dir, by name, with its bytes.
std::map<std::string, std::string> contentsOf(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const std::string& name : test::entriesOf(dir))
        files[name] = readFile(dir / name);
    return files;
}

// Converts inputs (absolute paths) with args once per file into out/NAME and
// then in one batch into out, and compares everything the two leave.
void expectBatchEqualsSingleRuns(const std::vector<std::string>& inputs,
                                 const std::vector<std::string>& args) {
    TempDir work;
    const std::filesystem::path out = work / "out";
    std::filesystem::create_directory(out);
    test::RunResult singles;
    // The starting point for the maximum below, so that the combined status is the worst of the
    // single runs.
    singles.exitCode = 0;
    for (const std::string& input : inputs) {
        std::vector<std::string> one = args;
        // Uses the same relative folder "out" as the batch, so that messages naming an output file
        // can match byte for byte.
        one.insert(one.end(),
                   {input, "-o", "out/" + std::filesystem::path(input).filename().string()});
        test::RunResult run = convert(work.path(), one);
        // Status 1 is a legitimate result, as for the missing or badly encoded fixture. Anything
        // else, such as the usage status 2, means that the options are wrong for a single run and
        // there is nothing to compare with.
        ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << input << ": " << run.err;
        singles.exitCode = std::max(singles.exitCode, run.exitCode);
        singles.out += run.out;
        singles.err += run.err;
    }
    // The results are taken into memory before the folder is emptied. Without that emptying, a
    // file that the batch failed to write would still be there from the single runs and pass the
    // comparison.
    const std::map<std::string, std::string> written = contentsOf(out);
    std::filesystem::remove_all(out);
    std::filesystem::create_directory(out);

    std::vector<std::string> all = args;
    all.insert(all.end(), inputs.begin(), inputs.end());
    all.insert(all.end(), {"-d", "out"});
    test::RunResult batch = convert(work.path(), all);
    EXPECT_EQ(batch.exitCode, singles.exitCode);
    EXPECT_EQ(batch.err, singles.err);
    EXPECT_EQ(batch.out, singles.out);
    const std::map<std::string, std::string> batchWritten = contentsOf(out);
    // The loop below only looks for the files of the single runs; the equal count is what rules
    // out extra files from the batch.
    EXPECT_EQ(batchWritten.size(), written.size());
    for (const auto& [name, bytes] : written) {
        auto found = batchWritten.find(name);
        // Stops here for a missing file, because the next line dereferences the iterator.
        ASSERT_NE(found, batchWritten.end()) << name << " was not written by the batch";
        EXPECT_EQ(found->second, bytes) << name;
    }
}

// Small catalogs that take every path: typographic characters in kept and
// dropped text, an 8-bit input, Greek for a custom map, bytes that are no
// UTF-8, a header that is missing, a file that is not there.
std::vector<std::string> writeFixtures(const TempDir& dir) {
    const std::string utf8 = "msgid \"\"\nmsgstr \"Language: xx\\n\"\n"
                             "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    const std::pair<const char*, std::string> files[] = {
        {"de.po", utf8 + "msgid \"user's file\"\nmsgstr \"Datei "
                         "\xe2\x80\x9e\xc3\xa4\xe2\x80\x9c\xe2\x80\xa6\"\n\n"
                         "#, fuzzy\nmsgid \"Later\"\nmsgstr \"Sp\xc3\xa4ter \xe2\x82\xac\"\n"},
        {"fr.po", utf8 + "msgid \"it's\"\nmsgstr \"c\xe2\x80\x99"
                         "est \xc3\xa9t\xc3\xa9\"\n"},
        {"ru.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=KOI8-R\\n\"\n\n"
                  "msgid \"beetle\"\nmsgstr \"\xf6\xd5\xcb\"\n"},
        {"el.po", utf8 + "msgid \"a\"\nmsgstr \"\xce\xb2\xce\xb1\"\n"},
        {"pl.po", utf8 + "msgid \"a\"\nmsgstr \"x\xc3(\"\n"},
        {"sv.po", "msgid \"a\"\nmsgstr \"b\"\n"},
    };
    // The paths keep the order of the table: de, fr, ru, el, pl, sv, then the missing file. A test
    // below picks inputs by index, so new fixtures must not shift the existing ones.
    std::vector<std::string> paths;
    for (const auto& [name, bytes] : files) {
        writeFile(dir / name, bytes);
        paths.push_back((dir / name).string());
    }
    paths.push_back((dir / "missing.po").string());
    return paths;
}

TEST(ConvBatch, EqualsOneRunPerFileOnFixtures) {
    TempDir fixtures;
    const std::vector<std::string> inputs = writeFixtures(fixtures);
    // A substitutions table with malformed lines. Single runs with it must still end with status 0
    // or 1, and the batch must repeat their messages exactly.
    writeFile(fixtures / "broken.txt", "U+12 x\n\xe2\x80\x9c \"\n");
    const std::vector<std::string> cases[] = {
        {"--to", "latin1"},
        {"--to", "auto", "--substitute"},
        {"--to", "auto", "--substitute", "--display-name", "auto", "--json"},
        {"--to", "custom", "--substitute"},
        {"--to", "windows-1251", "--quiet"},
        {"--map", kConvMaps + "/iso-8859-7.cp", "--display-name", "Name \"x\""},
        {"--to", "auto", "--substitutions", (fixtures / "broken.txt").string()},
    };
    for (const std::vector<std::string>& args : cases) {
        // Labels a failure with the value of the first option, so each case needs at least two
        // arguments.
        SCOPED_TRACE(args[1]);
        expectBatchEqualsSingleRuns(inputs, args);
    }
}

// One good and one bad result side by side: de and el each leave a catalog and a map, while pl
// leaves neither and makes the status 1.
TEST(ConvBatch, WritesEachConvertedFileAndNothingForAFailure) {
    TempDir dir;
    const std::vector<std::string> inputs = writeFixtures(dir);
    std::filesystem::create_directory(dir / "out");
    // The indexes pick de.po, el.po and pl.po from the fixtures.
    test::RunResult run = convert(dir.path(), {"--quiet", "--to", "custom", inputs[0], inputs[3],
                                               inputs[4], "--output-dir", "out"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(test::entriesOf(dir / "out"),
              (std::vector<std::string>{"custom-de.cp", "custom-el.cp", "de.po", "el.po"}));
    EXPECT_NE(
        run.err.find("pl.po:6:10: error: invalid UTF-8 sequence (byte 0xC3) [invalid-utf8]\n"),
        std::string::npos)
        << run.err;
}

// In gettext's layout every file is named after the domain: each output is
// named after the language code instead, as one run with -o DIR/CODE.po
// writes it.
TEST(ConvBatch, GettextLayoutNamesEachOutputAfterItsLanguage) {
    // Both inputs are called app.po, so naming the outputs after the input files would make them
    // collide in out. The expected names come from the folder above LC_MESSAGES.
    TempDir dir;
    const std::vector<std::string> fixtures = writeFixtures(dir);
    std::vector<std::string> inputs;
    for (const char* code : {"de", "fr"}) {
        std::filesystem::path folder = dir / "locale" / code / "LC_MESSAGES";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(dir / (std::string(code) + ".po"), folder / "app.po");
        inputs.push_back("locale/" + std::string(code) + "/LC_MESSAGES/app.po");
    }
    std::filesystem::create_directory(dir / "out");
    std::filesystem::create_directory(dir / "single");
    test::RunResult batch =
        convert(dir.path(), {"--to", "auto", "--substitute", inputs[0], inputs[1], "-d", "out"});
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_EQ(test::entriesOf(dir / "out"), (std::vector<std::string>{"de.po", "fr.po"}));
    std::string singleErr;
    for (const char* code : {"de", "fr"}) {
        std::string input = "locale/" + std::string(code) + "/LC_MESSAGES/app.po";
        std::string output = "out/" + std::string(code) + ".po";
        std::string single = "single/" + std::string(code) + ".po";
        // Written to a folder of its own, so that the batch's output stays in place for the
        // comparison.
        test::RunResult run =
            convert(dir.path(), {"--to", "auto", "--substitute", input, "-o", single});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(readFile(dir / output), readFile(dir / single)) << code;
        std::string err = run.err;
        // The messages name the output path, which differs between the two runs, so "single/de.po"
        // is rewritten to "out/de.po" before comparing. The search may restart from the beginning
        // each time, because the replacement does not contain the text searched for.
        for (std::size_t at = err.find(single); at != std::string::npos; at = err.find(single))
            err.replace(at, single.size(), output);
        singleErr += err;
    }
    // The messages were joined as de then fr, the order of the batch's inputs, so this checks
    // their order too.
    EXPECT_EQ(batch.err, singleErr);
}

TEST(ConvBatch, WrongUsageConvertsNothing) {
    struct Case {
        std::vector<std::string> args;
        const char* err;
    };
    // The collisions are of two kinds. de.po and sub/de.po share a file name and so an output;
    // de.po and de.utf8.po have different outputs but the same language code, and so the same map
    // custom-de.cp.
    const Case cases[] = {
        {{"--to", "latin1", "-d", "out"}, "no input file"},
        {{"--to", "latin1", "de.po", "-o", "x.po", "-d", "out"},
         "give either -o OUTPUT.po or -d DIR, not both"},
        {{"--to", "custom", "--cp-out", "m.cp", "de.po", "-d", "out"},
         "--cp-out names one map; with -d DIR a map goes beside each output"},
        {{"--to", "latin1", "de.po", "sub/de.po", "-d", "out"},
         "two inputs would both be written to out/de.po"},
        {{"--to", "custom", "de.po", "de.utf8.po", "-d", "out"},
         "two inputs would both write the map custom-de.cp"},
        {{"--to", "latin1", "de.po", "notes.txt", "-d", "out"},
         "the output \"out/notes.txt\" does not end in \"po\", so mktranslations would not read "
         "it"},
        {{"--to", "latin1", "de.po", "-d", "."}, "the output must not be the input"},
        {{"--to", "latin1", "--map", "x.txt", "de.po", "-d", "out"},
         "the map \"x.txt\" does not end in \"cp\""},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that files left by one cannot hide or cause a failure in
        // the next.
        TempDir dir;
        writeFixtures(dir);
        std::filesystem::create_directories(dir / "sub");
        std::filesystem::copy_file(dir / "de.po", dir / "sub" / "de.po");
        std::filesystem::copy_file(dir / "de.po", dir / "de.utf8.po");
        writeFile(dir / "notes.txt", "");
        std::filesystem::create_directory(dir / "out");
        // Taken after the out folder exists, so that any new name beside the inputs counts as a
        // difference. Together with the empty out folder this shows that the refusal comes before
        // the first conversion.
        const std::vector<std::string> before = test::entriesOf(dir.path());
        test::RunResult run = convert(dir.path(), c.args);
        EXPECT_EQ(run.exitCode, 2) << c.err;
        // The whole of stderr is compared, so exactly one error is reported, followed by the hint.
        EXPECT_EQ(run.err, std::string("convtranslations: ") + c.err +
                               "\nTry \"convtranslations --help\".\n");
        EXPECT_TRUE(test::entriesOf(dir / "out").empty()) << c.err;
        EXPECT_EQ(test::entriesOf(dir.path()), before) << c.err;
    }
}

TEST(ConvBatch, EqualsOneRunPerFileOnTheCorpus) {
    MKT_REQUIRE_CORPUS(corpus);
    int projects = 0;
    for (const auto& project : std::filesystem::directory_iterator(corpus / "po")) {
        std::vector<std::string> inputs;
        for (const auto& file : std::filesystem::directory_iterator(project.path()))
            if (file.path().extension() == ".po")
                inputs.push_back(file.path().string());
        // A directory iterator gives no fixed order. Sorting makes runs repeatable and settles
        // which file stands for a language code below.
        std::sort(inputs.begin(), inputs.end());
        SCOPED_TRACE(project.path().string());
        expectBatchEqualsSingleRuns(inputs, {"--to", "auto", "--substitute"});
        // --to custom writes custom-CODE.cp: one file per language code.
        std::vector<std::string> oneEach;
        // insert reports true only for a code not seen before, so the first path of each code is
        // kept. Two files of one code would make the batch end as wrong usage, since both need the
        // same map name.
        std::set<std::string> codes;
        for (const std::string& input : inputs)
            if (codes.insert(languageCodeFromPath(input)).second)
                oneEach.push_back(input);
        expectBatchEqualsSingleRuns(oneEach, {"--quiet", "--to", "custom", "--substitute"});
        ++projects;
    }
    // Keeps a corpus without any project folder from passing unnoticed.
    EXPECT_GT(projects, 0);
}

} // namespace
} // namespace mkt
