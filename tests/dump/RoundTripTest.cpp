// Archives that mktranslations built, dumped with dumptranslations and
// compiled again, come back byte for byte; real catalogs give archives whose
// layout holds.
#include "tests/dump/DumpTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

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

std::vector<std::string> setArguments(const std::filesystem::path& corpus,
                                      const std::filesystem::path& set) {
    std::ifstream in(set);
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            args.push_back((corpus / line).string());
    return args;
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
