// Archives that mktranslations built, dumped with dumptranslations and
// compiled again, come back byte for byte; real catalogs give archives whose
// layout holds.
#include "tests/dump/DumpTestSupport.h"
#include "tests/loader/PluralConvention.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>

namespace mkt::test {
namespace {

// A quoted PO field over continuation lines of at most 400 bytes each, so
// that long texts stay within the reader's line limit.
std::string poField(const std::string& keyword, const std::string& escaped) {
    std::string out = keyword + " \"\"\n";
    for (std::size_t at = 0; at < escaped.size();) {
        std::size_t length = std::min<std::size_t>(400, escaped.size() - at);
        if (escaped[at + length - 1] == '\\' && at + length < escaped.size())
            ++length; // keep an escape pair together
        out += "\"" + escaped.substr(at, length) + "\"\n";
        at += length;
    }
    return out;
}

// A mapping file of 256 lines in every form the reader knows.
std::string mappingFile() {
    const char* forms[] = {"-1 0", "-1",          "-2 0", "2147483647 1", "-2147483648 0",
                           "0 0",  "945 0 Greek", "66 x", "66-1",         "1114111 0"};
    std::string out = "# every form\n";
    for (int i = 0; i < 256; ++i)
        out += std::string(forms[i % 10]) + "\n";
    return out;
}

std::string compileIn(const TempDir& dir, const std::vector<std::string>& args) {
    RunResult run = runCompiler(dir.path(), args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return readFile(dir / "translations.dat");
}

TEST(RoundTrip, GeneratedCatalogsComeBackByteForByte) {
    TempDir dir;
    std::filesystem::create_directory(dir / "two");
    const std::string longId(1023, 'i');
    // 1023 bytes that take twice as many when escaped.
    std::string heavy;
    std::string heavyEscaped;
    for (std::size_t i = 0; heavy.size() < 1023; ++i) {
        const char* plain[] = {"\"", "\\", "\n", "\t"};
        const char* escaped[] = {"\\\"", "\\\\", "\\n", "\\t"};
        heavy += plain[i % 4];
        heavyEscaped += escaped[i % 4];
    }
    std::string word(1023, 'w');
    // UTF-8 pairs along a text without spaces, which must not be split.
    for (std::size_t i = 0; i + 1 < word.size(); i += 7) {
        word[i] = '\xC3';
        word[i + 1] = '\xA4';
    }
    std::string prose;
    while (prose.size() < 1000)
        prose += "Lorem ipsum dolor sit amet, consectetur adipiscing elit. ";
    prose.resize(1023);

    writeFile(dir / "de.po",
              "# German\n"
              "msgid \"\"\n"
              "msgstr \"\"\n"
              "\"Project-Id-Version: test\\n\"\n"
              "\"Language: Deutsch\\n\"\n"
              "\"Content-Type: text/plain; charset=LATIN9X\\n\"\n"
              "\n"
              "msgid \"Open\"\nmsgstr \"\xD6"
              "ffnen\"\n\n"
              "msgctxt \"door\"\nmsgid \"Open\"\nmsgstr \"Offen\"\n\n"
              "msgctxt \"menu \\\"main\\\"\"\nmsgid \"Open\"\nmsgstr \"\xD6"
              "ffnen...\"\n\n"
              "msgctxt \"file\"\nmsgid \"Save\"\nmsgstr \"Sichern\"\n\n"
              "msgctxt \"\xE4\"\nmsgid \"Save\"\nmsgstr \"Speichern\"\n\n"
              "msgid \"Escapes \\\" \\\\ \\n \\t \\' end\"\nmsgstr \"\\tTab\\\\ \\\"q\\\" \\n\"\n\n"
              "msgid \"Carriage\rreturn\"\nmsgstr \"Wagen\rR\xFC"
              "cklauf\r\"\n\n"
              "msgid \"Trailing backslash\"\nmsgstr \"ends in \\\\\"\n\n"
              "msgid \"  leading blanks\"\nmsgstr \"  f\xFChrende\\n\\n\"\n\n"
              "msgid \"Bytes \x80\xFF\"\nmsgstr \"\xC3\xA4\xE2\x82\xAC\x7F\x01\"\n\n" +
                  poField("msgid", longId) + "msgstr \"lang\"\n\n" + poField("msgid", "Heavy") +
                  poField("msgstr", heavyEscaped) + "\n" + poField("msgid", "Word") +
                  poField("msgstr", word) + "\n" + poField("msgctxt", prose) + "msgid \"Prose\"\n" +
                  poField("msgstr", prose) + "\n" +
                  "#, fuzzy\nmsgid \"Fuzzy\"\nmsgstr \"Unscharf\"\n\n"
                  "msgid \"Untranslated\"\nmsgstr \"\"\n");
    // No header: display name = code, empty charset, which only a map with
    // the empty name satisfies.
    writeFile(dir / "x.po", "msgid \"Open\"\nmsgstr \"open-x\"\n");
    // The display name is the code, which starts with a blank: a Language:
    // line would lose it.
    writeFile(dir / " sp.po",
              "msgid \"\"\nmsgstr \"charset=odd-cs\\n\"\n\nmsgid \"Save\"\nmsgstr \"s\"\n");
    // A display name holding "charset=": the charset line must come first.
    writeFile(dir / "odd.po", "msgid \"\"\nmsgstr \"\"\n"
                              "\"Content-Type: text/plain; charset=odd-cs\\n\"\n"
                              "\"Language: Odd charset=x\\n\"\n\n"
                              "msgid \"New\"\nmsgstr \"Neu\"\n");
    // A second language with the same code, and a second map of the same name.
    writeFile(dir / "two" / "de.po",
              "msgid \"\"\nmsgstr \"Language: Deutsch 2\\n\"\n"
              "\"charset=iso-8859-1\\n\"\n\nmsgid \"Zebra\"\nmsgstr \"Z\"\n");
    writeFile(dir / "latin9x.cp", mappingFile());
    writeFile(dir / "two" / "latin9x.cp", mappingFile());
    writeFile(dir / ".cp", mappingFile());
    writeFile(dir / "odd-cs.cp", mappingFile());

    std::string original = compileIn(dir, {"de.po", "x.po", " sp.po", "latin9x.cp", "odd.po",
                                           "two/de.po", ".cp", "odd-cs.cp", "two/latin9x.cp"});
    loader::LoadError error;
    auto archive = loader::TranslationArchive::fromBytes(original, error);
    ASSERT_TRUE(archive) << error.message();
    // What the sources were meant to give, so that the round trip covers it.
    ASSERT_EQ(archive->languageCount(), 5u);
    EXPECT_EQ(archive->language(0).entryCount, 14u);
    EXPECT_EQ(archive->language(2).displayName, " sp");
    EXPECT_EQ(archive->language(3).displayName, "Odd charset=x");
    EXPECT_EQ(archive->language(3).charset, "odd-cs");
    EXPECT_EQ(archive->language(1).charset, "");
    EXPECT_EQ(archive->lookup(0, longId), "lang");
    EXPECT_EQ(archive->lookup(0, "Heavy"), heavy);
    EXPECT_EQ(archive->lookup(0, "Carriage\rreturn"), "Wagen\rR\xFC"
                                                      "cklauf\r");
    EXPECT_EQ(archive->lookup(0, "Prose", prose), prose);
    EXPECT_EQ(archive->codepageCount(), 4u);
    expectLayoutMatches(original, *archive);

    expectRoundTrip(original);
}

TEST(RoundTrip, BundledExamplesComeBack) {
    const std::filesystem::path examples = std::filesystem::path(MKT_SOURCE_DIR) / "examples";
    std::vector<std::string> args;
    for (const char* name : {"de.po", "fr.po", "pl.po", "iso-8859-2.cp"})
        if (std::filesystem::exists(examples / name))
            args.push_back((examples / name).string());
    if (args.empty())
        GTEST_SKIP() << "no examples folder";
    TempDir dir;
    expectRoundTrip(compileIn(dir, args));
}

std::size_t countOf(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Archives in the plural convention: the plain entry of each plural ID comes
// back as a plural entry with every form where its pairing with the form
// entries is certain, the rule as the header's Plural-Forms line, and the
// entries of the convention as they are, so the archive comes back byte for
// byte.
TEST(RoundTrip, PluralConventionComesBackWithPluralEntries) {
    const std::string rule =
        "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);";
    test::PluralConversion converted = test::appendPluralForms(
        "msgid \"\"\nmsgstr \"\"\n\"Language: Polski\\n\"\n"
        "\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\"Plural-Forms: " +
        rule +
        "\\n\"\n\n"
        "msgid \"%d file\"\nmsgid_plural \"%d files\"\n"
        "msgstr[0] \"%d plik\"\nmsgstr[1] \"%d pliki\"\nmsgstr[2] \"%d plik\xC3\xB3w\"\n\n"
        "msgctxt \"menu\"\nmsgid \"%d window\"\nmsgid_plural \"%d windows\"\n"
        "msgstr[0] \"%d okno\"\nmsgstr[1] \"%d okna\"\nmsgstr[2] \"%d okien\"\n\n"
        // Two plural entries whose last forms agree: which plain entry
        // belongs to which cannot be told, so both stay plain.
        "msgid \"%d cat\"\nmsgid_plural \"%d cats\"\n"
        "msgstr[0] \"kot\"\nmsgstr[1] \"koty\"\nmsgstr[2] \"zwierz\"\n\n"
        "msgid \"%d dog\"\nmsgid_plural \"%d dogs\"\n"
        "msgstr[0] \"pies\"\nmsgstr[1] \"psy\"\nmsgstr[2] \"zwierz\"\n\n"
        // The singular has an entry of its own, equal to form 0, which the
        // compiler therefore leaves out: stays plain.
        "msgid \"%d day\"\nmsgid_plural \"%d days\"\n"
        "msgstr[0] \"dzie\xC5\x84\"\nmsgstr[1] \"dni\"\nmsgstr[2] \"dni \"\n\n"
        "msgid \"%d day\"\nmsgstr \"dzie\xC5\x84\"\n\n"
        "msgid \"Open\"\nmsgstr \"Otw\xC3\xB3rz\"\n"
        "msgid \"%d tree\"\nmsgid_plural \"%d trees\"\n"
        "msgstr[0] \"drzewo\"\nmsgstr[1] \"drzewa\"\nmsgstr[2] \"drzew\"\n");
    TempDir dir;
    // A form context with a leading zero, which the convention never writes:
    // that plural entry stays plain.
    writeFile(dir / "pl.po", converted.po + "\nmsgctxt \"\x04"
                                            "01\x04\"\nmsgid \"%d tree\"\nmsgstr \"odd\"\n");
    std::string original = compileIn(dir, {"pl.po"});
    const std::filesystem::path archivePath = dir / "pl.dat";
    writeFile(archivePath, original);
    RunResult dump = runDump({"--po", "pl", archivePath.string()});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_NE(dump.out.find("\"Plural-Forms: " + rule.substr(0, 40)), std::string::npos)
        << dump.out;
    EXPECT_NE(dump.out.find("msgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d plik\"\n"
                            "msgstr[1] \"%d pliki\"\nmsgstr[2] \"%d plik\xC3\xB3w\"\n"),
              std::string::npos)
        << dump.out;
    EXPECT_NE(dump.out.find("msgctxt \"menu\"\nmsgid \"%d window\"\nmsgid_plural \"%d windows\"\n"
                            "msgstr[0] \"%d okno\"\n"),
              std::string::npos)
        << dump.out;
    EXPECT_EQ(countOf(dump.out, "msgid_plural"), 2u) << dump.out;
    EXPECT_NE(dump.out.find("msgid \"%d cats\"\nmsgstr \"zwierz\"\n"), std::string::npos);
    EXPECT_NE(dump.out.find("msgid \"%d days\"\nmsgstr \"dni \"\n"), std::string::npos);
    EXPECT_NE(dump.out.find("msgid \"%d trees\"\nmsgstr \"drzew\"\n"), std::string::npos);
    // The convention's entries follow every other entry.
    std::size_t convention = dump.out.find("msgctxt \"\x04");
    ASSERT_NE(convention, std::string::npos);
    EXPECT_GT(convention, dump.out.find("msgid \"Open\""));
    EXPECT_NE(dump.out.find("msgctxt \"\x04\"\nmsgid \"Plural-Forms\"\n"), std::string::npos);
    expectRoundTrip(original);
}

// Every corpus file with plural entries, in the convention, comes back from
// its dump byte for byte.
TEST(RoundTrip, CorpusPluralConventionComesBack) {
    MKT_REQUIRE_CORPUS(corpus);
    std::size_t files = 0, converted = 0, folded = 0;
    for (const auto& file : std::filesystem::recursive_directory_iterator(corpus / "po")) {
        if (file.path().extension() != ".po")
            continue;
        std::string original = readFile(file.path());
        if (original.find("msgid_plural") == std::string::npos)
            continue;
        SCOPED_TRACE(std::filesystem::relative(file.path(), corpus).string());
        test::PluralConversion conversion = test::appendPluralForms(original);
        if (conversion.rule.empty())
            continue;
        TempDir dir;
        writeFile(dir / "xx.po", conversion.po);
        std::vector<std::string> args{"xx.po"};
        std::string charset = conversion.charset;
        for (char& c : charset)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const auto& folder : {corpus / "codepages", corpus / "codepages" / "extra"}) {
            std::error_code ignored;
            for (const auto& map : std::filesystem::directory_iterator(folder, ignored))
                if (map.path().stem() == charset)
                    args.push_back(map.path().string());
        }
        if (runCompiler(dir.path(), args).exitCode != 0)
            continue;
        std::string bytes = readFile(dir / "translations.dat");
        writeFile(dir / "xx.dat", bytes);
        RunResult dump = runDump({"--po", "xx", (dir / "xx.dat").string()});
        ASSERT_EQ(dump.exitCode, 0) << dump.err;
        ++files;
        for (const test::PoPluralEntry& entry : conversion.entries)
            converted += entry.converted ? 1 : 0;
        folded += countOf(dump.out, "\nmsgid_plural ");
        expectRoundTrip(bytes);
    }
    std::cout << files << " files, " << converted << " plural entries in the convention, " << folded
              << " written back as plural entries\n";
    EXPECT_GT(folded, 0u);
}

// Each set that fits the format compiles into an archive that the loader
// takes, whose layout holds field by field, and which comes back from its
// dumps; the sets that do not fit are refused by the compiler.
TEST(RoundTrip, CorpusSetsComeBack) {
    MKT_REQUIRE_CORPUS(corpus);
    std::size_t fitting = 0;
    for (const auto& set : std::filesystem::directory_iterator(corpus / "sets")) {
        SCOPED_TRACE(set.path().filename().string());
        TempDir dir;
        RunResult run = runCompiler(dir.path(), setArguments(corpus, set.path()));
        if (run.exitCode != 0) {
            EXPECT_NE(run.err.find("ERROR: The archive cannot hold"), std::string::npos) << run.err;
            continue;
        }
        ++fitting;
        std::string bytes = readFile(dir / "translations.dat");
        loader::LoadError error;
        auto archive = loader::TranslationArchive::fromBytes(bytes, error);
        ASSERT_TRUE(archive) << error.message();
        expectLayoutMatches(bytes, *archive);
        expectRoundTrip(bytes);
    }
    EXPECT_GT(fitting, 0u);
}

} // namespace
} // namespace mkt::test
