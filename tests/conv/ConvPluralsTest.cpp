// convtranslations --plurals run as a program: the entries it appends, byte
// for byte, what the compiler and the loader make of them, and every refusal
// with its message.
#include "loader/mkt_loader.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace mkt {
namespace {

using test::readFile;
using test::runProgram;
using test::TempDir;
using test::writeFile;

// Runs the converter as a child process in a temporary folder and compares its exit code, its
// standard error and the bytes of its output with literals. In most tests data flows from a
// catalog built in the test, through the converter, to a PO file; two tests then pass that file to
// the compiler and look the entries up through the C loader, so that the appended contexts are
// proved usable and not merely well spelled. Messages carry line and column numbers, so an edit to
// a fixture shifts the expected text too. Input and output names are relative because the child's
// working folder is the temporary one.
test::RunResult convert(const TempDir& dir, std::vector<std::string> args) {
    args.insert(args.begin(),
                {MKT_CONV_EXECUTABLE, "--codepages", MKT_SOURCE_DIR "/codepage/maps"});
    test::RunOptions options;
    options.workingDirectory = dir.path();
    return runProgram(MKT_CONV_EXECUTABLE, args, options);
}

// Shared by the input header, the appendix and the loader check, so the three cannot drift apart.
// It picks form 0 for 1; form 1 for 22, since 22%10 is 2 and 22%100 is not below 20; and form 2
// for 12, since 12%10 is 2 but 12%100 is neither below 10 nor at least 20.
const char kPolishRule[] =
    "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);";

// A Polish catalog in ISO-8859-2: a plural entry with a context, one
// without, one whose middle form is empty, and a fuzzy flag left pending at
// the end of a file without a final line feed.
std::string polish() {
    return std::string("msgid \"\"\nmsgstr \"\"\n\"Language: pl\\n\"\n"
                       "\"Content-Type: text/plain; charset=ISO-8859-2\\n\"\n"
                       "\"Plural-Forms: ") +
           kPolishRule +
           "\\n\"\n\n"
           "msgid \"Open\"\nmsgstr \"Otw\xf3rz\"\n\n"
           "msgctxt \"disk\"\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\n"
           "msgstr[0] \"%d plik\"\nmsgstr[1] \"%d pliki\"\nmsgstr[2] \"%d plik\xf3w\"\n\n"
           "msgid \"\\\"%d\\\" day\"\nmsgid_plural \"%d days\"\n"
           "msgstr[0] \"\\\"%d\\\" dzie\xf1\"\nmsgstr[1] \"%d \"\n\"dni\"\nmsgstr[2] \"%d dni\"\n\n"
           "msgid \"%d cat\"\nmsgid_plural \"%d cats\"\n"
           "msgstr[0] \"%d kot\"\nmsgstr[1] \"\"\nmsgstr[2] \"%d kot\xf3w\"\n#, fuzzy";
}

// The first line feed ends the unfinished "#, fuzzy" line, and the second leaves a blank line. A
// form's context is 0x04, the form's index, 0x04 and then the entry's own context, if it has one;
// the rule's context is the byte 0x04 alone. The literals are split after "\x04" because a hex
// escape swallows every hex digit that follows: "\x040" and "\x04d" would each be read as one
// longer escape.
const char kPolishAppendix[] =
    "\n\n#~ Written by convtranslations --plurals: the plural rule, then one entry per form\n"
    "\nmsgctxt \"\x04\"\nmsgid \"Plural-Forms\"\nmsgstr \"nplurals=3; plural=(n==1 ? 0 : "
    "n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\"\n"
    "\nmsgctxt \"\x04"
    "0\x04"
    "disk\"\nmsgid \"%d file\"\nmsgstr \"%d plik\"\n"
    "\nmsgctxt \"\x04"
    "1\x04"
    "disk\"\nmsgid \"%d file\"\nmsgstr \"%d pliki\"\n"
    "\nmsgctxt \"\x04"
    "2\x04"
    "disk\"\nmsgid \"%d file\"\nmsgstr \"%d plik\xf3w\"\n"
    "\nmsgctxt \"\x04"
    "0\x04\"\nmsgid \"\\\"%d\\\" day\"\nmsgstr \"\\\"%d\\\" dzie\xf1\"\n"
    "\nmsgctxt \"\x04"
    "1\x04\"\nmsgid \"\\\"%d\\\" day\"\nmsgstr \"%d dni\"\n"
    "\nmsgctxt \"\x04"
    "2\x04\"\nmsgid \"\\\"%d\\\" day\"\nmsgstr \"%d dni\"\n";

TEST(ConvPlurals, AloneKeepsEveryLineAndAppendsTheFormsAndTheRule) {
    TempDir dir;
    writeFile(dir / "in.po", polish());
    // No --to is given, so nothing is re-encoded and the output must begin with the input byte for
    // byte.
    test::RunResult run = convert(dir, {"--plurals", "in.po", "-o", "pl.po"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Seven entries are the rule and three forms for each of two plural entries. "%d cat" is left
    // out as a whole, although its forms 0 and 2 have text.
    EXPECT_EQ(run.err,
              "in.po:27: note: msgstr[1] is empty, which the archive cannot hold: none of the "
              "entry's forms are written, and a loader shows its last form for every count "
              "[plural-not-written]\n"
              "in.po: note: the rule and the forms of 2 plural entries appended (7 entries) "
              "[plurals-appended]\n"
              "in.po: note: copied into pl.po [converted]\n");
    EXPECT_EQ(readFile(dir / "pl.po"), polish() + kPolishAppendix);

    // The compiler keeps every appended entry; the loader finds each form by
    // the singular and the reserved context, and the plural ID as before.
    test::RunResult compile =
        test::runCompiler(dir.path(), {"pl.po", MKT_SOURCE_DIR "/codepage/maps/iso-8859-2.cp"});
    // An assertion that ends the test, because the archive opened next is what this compilation
    // writes.
    ASSERT_EQ(compile.exitCode, 0) << compile.err;
    mkt_archive* archive = mkt_open((dir / "translations.dat").c_str());
    ASSERT_TRUE(archive && mkt_is_loaded(archive));
    auto lookup = [&](const char* msgid, const std::string& context) {
        std::size_t length = 0;
        const char* text = mkt_lookup_code(archive, "pl", msgid,
                                           context.empty() ? nullptr : context.c_str(), &length);
        return text ? std::string(text, length) : std::string("<none>");
    };
    // The key for form 1 of the entry in context "disk". Its msgid is the singular, not the
    // msgid_plural.
    EXPECT_EQ(lookup("%d file", std::string("\x04"
                                            "1\x04"
                                            "disk")),
              "%d pliki");
    EXPECT_EQ(lookup("%d file", std::string("\x04"
                                            "2\x04"
                                            "disk")),
              "%d plik\xf3w");
    EXPECT_EQ(lookup("\"%d\" day", std::string("\x04"
                                               "0\x04")),
              "\"%d\" dzie\xf1");
    // Also shows that the fuzzy flag pending at the end of the input did not carry over to the
    // rule, the first entry appended after it.
    EXPECT_EQ(lookup("Plural-Forms", "\x04"), std::string(kPolishRule));
    // Looked up by msgid_plural, an entry gives its last form, here msgstr[2]. The same holds for
    // "%d cats" below, which got no appended entries.
    EXPECT_EQ(lookup("%d files", "disk"), "%d plik\xf3w");
    EXPECT_EQ(lookup("%d cats", ""), "%d kot\xf3w");
    // Even form 0, which does have a text, is absent: an entry with one empty form is skipped
    // entirely, so a loader never meets a partial set.
    EXPECT_EQ(lookup("%d cat", std::string("\x04"
                                           "0\x04")),
              "<none>");
    // The real msgid has quotes around %d, so the unquoted spelling must find nothing.
    EXPECT_EQ(lookup("%d day", ""), "<none>");
    mkt_close(archive);

    // A prepared file is refused a second time: its contexts hold the byte.
    test::RunResult again = convert(dir, {"--quiet", "--plurals", "pl.po", "-o", "twice.po"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("pl.po:33:10: error: the context holds the byte 0x04"),
              std::string::npos)
        << again.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "twice.po"));
}

TEST(ConvPlurals, FormsGoThroughTheConversionAsKeptText) {
    TempDir dir;
    // UTF-8, CR LF: the first form's "ó" converts, its en dash is an error now
    // that the form is kept, where without --plurals it was a note.
    const std::string source =
        "msgid \"\"\r\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\r\n"
        "\"Plural-Forms: nplurals=2; plural=n != 1;\\n\"\r\n\r\n"
        "msgid \"%d file\"\r\nmsgid_plural \"%d files\"\r\n"
        "msgstr[0] \"%d pl\xc3\xb3k\"\r\nmsgstr[1] \"%d pl\xc3\xb3ki\"\r\n";
    writeFile(dir / "in.po", source);
    test::RunResult run =
        convert(dir, {"--quiet", "--plurals", "--to", "latin2", "in.po", "-o", "pl.po"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The alias latin2 is written as iso-8859-2. The appended lines end in CR LF like the source,
    // and the block opens with a single line break because this source already ends its last line.
    // Each form appears twice, in its own entry and in the appended one, with the two UTF-8 bytes
    // of "ó" turned into 0xF3 in both places.
    EXPECT_EQ(
        readFile(dir / "pl.po"),
        "msgid \"\"\r\nmsgstr \"Content-Type: text/plain; charset=iso-8859-2\\n\"\r\n"
        "\"Plural-Forms: nplurals=2; plural=n != 1;\\n\"\r\n\r\n"
        "msgid \"%d file\"\r\nmsgid_plural \"%d files\"\r\n"
        "msgstr[0] \"%d pl\xf3k\"\r\nmsgstr[1] \"%d pl\xf3ki\"\r\n"
        "\r\n#~ Written by convtranslations --plurals: the plural rule, then one entry per form\r\n"
        "\r\nmsgctxt \"\x04\"\r\nmsgid \"Plural-Forms\"\r\nmsgstr \"nplurals=2; plural=n != "
        "1;\"\r\n"
        "\r\nmsgctxt \"\x04"
        "0\x04\"\r\nmsgid \"%d file\"\r\nmsgstr \"%d pl\xf3k\"\r\n"
        "\r\nmsgctxt \"\x04"
        "1\x04\"\r\nmsgid \"%d file\"\r\nmsgstr \"%d pl\xf3ki\"\r\n");

    TempDir dash;
    std::string withDash = source;
    // The search string runs on into msgstr[1], so the "k" it finds is the last letter of form 0.
    // The dash therefore lands at the end of the first form, which a loader would not show without
    // the appended entries.
    withDash.replace(withDash.find("k\"\r\nmsgstr[1]"), 1, "k \xe2\x80\x93");
    writeFile(dash / "in.po", withDash);
    test::RunResult plain = convert(dash, {"--quiet", "--to", "latin2", "in.po", "-o", "pl.po"});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    test::RunResult refused =
        convert(dash, {"--quiet", "--plurals", "--to", "latin2", "in.po", "-o", "x.po"});
    EXPECT_EQ(refused.exitCode, 1);
    // Columns count bytes: the opening quote is column 11, "ó" fills 17 and 18, "k" is 19, the
    // space 20 and the dash 21. Counted in characters it would be 20.
    EXPECT_EQ(refused.err,
              "in.po:7:21: error: U+2013 EN DASH has no byte in iso-8859-2 [unmappable]\n");
    EXPECT_FALSE(std::filesystem::exists(dash / "x.po"));
}

TEST(ConvPlurals, RefusalsNameTheirPlaceAndWriteNothing) {
    const std::string head =
        "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ASCII\\n\"\n";
    const std::string entry =
        "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\n";
    struct Case {
        std::string po;
        const char* err;
    };
    const Case cases[] = {
        // The rule split over two lines; the evaluator's column, on its line.
        {head + "\"Plural-Forms: nplurals=2; plural=n != 1 \"\n\"&& n = 2;\\n\"\n\n" + entry,
         "in.po:5:7: error: the Plural-Forms rule is refused: expected an operator, ';' or the "
         "end of the rule (a loader could not evaluate it) [plural-rule]\n"},
        {head + "\"Plural-Forms: nplurals=2 plural=n != 1;\\n\"\n\n" + entry +
             "\nmsgctxt \"x\x04y\"\nmsgid \"b\"\nmsgstr \"c\"\n",
         "in.po:11:11: error: the context holds the byte 0x04, which begins the reserved contexts "
         "of the plural forms (was the file prepared by --plurals already?) [reserved-context]\n"},
        {head + "\"Plural-Forms: nplurals=2; plural=n != 1;\\n\"\n\n"
                "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[1] \"x\"\nmsgstr[0] \"y\"\n",
         "in.po:8: error: expected msgstr[0]: the forms of a plural entry are msgstr[0], "
         "msgstr[1], ... in order [plural-index]\n"},
        {head + "\"Plural-Forms: nplurals=2; plural=n != 1;\\n\"\n\n" + entry +
             "\nmsgid \"a\"\nmsgid_plural \"aa\"\nmsgstr[0] \"x\"\nmsgstr[1] \"z\"\n",
         "in.po:11: error: the plural entry of line 6 has the same singular and context: a "
         "lookup by them cannot tell the two apart [plural-duplicate]\n"},
        // 1021 characters, over two lines, and 3 more for form 1.
        {head + "\"Plural-Forms: nplurals=2; plural=n != 1;\\n\"\n\nmsgctxt \"" +
             std::string(500, 'c') + "\"\n\"" + std::string(521, 'c') + "\"\n" + entry,
         "in.po:6: error: the context of the last plural form would hold 1024 characters, more "
         "than 1023 (the context and 2 + its index's digits) [plural-context-too-long]\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir / "in.po", c.po);
        test::RunResult run = convert(dir, {"--quiet", "--plurals", "in.po", "-o", "out.po"});
        EXPECT_EQ(run.exitCode, 1) << c.po;
        // Compares the whole of standard error, so a second message would fail the case as well.
        EXPECT_EQ(run.err, c.err) << c.po;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.po"));
    }
}

TEST(ConvPlurals, NoRuleOrNoPluralsAppendsNothing) {
    TempDir dir;
    const std::string noRule =
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ASCII\\n\"\n\n"
        "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\n";
    writeFile(dir / "in.po", noRule);
    test::RunResult run = convert(dir, {"--plurals", "in.po", "-o", "en.po"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "in.po: note: the file has plural entries (the first at line 5) but no "
                       "Plural-Forms in its header: no forms are written, and a loader shows the "
                       "last form for every count [no-plural-forms]\n"
                       "in.po: note: copied into en.po [converted]\n");
    EXPECT_EQ(readFile(dir / "en.po"), noRule);
    for (const char* name : {"de.po", "fr.po", "pl.po"}) {
        std::string example = MKT_SOURCE_DIR "/examples/" + std::string(name);
        test::RunResult copied = convert(dir, {"--quiet", "--plurals", example, "-o", name});
        EXPECT_EQ(copied.exitCode, 0) << copied.err;
        // Compares just the leading part, as long as the example, because forms may be appended
        // after it. An output shorter than the example still fails, since substr then returns
        // fewer bytes.
        EXPECT_EQ(readFile(dir / name).substr(0, readFile(example).size()), readFile(example));
    }
}

TEST(ConvPlurals, APluralWhoseMsgidPluralAnEarlierEntryHasStillGetsItsForms) {
    // The compiler keeps "files" of the plain entry, so the plural entry is
    // a duplicate by its msgid_plural; its forms, found by the singular, are
    // written. A second plural entry of the same singular is not, and says so.
    TempDir dir;
    const std::string source =
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
        "\"Plural-Forms: nplurals=2; plural=n != 1;\\n\"\n\n"
        "msgid \"files\"\nmsgstr \"tiedostot\"\n\n"
        "msgid \"%d file\"\nmsgid_plural \"files\"\n"
        "msgstr[0] \"%d tiedosto\"\nmsgstr[1] \"%d tiedost\xc3\xb6\xc3\xa4\"\n\n"
        "msgid \"%d file\"\nmsgid_plural \"files\"\nmsgstr[0] \"X\"\nmsgstr[1] \"Y\"\n";
    writeFile(dir / "in.po", source);
    test::RunResult run = convert(dir, {"--plurals", "--to", "latin1", "in.po", "-o", "fi.po"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "in.po:13: note: the plural entry of line 8 has the same singular and "
                       "context: its forms are written, these are not [plural-not-written]\n"
                       "in.po: note: the rule and the forms of 1 plural entry appended (3 "
                       "entries) [plurals-appended]\n"
                       "in.po: note: converted to iso-8859-1 into fi.po [converted]\n");
    test::RunResult compile =
        test::runCompiler(dir.path(), {"fi.po", MKT_SOURCE_DIR "/codepage/maps/iso-8859-1.cp"});
    ASSERT_EQ(compile.exitCode, 0) << compile.err;
    mkt_archive* archive = mkt_open((dir / "translations.dat").c_str());
    ASSERT_TRUE(archive && mkt_is_loaded(archive));
    // Asks with both IDs and a count, as a program would for a plural text, and leaves the choice
    // of form to the loader.
    auto plural = [&](unsigned long n) {
        std::size_t length = 0;
        const char* text =
            mkt_lookup_plural_code(archive, "fi", "%d file", "files", n, nullptr, &length);
        return text ? std::string(text, length) : std::string("<none>");
    };
    // The rule n != 1 gives 0 for a count of 1 and 1 for a count of 2, so the two calls must
    // return different forms. Without the appended entries there would be one text for both
    // counts.
    EXPECT_EQ(plural(1), "%d tiedosto");
    EXPECT_EQ(plural(2), "%d tiedost\xf6\xe4");
    std::size_t length = 0;
    // The plain entry must keep its own translation, although two plural entries use the same
    // "files" as msgid_plural.
    const char* plain = mkt_lookup_code(archive, "fi", "files", nullptr, &length);
    EXPECT_EQ(plain ? std::string(plain, length) : "<none>", "tiedostot");
    mkt_close(archive);
}

} // namespace
} // namespace mkt
