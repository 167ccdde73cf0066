// checktranslations --base as a program: the PO files of the run as a mod
// over an archive that mktranslations compiled, with the loader's layer
// rules.
#include "tests/check/CheckTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mkt {
namespace {

using test::FileText;

std::string header(const std::string& language, const std::string& charset) {
    return "msgid \"\"\nmsgstr \"\"\n\"Language: " + language +
           "\\n\"\n\"Content-Type: text/plain; charset=" + charset + "\\n\"\n";
}

// A folder with the base compiled from base into base/translations.dat and
// the mod's files beside it.
class BaseFolder {
public:
    BaseFolder(const std::vector<FileText>& base, const std::vector<FileText>& mod) {
        std::vector<std::string> names;
        std::filesystem::create_directories(dir_ / "base");
        for (const auto& [name, text] : base) {
            test::writeFile(dir_ / ("base/" + name), text);
            names.push_back(name);
        }
        test::RunResult compiled = test::runCompiler(dir_ / "base", names);
        EXPECT_EQ(compiled.exitCode, 0) << compiled.err;
        for (const auto& [name, text] : mod) {
            std::filesystem::create_directories((dir_ / name).parent_path());
            test::writeFile(dir_ / name, text);
        }
    }

    test::RunResult check(const std::vector<std::string>& args) const {
        return test::runChecker(dir_.path(), args);
    }
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    test::TempDir dir_;
};

// The base's German, with a context entry of "Open" that the mod leaves to
// the base, one it overrides, a message given only in a context, and the
// plural convention's rule and forms.
const std::string kBaseGerman = header("German", "iso-8859-1") +
                                "\n"
                                "msgid \"Open\"\nmsgstr \"Oeffnen\"\n\n"
                                "msgctxt \"menu\"\nmsgid \"Open\"\nmsgstr \"Oeffnen...\"\n\n"
                                "msgctxt \"door\"\nmsgid \"Open\"\nmsgstr \"Auf\"\n\n"
                                "msgctxt \"title\"\nmsgid \"Save\"\nmsgstr \"Speichern\"\n\n"
                                "msgid \"Close\"\nmsgstr \"Schliessen\"\n\n"
                                "msgid \"Quit\"\nmsgstr \"Beenden\"\n\n"
                                "msgctxt \"menu\"\nmsgid \"Quit\"\nmsgstr \"Ende\"\n\n"
                                "msgctxt \"\x04\"\nmsgid \"Plural-Forms\"\n"
                                "msgstr \"nplurals=2; plural=(n != 1);\"\n\n"
                                "msgctxt \"\x04"
                                "0\x04\"\nmsgid \"file\"\nmsgstr \"Datei\"\n\n"
                                "msgctxt \"\x04"
                                "1\x04\"\nmsgid \"file\"\nmsgstr \"Dateien\"\n";

TEST(CheckBase, EntriesOverridingTheBaseAndContextsTheBaseStillAnswers) {
    const std::string mod = header("German", "iso-8859-1") +
                            "\n"
                            // 6: over "Open", which the base still gives in "menu"
                            "msgid \"Open\"\nmsgstr \"Aufmachen\"\n\n"
                            // 10: over "Open" in "door"
                            "msgctxt \"door\"\nmsgid \"Open\"\nmsgstr \"Tuer auf\"\n\n"
                            // 13: the same text as the base's
                            "msgid \"Close\"\nmsgstr \"Schliessen\"\n\n"
                            // 16: the base gives "Save" only in "title", which still answers
                            "msgid \"Save\"\nmsgstr \"Sichern\"\n\n"
                            // 19: the base's "menu" has the mod's text: nothing to say
                            "msgid \"Quit\"\nmsgstr \"Ende\"\n\n"
                            // 23, 27: the rule and a form; 30: the base's forms of the
                            // singular are no contexts a lookup meets
                            "msgctxt \"\x04\"\nmsgid \"Plural-Forms\"\n"
                            "msgstr \"nplurals=2; plural=n>1;\"\n\n"
                            "msgctxt \"\x04"
                            "0\x04\"\nmsgid \"file\"\nmsgstr \"Akte\"\n\n"
                            "msgid \"file\"\nmsgstr \"Datei\"\n\n"
                            // 33, 36: new
                            "msgid \"New\"\nmsgstr \"Neu\"\n\n"
                            "msgid \"Help\"\nmsgstr \"Hilfe\"\n";
    BaseFolder folder({{"de.po", kBaseGerman}}, {{"de.po", mod}});
    test::RunResult result = folder.check({"--base", "base/translations.dat", "de.po"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(test::diagnosticLines(result.out),
              "de.po:6: note: overrides the base's translation of \"Open\" [base-override]\n"
              "de.po:6: warning: the base's translation of \"Open\" (context \"menu\") still "
              "answers that context, before this entry without context: give the mod an entry "
              "of that context to override it [base-context-wins]\n"
              "de.po:10: note: overrides the base's translation of \"Open\" (context \"door\") "
              "[base-override]\n"
              "de.po:13: note: overrides the base's translation of \"Close\", with the same text "
              "[base-override]\n"
              "de.po:16: warning: the base's translation of \"Save\" (context \"title\") still "
              "answers that context, before this entry without context: give the mod an entry "
              "of that context to override it [base-context-wins]\n"
              "de.po:19: note: overrides the base's translation of \"Quit\" [base-override]\n"
              "de.po:23: note: overrides the base's Plural-Forms rule [base-override]\n"
              "de.po:27: note: overrides the base's translation of form 0 of \"file\" "
              "[base-override]\n"
              "de.po: note: over the base: 2 message IDs added; the base has the language "
              "\"de\" [base-additions]\n");
}
// --base given twice: the second archive is a layer over the first, and the
// mod is judged over both, as a loader stacks the three.
TEST(CheckBase, ABaseWithALayerBelowTheMod) {
    const std::string base = header("German", "iso-8859-1") +
                             "\n"
                             "msgid \"Open\"\nmsgstr \"Oeffnen\"\n\n"
                             "msgid \"Quit\"\nmsgstr \"Beenden\"\n";
    const std::string lower = header("German", "iso-8859-1") +
                              "\n"
                              "msgctxt \"menu\"\nmsgid \"Open\"\nmsgstr \"Menue\"\n";
    const std::string mod = header("German", "iso-8859-1") + "\n"
                                                             "msgid \"Open\"\nmsgstr \"Auf\"\n";
    BaseFolder folder({{"de.po", base}}, {{"lower/de.po", lower}, {"de.po", mod}});
    test::RunResult lowerBuilt = test::runCompiler(folder.path() / "lower", {"de.po"});
    ASSERT_EQ(lowerBuilt.exitCode, 0) << lowerBuilt.err;
    test::RunResult result = folder.check(
        {"--base", "base/translations.dat", "--base", "lower/translations.dat", "de.po"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(test::diagnosticLines(result.out),
              "de.po:6: note: overrides the base's translation of \"Open\" [base-override]\n"
              "de.po:6: warning: the base's translation of \"Open\" (context \"menu\") still "
              "answers that context, before this entry without context: give the mod an entry "
              "of that context to override it [base-context-wins]\n"
              "de.po: note: over the base: no message ID added; the base has the language "
              "\"de\" [base-additions]\n");
    // A layer that the loader refuses names itself.
    test::writeFile(folder.path() / "broken.dat", "TRANSLATIONS");
    result = folder.check({"--base", "base/translations.dat", "--base", "broken.dat", "de.po"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("the base does not load: layer 1 (\"broken.dat\"): at byte 12: "),
              std::string::npos)
        << result.out;
}

// A mod's context entry equal to its entry without context is left out of
// its archive, so the base's entry of that context still answers; each PO
// file counts the message IDs it adds, and the n-th file of a code lies
// over the base's n-th language of that code.
TEST(CheckBase, WhatEachFileAddsAndALeftOutContextEntry) {
    const std::string base = header("German", "iso-8859-1") +
                             "\n"
                             "msgctxt \"menu\"\nmsgid \"Edit\"\nmsgstr \"Aendern\"\n\n"
                             "msgid \"Exit\"\nmsgstr \"Ausgang\"\n";
    const std::string german = header("German", "iso-8859-1") +
                               "\n"
                               "msgctxt \"menu\"\nmsgid \"Edit\"\nmsgstr \"Bearbeiten\"\n\n"
                               "msgid \"Edit\"\nmsgstr \"Bearbeiten\"\n\n"
                               "msgid \"Exit\"\nmsgstr \"Ende\"\n";
    const std::string again = header("German", "iso-8859-1") + "\n"
                                                               "msgid \"Exit\"\nmsgstr \"Raus\"\n\n"
                                                               "msgid \"Map\"\nmsgstr \"Karte\"\n";
    const std::string french = header("French", "ascii") +
                               "\n"
                               "msgid \"Exit\"\nmsgstr \"Sortie\"\n\n"
                               "msgid \"Map\"\nmsgstr \"Carte\"\n\n"
                               "msgid \"Inventory\"\nmsgstr \"Inventaire\"\n";
    BaseFolder folder({{"de.po", base}},
                      {{"de.po", german}, {"more/de.po", again}, {"fr.po", french}});
    test::RunResult result =
        folder.check({"--list", "redundant-context", "--base", "base/translations.dat", "de.po",
                      "more/de.po", "fr.po"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(test::diagnosticLines(result.out),
              "de.po:7: note: context entry \"Edit\" (context \"menu\") removed: the entry "
              "without context at line 10 has the same translation, which a loader falls back "
              "to [redundant-context]\n"
              "de.po:10: warning: the base's translation of \"Edit\" (context \"menu\") still "
              "answers that context, before this entry without context: give the mod an entry "
              "of that context to override it [base-context-wins]\n"
              "de.po:13: note: overrides the base's translation of \"Exit\" [base-override]\n"
              "de.po: note: over the base: no message ID added; the base has the language "
              "\"de\" [base-additions]\n"
              "more/de.po: note: over the base: 1 message ID added; the language \"de\" is new "
              "[base-additions]\n"
              "more/de.po: warning: language \"de\" again, after de.po: the archive holds both, "
              "and a loader finds only the first [duplicate-language]\n"
              "de.po: note: the language a loader finds [duplicate-language]\n"
              "fr.po: note: over the base: 2 message IDs added; the language \"fr\" is new "
              "[base-additions]\n");
}

// With the base's rule, a plural lookup takes the base's forms of the
// singular (in the entry's context, else without one) before a mod's entry
// kept as one form under the plural ID.
TEST(CheckBase, ThePluralFormsOfTheBaseBeatAModsCollapsedEntry) {
    const std::string plurals = "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n";
    const std::string german = header("German", "iso-8859-1") + plurals +
                               // 7: the base has forms of "file"
                               "msgid \"file\"\nmsgid_plural \"files\"\n"
                               "msgstr[0] \"Akte\"\nmsgstr[1] \"Akten\"\n\n"
                               // 13: and none in "menu", which falls back to them
                               "msgctxt \"menu\"\nmsgid \"file\"\nmsgid_plural \"files\"\n"
                               "msgstr[0] \"Akte...\"\nmsgstr[1] \"Akten...\"\n\n"
                               // 18: no forms of "dir" in the base
                               "msgid \"dir\"\nmsgid_plural \"dirs\"\n"
                               "msgstr[0] \"Ordner\"\nmsgstr[1] \"Ordner\"\n";
    // A mod with its own rule brings its own forms: nothing to say.
    const std::string ruled = header("German", "iso-8859-1") + plurals +
                              "msgid \"file\"\nmsgid_plural \"files\"\n"
                              "msgstr[0] \"Akte\"\nmsgstr[1] \"Akten\"\n\n"
                              "msgctxt \"\x04\"\nmsgid \"Plural-Forms\"\n"
                              "msgstr \"nplurals=2; plural=(n != 1);\"\n\n"
                              "msgctxt \"\x04"
                              "0\x04\"\nmsgid \"file\"\nmsgstr \"Akte\"\n\n"
                              "msgctxt \"\x04"
                              "1\x04\"\nmsgid \"file\"\nmsgstr \"Akten\"\n";
    BaseFolder folder({{"de.po", kBaseGerman}}, {{"de.po", german}, {"ruled/de.po", ruled}});
    for (const std::string& file : {std::string("de.po"), std::string("ruled/de.po")}) {
        test::RunResult result = folder.check(
            {"--ignore", "base-override,base-additions", "--base", "base/translations.dat", file});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(test::diagnosticLines(result.out),
                  file == "ruled/de.po"
                      ? ""
                      : "de.po:7: warning: plural lookups of \"file\" take the base's forms "
                        "before this entry, whose one form stands under the plural ID \"files\": "
                        "give the mod every form (convtranslations --plurals; PLURALS in CMake) "
                        "[base-forms-win]\n"
                        "de.po:13: warning: plural lookups of \"file\" (context \"menu\") take "
                        "the base's forms before this entry, whose one form stands under the "
                        "plural ID \"files\": give the mod every form (convtranslations "
                        "--plurals; PLURALS in CMake) [base-forms-win]\n");
    }
}

// A charset other than the base's, byte for byte, is what the loader refuses
// the pair for; what the entries would do is then beside the point.
TEST(CheckBase, ACharsetOtherThanTheBasesIsAnError) {
    const std::string base = header("German", "iso-8859-1") + "\nmsgid \"Exit\"\nmsgstr \"Ende\"\n";
    const std::string mod = header("German", "ascii") + "\nmsgid \"Exit\"\nmsgstr \"Raus\"\n\n" +
                            "msgid \"Map\"\nmsgstr \"Karte\"\n";
    BaseFolder folder({{"de.po", base}}, {{"de.po", mod}});
    const std::string error =
        "de.po:4: error: language \"de\" has the charset \"ascii\", but the base gives it "
        "\"iso-8859-1\": a loader refuses the mod over this base [base-charset]\n";
    test::RunResult result = folder.check({"--base", "base/translations.dat", "de.po"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(test::diagnosticLines(result.out),
              error + "de.po: note: over the base: 1 message ID added; the base has the language "
                      "\"de\" [base-additions]\n");

    // The one code a build needs, alone: "all" names every code.
    result = folder.check({"--quiet", "--ignore", "all", "--error", "base-charset", "--base",
                           "base/translations.dat", "de.po"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, error);
    result = folder.check({"--ignore", "all", "--base", "base/translations.dat", "de.po"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(test::diagnosticLines(result.out), "");

    // The JSON document says what the note says, and which base it read.
    result = folder.check({"--json", "--base", "base/translations.dat", "de.po"});
    EXPECT_NE(result.out.find("\"over_base\": {\"added_message_ids\": 1, \"added_language\": "
                              "false}}\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("  \"base\": {\"file\": \"base/translations.dat\", \"loaded\": "
                              "true},\n  \"archive\": "),
              std::string::npos)
        << result.out;
}

// A base that does not load is one error with the loader's message, at the
// path given; the PO files are still checked as without a base.
TEST(CheckBase, ABaseThatDoesNotLoadIsAnError) {
    const std::string base = header("German", "iso-8859-1") + "\nmsgid \"Exit\"\nmsgstr \"Ende\"\n";
    BaseFolder folder({{"de.po", base}}, {{"mod/de.po", base}});
    struct Case {
        std::string name;
        std::string bytes; // nothing written when empty
        std::string message;
    };
    std::string archive = test::readFile(folder.path() / "base/translations.dat");
    const std::vector<Case> cases{
        {"missing.dat", "", "cannot open \"missing.dat\""},
        {"text.dat", "not an archive\n",
         "at byte 0: bad magic: the file does not begin with \"TRANSLATIONS\""},
        {"cut.dat", archive.substr(0, 40),
         "at byte 40: the file ends inside the message block, which holds 9 bytes from byte 39 "
         "(its size field at byte 21)"},
        {"long.dat", archive + "x",
         "at byte " + std::to_string(archive.size()) +
             ": the file goes on after its last block: 1 byte too many"},
        {"base", "", "cannot read \"base\""},
    };
    for (const Case& c : cases) {
        if (!c.bytes.empty())
            test::writeFile(folder.path() / c.name, c.bytes);
        test::RunResult result = folder.check({"--base", c.name, "mod/de.po"});
        EXPECT_EQ(result.exitCode, 1) << c.name;
        EXPECT_EQ(test::diagnosticLines(result.out),
                  c.name + ": error: the base does not load: " + c.message + " [base-refused]\n")
            << c.name;
        EXPECT_NE(result.out.find("mod/de.po: 1 kept; nothing left out; 100.0 % complete\n"),
                  std::string::npos)
            << c.name;
    }
}

TEST(CheckBase, TheOptionNeedsAnArchiveOnTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"--base"}, "checktranslations: option \"--base\" needs a value\n"},
        {{"--base=", "de.po"}, "checktranslations: option --base needs an archive\n"},
        {{"--config", "check.cfg", "de.po"},
         "checktranslations: \"--base\" cannot stand in a configuration file\n"
         "checktranslations: check.cfg:1: not a setting: base old.dat\n"},
    };
    for (const Case& c : cases) {
        test::RunResult result = test::runCheck({{"check.cfg", "base old.dat\n"}}, c.args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.err.starts_with(c.message + "Usage: ")) << result.err;
    }
}

} // namespace
} // namespace mkt
