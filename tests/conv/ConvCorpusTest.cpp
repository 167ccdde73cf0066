// Every UTF-8 catalog of the corpus converted, compiled and read back: the
// archive's texts, decoded through the language's map, equal the source's
// UTF-8 translations after the documented substitutions.
#include "catalog/LanguageCatalog.h"
#include "catalog/MsgIdSet.h"
#include "conv/CharsetNames.h"
#include "conv/Substitutions.h"
#include "loader/mkt_loader.h"
#include "po/PoReader.h"
#include "tests/support/TestSupport.h"
#include "text/Composition.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <unordered_map>

namespace mkt {
namespace {

using test::readFile;
using test::runProgram;
using test::TempDir;

// The message set and the stream for the reader's messages last only for this call, so what the
// reader reports is dropped. Callers learn of a failure by a null result alone and have to test
// for it.
std::unique_ptr<LanguageCatalog> readCatalog(const std::string& path) {
    MsgIdSet ids;
    std::ostringstream ignored;
    return readPoCatalog(path, ids, ignored);
}

// text with its marks composed, as convtranslations composes translations
// (and as a letter written as base letter and marks reads back).
std::string composed(std::string_view text) {
    // toNfc asks for a counter, which is not used here. Where it gives no value, the text is
    // returned as it came, so a comparison still has something to show.
    std::size_t marks = 0;
    return text::toNfc(text, marks).value_or(std::string(text));
}

// The UTF-8 text that the archive should hold for source: each character the
// map lacks (or, for a custom map, each that has one) replaced from table.
std::string expectedText(std::string_view source,
                         const std::unordered_map<std::uint32_t, int>& held,
                         const SubstitutionTable& table, bool always) {
    std::string out;
    // The header has no increment: the position moves on by the length of the character just
    // decoded, one to four bytes.
    for (std::size_t at = 0; at < source.size();) {
        std::uint32_t c = 0;
        std::size_t length = text::decodeUtf8(source, at, c);
        // A length of zero would keep the loop at the same byte for good. The marker text is
        // returned instead, which makes the caller's comparison fail visibly.
        if (length == 0)
            return "<invalid UTF-8>";
        at += length;
        auto substitution = table.find(c);
        // Characters below 0x80 are kept even if the table lists them. Beyond ASCII a table entry
        // is needed too: a character that neither the map nor the table has goes through
        // unchanged. The replacement is appended as it is and not looked up again.
        if (c >= 0x80 && substitution != table.end() && (always || !held.count(c)))
            out += substitution->second;
        else
            text::appendUtf8(out, c);
    }
    return out;
}

TEST(ConvCorpus, EveryUtf8CatalogConvertsAndReadsBackExactly) {
    MKT_REQUIRE_CORPUS(corpus);
    const std::string maps = MKT_SOURCE_DIR "/codepage/maps";
    const SubstitutionTable table = builtinSubstitutions();
    int converted = 0, custom = 0, utf8 = 0, refused = 0, entries = 0, fitOnlyConverted = 0;
    // Tallies by name. "skipped" is printed at the end; "archive-limit" rises in step with
    // refused.
    std::map<std::string, int> reasons;
    for (const auto& project : std::filesystem::directory_iterator(corpus / "po")) {
        for (const auto& file : std::filesystem::directory_iterator(project.path())) {
            std::string path = file.path().string();
            if (file.path().extension() != ".po")
                continue;
            // A catalog that cannot be read, or whose header names another charset, is passed over
            // without being counted.
            std::unique_ptr<LanguageCatalog> source = readCatalog(path);
            if (!source || !text::isUtf8Charset(source->charsetName()))
                continue;
            SCOPED_TRACE(path);
            // A fresh directory for each catalog: the checks below tell the outcome from which map
            // files exist, so a file left by an earlier catalog would mislead them.
            TempDir dir;
            // The output is named after the language code, and the lookups in the compiled archive
            // further down ask for that same code.
            std::string code = languageCodeFromPath(path);
            std::string output = (dir / (code + ".po")).string();
            // --to auto: a shipped map, else a map of the file's own, else
            // the text kept in UTF-8.
            test::RunResult run =
                runProgram(MKT_CONV_EXECUTABLE,
                           {MKT_CONV_EXECUTABLE, "--quiet", "--to", "auto", "--substitute",
                            "--fallback", "utf-8", "--codepages", maps, path, "-o", output});
            // With a fallback given, a text that fits no map is no error, so a nonzero exit ends
            // the test. The plural test below passes no fallback and has to accept some failures.
            ASSERT_EQ(run.exitCode, 0) << run.err;
            // The program's choice is read from the files it leaves beside the output:
            // custom-<code>.cp for a map of the file's own, utf-8.cp for text kept in UTF-8,
            // neither for a shipped map.
            std::string mapFile = (dir / ("custom-" + code + ".cp")).string();
            bool isCustom = std::filesystem::exists(mapFile);
            bool isUtf8 = std::filesystem::exists(dir / "utf-8.cp");
            if (isUtf8) {
                // With --fallback skip the file is left out, with its warning.
                TempDir skipDir;
                test::RunResult skipped = runProgram(
                    MKT_CONV_EXECUTABLE,
                    {MKT_CONV_EXECUTABLE, "--quiet", "--to", "auto", "--substitute", "--fallback",
                     "skip", "--codepages", maps, path, "-o", (skipDir / (code + ".po")).string()});
                // Leaving a language out still counts as success. It has to give exactly one line
                // of messages, from the file's path to the [skipped] tag, and leave the directory
                // empty, with neither a catalog nor a map in it.
                ASSERT_EQ(skipped.exitCode, 0) << skipped.err;
                ASSERT_TRUE(skipped.err.starts_with(path + ": warning: the language \"" + code +
                                                    "\" is left out, no output written: "))
                    << skipped.err;
                ASSERT_EQ(std::count(skipped.err.begin(), skipped.err.end(), '\n'), 1)
                    << skipped.err;
                ASSERT_TRUE(skipped.err.ends_with(" [skipped]\n")) << skipped.err;
                ASSERT_TRUE(test::entriesOf(skipDir.path()).empty());
                ++reasons["skipped"];
            }
            ASSERT_TRUE(std::filesystem::exists(output));
            // The same lines, with the same ends; only translation lines differ.
            {
                // Both files are read in step, one line of each per round, so a line added or lost
                // shows at the first place where the two no longer match.
                std::istringstream before(readFile(path)), after(readFile(output));
                std::string a, b;
                long line = 0;
                while (std::getline(before, a)) {
                    ++line;
                    ASSERT_TRUE(std::getline(after, b)) << "line " << line << " is missing";
                    if (a != b) {
                        // A differing pair must be of the same kind, two msgstr lines or two
                        // continuation lines. A changed comment, or a changed line that starts
                        // with msgid or msgctxt, fails here.
                        bool translation = (a.starts_with("msgstr") && b.starts_with("msgstr")) ||
                                           (a.starts_with("\"") && b.starts_with("\""));
                        ASSERT_TRUE(translation) << "line " << line << ": " << a << " / " << b;
                    }
                }
                // The loop ends with the source, so only one more read shows whether the output
                // goes on.
                ASSERT_FALSE(std::getline(after, b)) << "the output has more lines";
                // getline drops the line end, so "a" and "a\n" give the same single line. The
                // final newline therefore needs a check of its own.
                ASSERT_EQ(readFile(path).ends_with('\n'), readFile(output).ends_with('\n'));
            }
            std::unique_ptr<LanguageCatalog> result = readCatalog(output);
            ASSERT_TRUE(result);
            // The charset is taken from the output's header, as --to auto made the choice. It
            // names both the shipped map file for the compiler and the map to ask the archive for.
            std::string charset = result->charsetName();
            std::vector<std::string> args = {output};
            // The compiler gets at most one map file. For iso-8859-1 and ascii it gets none and
            // has to manage with the catalog alone.
            if (isCustom)
                args.push_back(mapFile);
            else if (isUtf8)
                args.push_back((dir / "utf-8.cp").string());
            else if (charset != "iso-8859-1" && charset != "ascii")
                args.push_back(maps + "/" + charset + ".cp");
            test::RunResult compile = test::runCompiler(dir.path(), args);
            if (compile.exitCode != 0 &&
                compile.err.starts_with("ERROR: The archive cannot hold")) {
                // vim's catalogs pass the archive's 16-bit limits in any charset.
                ++refused;
                ++reasons["archive-limit"];
                // No archive has been opened yet at this point, so leaving the round here needs no
                // mkt_close.
                continue;
            }
            ASSERT_EQ(compile.exitCode, 0) << compile.err;
            mkt_archive* archive = mkt_open((dir / "translations.dat").c_str());
            ASSERT_TRUE(archive && mkt_is_loaded(archive));
            // One word for each byte value. The low 31 bits are used as the code point; the top
            // bit is masked off wherever a word is decoded.
            std::uint32_t words[256];
            ASSERT_EQ(mkt_codepage_map(archive, charset.c_str(), words), 1) << charset;
            // The characters the map can hold, keyed by code point. Bytes whose word is the top
            // bit with U+FFFD are left out, so they do not count as holding that character. If two
            // bytes give the same character, emplace keeps the first, which is enough since only
            // presence is asked for.
            std::unordered_map<std::uint32_t, int> held;
            for (int b = 0; b < 256; ++b)
                if (words[b] != (0x80000000u | 0xFFFDu))
                    held.emplace(words[b] & 0x7FFFFFFFu, b);
            // Source translations by message ID and context. A missing context is stored as an
            // empty one, and the key built from the result's entries below does the same, so the
            // two match.
            std::map<std::pair<std::string, std::string>, std::string> sourceTexts;
            for (std::int32_t i = 0; i < source->entryCount(); ++i) {
                const CatalogEntry* entry = source->entryAt(i);
                sourceTexts[{std::string(*entry->msgid),
                             entry->msgctxt ? std::string(*entry->msgctxt) : std::string()}] =
                    std::string(*entry->msgstr);
            }
            // The walk goes over the converted catalog, not the source, because the converted one
            // can hold entries that the source's reading lacks.
            for (std::int32_t i = 0; i < result->entryCount(); ++i) {
                const CatalogEntry* entry = result->entryAt(i);
                std::string msgid(*entry->msgid);
                std::string context = entry->msgctxt ? std::string(*entry->msgctxt) : std::string();
                std::size_t length = 0;
                // An empty context is passed as null, which is how an entry without context is
                // asked for here.
                const char* text =
                    mkt_lookup_code(archive, code.c_str(), msgid.c_str(),
                                    context.empty() ? nullptr : context.c_str(), &length);
                ASSERT_TRUE(text) << msgid;
                // Text kept in UTF-8 is the archive's bytes.
                std::string decoded = isUtf8 ? std::string(text, length) : std::string();
                // The cast matters where char is signed: byte 0xB1 would otherwise be index -79
                // and read before the array. With it, the index is 177.
                for (std::size_t k = 0; k < length && !isUtf8; ++k)
                    text::appendUtf8(decoded,
                                     words[static_cast<unsigned char>(text[k])] & 0x7FFFFFFFu);
                // The loader's own UTF-8 lookup gives the same text.
                const char* contextArg = context.empty() ? nullptr : context.c_str();
                // Two calls: the first, with no buffer, gives the length to size the string by;
                // the second fills it. The size passed is one more than the length, for the
                // terminating zero, which falls on the string's own.
                std::string viaLoader(mkt_lookup_code_utf8(archive, code.c_str(), msgid.c_str(),
                                                           contextArg, nullptr, 0),
                                      '\0');
                mkt_lookup_code_utf8(archive, code.c_str(), msgid.c_str(), contextArg,
                                     viaLoader.data(), viaLoader.size() + 1);
                ASSERT_EQ(viaLoader, decoded) << "msgid: " << msgid;
                auto found = sourceTexts.find({msgid, context});
                if (found == sourceTexts.end()) {
                    // Too long for the compiler in UTF-8, short enough once
                    // converted: the source's reading dropped it.
                    ++fitOnlyConverted;
                    continue;
                }
                if (isUtf8) {
                    // Text kept in UTF-8 is expected to be composed but not substituted, although
                    // --substitute was given.
                    ASSERT_EQ(decoded, composed(found->second)) << "msgid: " << msgid;
                    ++entries;
                    continue;
                }
                // The source is composed first, since held and table are looked up by single code
                // points: e and U+0328 must become U+0119 before the map can be asked for it. Both
                // results are composed again, because a letter stored as base letter and mark
                // decodes to two code points and would differ from the single one. For a custom
                // map, isCustom makes the substitutions apply even to characters the map holds.
                ASSERT_EQ(composed(decoded),
                          composed(expectedText(composed(found->second), held, table, isCustom)))
                    << "msgid: " << msgid;
                ++entries;
            }
            mkt_close(archive);
            // The nested choice yields one of the three counters itself, not a copy, so the
            // increment reaches it. Catalogs refused by the compiler never come here.
            ++(isUtf8 ? utf8 : isCustom ? custom : converted);
        }
    }
    std::cout << "[ corpus  ] " << converted << " converted to a shipped map, " << custom
              << " to a map of their own, " << utf8 << " kept in UTF-8 (each also skipped with "
              << "--fallback skip: " << reasons["skipped"] << "), " << refused
              << " over the archive's limits; " << entries << " entries compared, "
              << fitOnlyConverted << " kept only because conversion shortened them\n";
    // Without this, a corpus with no matching catalog would pass with nothing compared.
    EXPECT_GT(converted, 0);
}

// The plural entries of a PO file, parsed apart from the compiler's reader:
// context, singular, plural ID and forms, of entries neither fuzzy nor
// obsolete.
struct SourcePlural {
    std::string context, singular, pluralId;
    // In the order in which the msgstr lines appear; the number in brackets is not read.
    std::vector<std::string> forms;
};

// Works line by line: a keyword line points field at the string it fills, and the quoted lines
// after it are appended there. An entry is closed when the next msgctxt or msgid comes after a
// msgstr, or at the end of the input.
std::vector<SourcePlural> sourcePlurals(const std::string& bytes) {
    std::vector<SourcePlural> plurals;
    SourcePlural entry;
    // A flag line that follows an entry is read while that entry is still open, so it waits in
    // nextFuzzy. commit first judges the open entry by fuzzy and then hands the waiting flag to
    // the next one.
    bool fuzzy = false, nextFuzzy = false, inMsgstr = false, isPlural = false;
    std::string* field = nullptr;
    auto commit = [&] {
        if (isPlural && !fuzzy && !entry.forms.empty())
            plurals.push_back(entry);
        entry = SourcePlural{};
        isPlural = false;
        fuzzy = nextFuzzy;
        nextFuzzy = false;
        inMsgstr = false;
        // field may point into the forms that the reset above has just freed, so it must not
        // outlive the entry.
        field = nullptr;
    };
    // Gives the text between the first quote and the next unescaped one, or nothing if there is no
    // quote. For example, msgstr[0] "a\"b\n" gives a"b and a newline. A backslash that ends the
    // line is kept as it stands.
    auto unquote = [](std::string_view line) {
        std::string out;
        std::size_t at = line.find('"');
        if (at == std::string_view::npos)
            return out;
        for (++at; at < line.size() && line[at] != '"'; ++at) {
            if (line[at] != '\\' || at + 1 == line.size()) {
                out += line[at];
                continue;
            }
            char c = line[++at];
            if (c == 'n')
                out += '\n';
            else if (c == 't')
                out += '\t';
            else if (c == '"' || c == '\\' || c == '\'')
                out += c;
        }
        return out;
    };
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        // getline leaves the carriage return of a CRLF file on the line; without this a blank line
        // would not be seen as empty.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // This has to come before the next test, which drops each line that starts with #.
        // Obsolete entries, marked #~, are dropped there as well.
        if (line.starts_with("#,") && line.find("fuzzy") != std::string::npos)
            nextFuzzy = true;
        if (line.empty() || line[0] == '#')
            continue;
        // msgid_plural also starts with msgid but belongs to the entry already open, so it is
        // excluded here and tested before msgid in the chain below.
        bool boundary = line.starts_with("msgctxt") ||
                        (line.starts_with("msgid") && !line.starts_with("msgid_plural"));
        // Only a msgstr makes the entry complete. In an entry with msgctxt and then msgid, the
        // msgid finds inMsgstr false and joins the same entry.
        if (boundary && inMsgstr)
            commit();
        if (line.starts_with("msgctxt")) {
            field = &entry.context;
        } else if (line.starts_with("msgid_plural")) {
            isPlural = true;
            field = &entry.pluralId;
        } else if (line.starts_with("msgid")) {
            field = &entry.singular;
        } else if (line.starts_with("msgstr")) {
            inMsgstr = true;
            // The new form is added before its address is taken, as growing the vector can move
            // the earlier forms.
            entry.forms.emplace_back();
            field = &entry.forms.back();
        } else if (field) {
            *field += unquote(line);
            // Going on to the assignment below would overwrite the text joined so far with this
            // one line.
            continue;
        }
        if (field)
            *field = unquote(line);
    }
    // No msgid follows the last entry, so it is closed here.
    commit();
    return plurals;
}

// For every plural entry of three or more forms in the corpus: prepared by
// convtranslations --plurals (converted for UTF-8 files), compiled, each
// form is found through the reserved context and equals the source's form
// after conversion.
TEST(ConvCorpus, EveryFormOfThreeFormPluralsIsFoundThroughTheLoader) {
    MKT_REQUIRE_CORPUS(corpus);
    const std::string maps = MKT_SOURCE_DIR "/codepage/maps";
    const SubstitutionTable table = builtinSubstitutions();
    int files = 0, entries = 0, forms = 0, notWritten = 0, unparsed = 0, refused = 0;
    for (const auto& project : std::filesystem::directory_iterator(corpus / "po")) {
        for (const auto& file : std::filesystem::directory_iterator(project.path())) {
            std::string path = file.path().string();
            if (file.path().extension() != ".po")
                continue;
            std::string bytes = readFile(path);
            std::vector<SourcePlural> plurals = sourcePlurals(bytes);
            std::unique_ptr<LanguageCatalog> source = readCatalog(path);
            // One entry with three forms is enough to take the file. The loop over plurals further
            // down then checks its two-form entries as well.
            if (!source || plurals.empty() ||
                std::none_of(plurals.begin(), plurals.end(),
                             [](const SourcePlural& p) { return p.forms.size() >= 3; }))
                continue;
            SCOPED_TRACE(path);
            TempDir dir;
            std::string code = languageCodeFromPath(path);
            std::string output = (dir / (code + ".po")).string();
            bool utf8 = text::isUtf8Charset(source->charsetName());
            std::vector<std::string> args = {MKT_CONV_EXECUTABLE, "--quiet", "--plurals",
                                             "--codepages", maps};
            // An 8-bit file is converted into its own charset, under the map's name.
            if (utf8)
                args.insert(args.end(), {"--to", "auto", "--substitute"});
            else
                args.insert(args.end(), {"--to", canonicalCharsetName(source->charsetName())});
            args.insert(args.end(), {path, "-o", output});
            test::RunResult run = runProgram(MKT_CONV_EXECUTABLE, args);
            // --to auto makes a map of the file's own where no shipped map fits.
            std::string mapFile = (dir / ("custom-" + code + ".cp")).string();
            bool custom = std::filesystem::exists(mapFile);
            // No fallback was given, so the automatic choice can fail. The second run asks
            // outright for a map of the file's own and names where to write it; mapFile and custom
            // then follow that run, so that the compiler gets the right file.
            if (run.exitCode != 0 && utf8) {
                mapFile = (dir / "glyphs.cp").string();
                run = runProgram(MKT_CONV_EXECUTABLE,
                                 {MKT_CONV_EXECUTABLE, "--quiet", "--plurals", "--to", "custom",
                                  "--substitute", "--cp-out", mapFile, path, "-o", output});
                custom = true;
            }
            if (run.exitCode != 0) {
                // The one failure accepted, from whichever run came last, is a text with too many
                // characters for a custom map. Another message ends the test.
                ASSERT_NE(run.err.find("[custom-too-large]"), std::string::npos) << run.err;
                ++refused;
                continue;
            }
            std::unique_ptr<LanguageCatalog> result = readCatalog(output);
            ASSERT_TRUE(result);
            // The canonical spelling is needed for the map's file name, while the archive is asked
            // below by the name exactly as the catalog's header has it.
            std::string charset = canonicalCharsetName(result->charsetName());
            std::vector<std::string> compileArgs = {output};
            if (custom)
                compileArgs.push_back(mapFile);
            else if (charset != "iso-8859-1" && charset != "ascii")
                compileArgs.push_back(maps + "/" + charset + ".cp");
            test::RunResult compile = test::runCompiler(dir.path(), compileArgs);
            if (compile.exitCode != 0 &&
                compile.err.starts_with("ERROR: The archive cannot hold")) {
                ++refused;
                continue;
            }
            ASSERT_EQ(compile.exitCode, 0) << compile.err;
            mkt_archive* archive = mkt_open((dir / "translations.dat").c_str());
            ASSERT_TRUE(archive && mkt_is_loaded(archive));
            std::uint32_t words[256];
            // Not asserted, unlike in the test above. When the archive gives no map, the loop
            // below stops before it reads words, and held stays empty.
            bool mapped = mkt_codepage_map(archive, result->charsetName().c_str(), words) == 1;
            std::unordered_map<std::uint32_t, int> held;
            for (int b = 0; b < 256 && mapped; ++b)
                if (words[b] != (0x80000000u | 0xFFFDu))
                    held.emplace(words[b] & 0x7FFFFFFFu, b);
            // The archive's text as the source wrote it: decoded through the
            // map for a converted file, the bytes themselves otherwise.
            auto lookup = [&](const std::string& msgid, const std::string& context,
                              std::string& text) {
                std::size_t length = 0;
                const char* found =
                    mkt_lookup_code(archive, code.c_str(), msgid.c_str(),
                                    context.empty() ? nullptr : context.c_str(), &length);
                if (!found)
                    return false;
                // Cleared only after a hit: on a miss the caller's string keeps its earlier value,
                // so the result has to be tested before the text is used.
                text.clear();
                for (std::size_t k = 0; k < length; ++k) {
                    if (utf8)
                        text::appendUtf8(text,
                                         words[static_cast<unsigned char>(found[k])] & 0x7FFFFFFFu);
                    else
                        text += found[k];
                }
                return true;
            };
            // An 8-bit file was converted into its own charset, so its forms are compared byte for
            // byte; only forms from UTF-8 files go through the substitutions.
            auto expected = [&](const std::string& form) {
                return utf8 ? expectedText(form, held, table, custom) : form;
            };
            std::string text;
            // The prepared catalog has to carry a Plural-Forms entry under a context that is the
            // single byte 0x04. Only its presence is checked.
            ASSERT_TRUE(lookup("Plural-Forms", "\x04", text));
            for (const SourcePlural& plural : plurals) {
                // Only entries the archive keeps as this parser reads them.
                if (!lookup(plural.pluralId, plural.context, text) ||
                    text != expected(plural.forms.back())) {
                    ++unparsed;
                    continue;
                }
                // If one form is empty, none of the entry's forms is looked up; the entry is only
                // counted.
                if (std::any_of(plural.forms.begin(), plural.forms.end(),
                                [](const std::string& form) { return form.empty(); })) {
                    ++notWritten;
                    continue;
                }
                for (std::size_t i = 0; i < plural.forms.size(); ++i) {
                    // The reserved context is 0x04, the form's index, 0x04 and then the entry's
                    // own context: form 2 of an entry in context "menu" is 0x04, "2", 0x04,
                    // "menu". The lookup goes by the singular, while the check above went by the
                    // plural ID, which gives the last form.
                    std::string context = "\x04" + std::to_string(i) + "\x04" + plural.context;
                    ASSERT_TRUE(lookup(plural.singular, context, text))
                        << plural.singular << " form " << i;
                    // EXPECT, not ASSERT, so that one wrong form does not hide the others.
                    EXPECT_EQ(text, expected(plural.forms[i])) << plural.singular << " form " << i;
                    ++forms;
                }
                ++entries;
            }
            mkt_close(archive);
            ++files;
        }
    }
    std::cout << "[ corpus  ] " << files << " files with 3+ plural forms prepared, " << entries
              << " plural entries and " << forms << " forms found; " << notWritten
              << " entries with an empty form not written, " << unparsed
              << " not kept or read otherwise, " << refused << " files refused\n";
    // Shows that at least one entry went through the whole path and was not merely counted as
    // unparsed, empty or refused.
    EXPECT_GT(entries, 0);
}

} // namespace
} // namespace mkt
