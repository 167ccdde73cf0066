// convtranslations --visual-order and --shape run as a program: the bytes it
// writes against the same file written in visual order by hand, files
// without right-to-left text left byte for byte, the wrong uses, and the
// corpus's Arabic, Hebrew and Persian catalogs read back through the loader
// as FriBidi orders each line.
#include "catalog/LanguageCatalog.h"
#include "catalog/MsgIdSet.h"
#include "conv/VisualOrder.h"
#include "loader/mkt_loader.h"
#include "po/PoReader.h"
#include "tests/conv/ConvRun.h"
#include "tests/support/TestSupport.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

namespace mkt {
namespace {

using conv::bidiUnavailable;
using test::readFile;
using test::runProgram;
using test::TempDir;
using test::writeFile;

// The macro ends in GTEST_SKIP, which returns from the enclosing function, so it works only
// directly in a test body and before the test does any work. The caller supplies the closing
// semicolon, and the reason bidiUnavailable() gives becomes the skip message.
#define SKIP_WITHOUT_FRIBIDI()                                                                     \
    if (std::optional<std::string> why = bidiUnavailable())                                        \
    GTEST_SKIP() << *why

// Runs the converter with the test's folder as its working directory, so names such as "in.po" and
// "he.po" in the arguments mean files in dir.
test::RunResult convert(const TempDir& dir, std::vector<std::string> args) {
    return test::runConv(dir.path(), std::move(args));
}

// A Hebrew catalog: a comment, a context, a c-format entry, a translation
// over two lines, a fuzzy entry and a plural, with its msgstr lines in
// logical order, and the same file as it reads in visual order.
const char kHebrewHead[] = "# \xd7\xa2\xd7\x91\xd7\xa8\xd7\x99\xd7\xaa comment stays\n"
                           "msgid \"\"\n"
                           "msgstr \"\"\n"
                           "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                           "\"Language: he\\n\"\n"
                           "\n"
                           "#, c-format\n"
                           "msgctxt \"menu\"\n"
                           "msgid \"Open %s (%d)\"\n";
// Ends on an empty msgstr line, so the next text appended must be the quoted lines that continue
// it. hebrew() adds them in one order or the other.
const char kHebrewBody[] = "msgid \"Two\\nlines\"\n"
                           "msgstr \"\"\n";
// The fuzzy entry reads alef, bet in both versions of the file, so the tests expect its
// translation to keep its logical order under --visual-order.
const char kHebrewTail[] = "#, fuzzy\n"
                           "msgid \"Fuzzy\"\n"
                           "msgstr \"\xd7\x90\xd7\x91\"\n";

// Builds the logical or the visual version from the same pieces. Only two translations differ, so
// a failed comparison points at one of them or at something that should not have changed. In the
// first, the letters pe, tav, het before "%s (%d)" become het, tav, pe after it.
std::string hebrew(bool visual) {
    std::string text = kHebrewHead;
    // "open %s (%d)": the directives read as one left-to-right run, with
    // the brackets between them.
    text += visual ? "msgstr \"%s (%d) \xd7\x97\xd7\xaa\xd7\xa4\"\n\n"
                   : "msgstr \"\xd7\xa4\xd7\xaa\xd7\x97 %s (%d)\"\n\n";
    text += kHebrewBody;
    // Each line is turned on its own: the line ending in alef stays first, and its \n escape stays
    // at the end of the string. Reordering the whole translation at once would swap the two lines.
    text += visual ? "\"\xd7\x90 \xd7\x94\xd7\xa8\xd7\x95\xd7\xa9\\n\"\n"
                     "\"\xd7\x91 \xd7\x94\xd7\xa8\xd7\x95\xd7\xa9\"\n\n"
                   : "\"\xd7\xa9\xd7\x95\xd7\xa8\xd7\x94 \xd7\x90\\n\"\n"
                     "\"\xd7\xa9\xd7\x95\xd7\xa8\xd7\x94 \xd7\x91\"\n\n";
    text += kHebrewTail;
    return text;
}

// Converts the logical file with --visual-order and the hand-made visual file without it, for each
// target, and expects equal output. Any error in the expected order therefore has to be looked for
// in hebrew(), not in charset tables.
TEST(ConvVisual, HebrewConvertsAsIfWrittenInVisualOrder) {
    SKIP_WITHOUT_FRIBIDI();
    TempDir dir;
    // The same name in two folders: a custom map names its input.
    std::filesystem::create_directories(dir / "v");
    writeFile(dir / "in.po", hebrew(false));
    writeFile(dir / "v" / "in.po", hebrew(true));
    // The loop reads the first two arguments of a row for its trace and its special cases, so a
    // row has to start with the option and then the charset.
    struct Target {
        std::vector<std::string> args;
    };
    // The custom row names its map with --cp-out, so that both runs write it to x.cp, where the
    // test can find it.
    const Target targets[] = {{{"--to", "windows-1255"}},
                              {{"--to", "iso-8859-8"}},
                              {{"--to", "utf-8"}},
                              {{"--to", "custom", "--cp-out", "x.cp"}}};
    for (const Target& target : targets) {
        SCOPED_TRACE(target.args.front() + " " + target.args[1]);
        std::vector<std::string> visualArgs = {"--quiet", "--visual-order", "in.po", "-o", "he.po"};
        visualArgs.insert(visualArgs.end(), target.args.begin(), target.args.end());
        test::RunResult run = convert(dir, visualArgs);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // The output and the map are read into strings now because the second run writes to the
        // same he.po and x.cp.
        std::string converted = readFile(dir / "he.po");
        std::string map = target.args[1] == "custom" ? readFile(dir / "x.cp") : "";
        // The hand-made visual file without the option: the same bytes.
        std::vector<std::string> plainArgs = {"--quiet", "v/in.po", "-o", "he.po"};
        plainArgs.insert(plainArgs.end(), target.args.begin(), target.args.end());
        if (target.args[1] == "utf-8") {
            // Nothing to convert: the visual file is the output.
            EXPECT_EQ(converted, hebrew(true));
            continue;
        }
        run = convert(dir, plainArgs);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(converted, readFile(dir / "he.po"));
        // The map's first line names its input.
        if (!map.empty()) {
            // Compares from the first line feed on, which leaves out the line naming in.po or
            // v/in.po. Both maps need at least one line feed, since substr throws when find
            // returns npos.
            std::string other = readFile(dir / "x.cp");
            EXPECT_EQ(map.substr(map.find('\n')), other.substr(other.find('\n')));
        }
    }
}

// The input's header says "Language: he", and --display-name auto puts the language's own name
// there. In windows-1255 that name is f2 e1 f8 e9 fa in logical order, so the drawn form runs from
// fa to f2.
TEST(ConvVisual, TheDisplayNameIsDrawnAsTheTranslations) {
    SKIP_WITHOUT_FRIBIDI();
    TempDir dir;
    writeFile(dir / "in.po", hebrew(false));
    test::RunResult run = convert(dir, {"--quiet", "--visual-order", "--display-name", "auto",
                                        "--to", "windows-1255", "in.po", "-o", "he.po"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // "ivrit" drawn from its last letter.
    EXPECT_NE(readFile(dir / "he.po").find("\"Language: \xfa\xe9\xf8\xe1\xf2\\n\""),
              std::string::npos)
        << readFile(dir / "he.po");
}

// --shape is given without --visual-order, yet the expected text is in visual order too. "salam"
// is stored as seen, lam, alef, meem; lam and alef join into one form, and the three results come
// out from the left as U+FEE1, U+FEFC, U+FEB3.
TEST(ConvVisual, ArabicShapedIntoACustomMap) {
    SKIP_WITHOUT_FRIBIDI();
    TempDir dir;
    // "salam" and "la": initial seen, final lam-alef, isolated meem; the
    // isolated lam-alef.
    writeFile(dir / "in.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                             "msgid \"Hello\"\nmsgstr \"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85\"\n\n"
                             "msgid \"No\"\nmsgstr \"\xd9\x84\xd8\xa7\"\n");
    test::RunResult run =
        convert(dir, {"--quiet", "--shape", "--to", "custom", "in.po", "-o", "ar.po"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Without --cp-out the custom map is called custom-ar.cp, after the language code of the
    // output ar.po. The compiler leaves translations.dat in the same folder for the loader to
    // open.
    ASSERT_EQ(test::runCompiler(dir.path(), {"ar.po", "custom-ar.cp"}).exitCode, 0);
    mkt_archive* archive = mkt_open((dir / "translations.dat").c_str());
    ASSERT_TRUE(archive && mkt_is_loaded(archive));
    char text[64];
    // The lookup returns UTF-8, so the stored bytes go back through the custom map. This checks
    // the map and the catalog together: a form given the wrong byte in either would show here.
    mkt_lookup_code_utf8(archive, "ar", "Hello", nullptr, text, sizeof text);
    EXPECT_STREQ(text, "\xef\xbb\xa1\xef\xbb\xbc\xef\xba\xb3");
    mkt_lookup_code_utf8(archive, "ar", "No", nullptr, text, sizeof text);
    EXPECT_STREQ(text, "\xef\xbb\xbb");
    mkt_close(archive);
}

// Exit code 2 stands for a faulty command line and comes with the hint to try --help. Exit code 1
// stands for an input that cannot be converted, and its message names the file and a code in
// brackets.
TEST(ConvVisual, WrongUses) {
    SKIP_WITHOUT_FRIBIDI();
    TempDir dir;
    // The translation's bytes eb ef are the Hebrew letters kaf and final nun in ISO-8859-8, so the
    // last run has right-to-left text to refuse.
    writeFile(dir / "in.po",
              "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-8\\n\"\n\n"
              "msgid \"Yes\"\nmsgstr \"\xeb\xef\"\n");
    test::RunResult run = convert(dir, {"--paragraph", "up", "in.po", "-o", "he.po"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "convtranslations: --paragraph takes ltr, rtl or auto, not \"up\"\n"
                       "Try \"convtranslations --help\".\n");
    run = convert(dir, {"--visual-order=yes", "in.po", "-o", "he.po"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "convtranslations: option \"--visual-order\" takes no value\n"
                       "Try \"convtranslations --help\".\n");
    // Text in an 8-bit charset is not read as characters here.
    run = convert(dir, {"--visual-order", "--to", "windows-1255", "in.po", "-o", "he.po"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "in.po: error: --visual-order reorders UTF-8 text only; the input's "
                       "charset is \"ISO-8859-8\" and it holds right-to-left text "
                       "[visual-order-charset]\n");
    // All three runs name he.po as their output, so this one check covers them all.
    EXPECT_FALSE(std::filesystem::exists(dir / "he.po"));
}

// The reader's messages go to a stream that is dropped, so callers learn of a failed read only
// from a null pointer and must test for it.
std::unique_ptr<LanguageCatalog> readCatalog(const std::string& path) {
    MsgIdSet ids;
    std::ostringstream ignored;
    return readPoCatalog(path, ids, ignored);
}

// True when the bytes hold a character of the Hebrew, Arabic, Syriac or
// Thaana blocks (lead bytes 0xD6 to 0xDF).
bool mayHoldRightToLeft(const std::string& bytes) {
    // In UTF-8 these lead bytes cover U+0580 to U+07FF. In an 8-bit charset they can be other
    // letters, such as 0xD6 for "Ö" in windows-1252; such a file is merely left out of the
    // comparison. The cast matters because a signed char would be negative here and never match.
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0xD6 && static_cast<unsigned char>(c) <= 0xDF)
            return true;
    return false;
}

// Converts each chosen file twice, into a/ without the options and into b/ with them, and expects
// the same exit code, messages and bytes.
TEST(ConvVisual, FilesWithoutRightToLeftTextStayByteForByte) {
    SKIP_WITHOUT_FRIBIDI();
    MKT_REQUIRE_CORPUS(corpus);
    int compared = 0;
    for (const auto& project : std::filesystem::directory_iterator(corpus / "po")) {
        for (const auto& file : std::filesystem::directory_iterator(project.path())) {
            std::string path = file.path().string();
            std::string code = languageCodeFromPath(path);
            if (file.path().extension() != ".po" || conv::isRightToLeftLanguage(code) ||
                mayHoldRightToLeft(readFile(path)))
                continue;
            SCOPED_TRACE(path);
            TempDir dir;
            // The output path has to stay last, since the second argument list is made by copying
            // this one and replacing its last element.
            std::vector<std::string> plain = {"--to", "auto", "--substitute",
                                              path,   "-o",   "a/" + code + ".po"};
            std::vector<std::string> visual = plain;
            visual.back() = "b/" + code + ".po";
            // A forced right-to-left paragraph is the strictest setting: by the bidi rules it
            // would move the full stop of "Hello." to the front. The converter still has to leave
            // a line without right-to-left characters alone.
            visual.insert(visual.begin(), {"--visual-order", "--shape", "--paragraph", "rtl"});
            test::RunResult a = convert(dir, plain);
            test::RunResult b = convert(dir, visual);
            ASSERT_EQ(a.exitCode, b.exitCode);
            // Messages can name the output path, so b/ is turned into a/ before comparing. Each
            // round removes one match and cannot make a new one, so the loop ends.
            std::string messages = b.err;
            for (std::size_t at = messages.find("b/"); at != std::string::npos;
                 at = messages.find("b/", at))
                messages.replace(at, 2, "a/");
            ASSERT_EQ(a.err, messages);
            // The exit codes are equal by now, so a zero in one run means both wrote a file. After
            // a shared failure only the messages are compared.
            if (a.exitCode == 0) {
                ASSERT_EQ(readFile(dir / "a" / (code + ".po")),
                          readFile(dir / "b" / (code + ".po")));
            }
            ++compared;
        }
    }
    // Keeps the test from passing when the filters above let no file through.
    EXPECT_GT(compared, 0);
}

// The kept-whole spans of a line, as text.
std::vector<std::string> spanTexts(const std::vector<std::uint32_t>& line) {
    // A span is a pair of indexes into the line's characters, the second one past the end. It is
    // turned back into UTF-8 so that it can be searched for in the text the loader returns.
    std::vector<std::string> texts;
    for (auto [first, last] : conv::keptWholeSpans(line)) {
        std::string text;
        for (std::size_t i = first; i < last; ++i)
            text::appendUtf8(text, line[i]);
        texts.push_back(text);
    }
    return texts;
}

// Splits UTF-8 into code points. The step is at least one byte, so the loop moves on even where
// decodeUtf8 reports a length of zero.
std::vector<std::uint32_t> decode(std::string_view text) {
    std::vector<std::uint32_t> result;
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t c = 0xFFFD;
        at += std::max<std::size_t>(text::decodeUtf8(text, at, c), 1);
        result.push_back(c);
    }
    return result;
}

// The codes of checktranslations' format, placeholder and line feed
// diagnostics on args.
std::multiset<std::string> checkCodes(const std::filesystem::path& dir,
                                      std::vector<std::string> args) {
    // The program's own path goes in front as its first argument, then --quiet, then the caller's
    // files.
    args.insert(args.begin(), {MKT_CHECK_EXECUTABLE, "--quiet"});
    test::RunOptions options;
    options.workingDirectory = dir;
    test::RunResult run = runProgram(MKT_CHECK_EXECUTABLE, args, options);
    // A multiset compares how often each code occurs but not the order. From a line ending in
    // "[newline-mismatch]" only that bracketed part is kept, since the paths and texts before it
    // differ between the two runs being compared.
    std::multiset<std::string> codes;
    std::istringstream lines(run.out + run.err);
    std::string line;
    while (std::getline(lines, line))
        if (line.find("format-mismatch]") != std::string::npos ||
            line.find("[placeholder-mismatch]") != std::string::npos ||
            line.find("[newline-mismatch]") != std::string::npos)
            codes.insert(line.substr(line.rfind('[')));
    return codes;
}

// Takes each catalog through the converter, the compiler and the loader, then compares every
// looked-up line with what conv::reorderLine gives for the source line. It thus finds losses in
// any step of that chain.
TEST(ConvVisual, CorpusRightToLeftCatalogsReadBackInVisualOrder) {
    SKIP_WITHOUT_FRIBIDI();
    MKT_REQUIRE_CORPUS(corpus);
    const std::string maps = test::kConvMaps;
    int files = 0;
    for (const auto& project : std::filesystem::directory_iterator(corpus / "po")) {
        for (const auto& file : std::filesystem::directory_iterator(project.path())) {
            std::string path = file.path().string();
            std::string code = languageCodeFromPath(path);
            if (file.path().extension() != ".po" || (code != "ar" && code != "he" && code != "fa"))
                continue;
            std::unique_ptr<LanguageCatalog> source = readCatalog(path);
            // Only UTF-8 sources are taken, since --visual-order refuses right-to-left text in
            // other charsets.
            if (!source || !text::isUtf8Charset(source->charsetName()))
                continue;
            SCOPED_TRACE(path);
            TempDir dir;
            std::string output = code + ".po";
            // Shaped where the forms fit a custom map, else only reordered;
            // a named map where one holds every character.
            bool shape = code != "he";
            std::vector<std::string> args;
            test::RunResult run;
            // For Arabic and Persian the attempts are shaped to auto, shaped to custom, reordered
            // to auto, reordered to custom. For Hebrew none is shaped. The arguments of the run
            // that worked stay in args for the logical run further down.
            for (int attempt = 0; attempt < 4; ++attempt) {
                bool shaped = shape && attempt < 2;
                args = {"--quiet", "--visual-order", path, "-o", output};
                if (shaped)
                    args.push_back("--shape");
                if (attempt % 2 == 0)
                    args.insert(args.end(), {"--to", "auto"});
                else
                    args.insert(args.end(), {"--to", "custom", "--cp-out", "own.cp"});
                run = convert(dir, args);
                if (run.exitCode == 0) {
                    // Records whether the successful run was shaped, because the expected lines
                    // below have to be computed the same way.
                    shape = shaped;
                    break;
                }
            }
            ASSERT_EQ(run.exitCode, 0) << run.err;
            std::unique_ptr<LanguageCatalog> result = readCatalog((dir / output).string());
            ASSERT_TRUE(result);
            std::string charset = result->charsetName();
            // --to auto makes custom-CODE.cp where no shipped map holds the text.
            std::string map = std::filesystem::exists(dir / "own.cp") ? std::string("own.cp")
                              : std::filesystem::exists(dir / ("custom-" + code + ".cp"))
                                  ? "custom-" + code + ".cp"
                                  : maps + "/" + charset + ".cp";
            test::RunResult compile = test::runCompiler(dir.path(), {output, map});
            ASSERT_EQ(compile.exitCode, 0) << compile.err;
            // The format checks find on the visual file what they find on
            // the file converted in logical order: nothing new.
            std::vector<std::string> logical = args;
            // Both options have to go to get logical order, as --shape reorders even when it
            // stands alone.
            logical.erase(std::find(logical.begin(), logical.end(), "--visual-order"));
            if (shape)
                logical.erase(std::find(logical.begin(), logical.end(), "--shape"));
            *(std::find(logical.begin(), logical.end(), "-o") + 1) = "logical/" + output;
            // The element is changed in place, so the iterator stays valid and still tells below
            // whether the run used its own map.
            auto own = std::find(logical.begin(), logical.end(), "own.cp");
            if (own != logical.end())
                *own = "logical/own.cp";
            // The comparison is made only where the logical text can be converted as well; a
            // failure here is not an error of the visual output.
            if (convert(dir, logical).exitCode == 0) {
                std::string logicalMap = own != logical.end() ? std::string("logical/own.cp") : map;
                EXPECT_EQ(checkCodes(dir.path(), {output, map}),
                          checkCodes(dir.path(), {"logical/" + output, logicalMap}));
            }

            mkt_archive* archive = mkt_open((dir / "translations.dat").c_str());
            ASSERT_TRUE(archive && mkt_is_loaded(archive));
            for (std::int32_t i = 0; i < source->entryCount(); ++i) {
                const CatalogEntry* entry = source->entryAt(i);
                std::string msgid(*entry->msgid);
                std::string context = entry->msgctxt ? std::string(*entry->msgctxt) : "";
                const char* contextArg = context.empty() ? nullptr : context.c_str();
                // The first call, with no buffer, only asks for the length. The second passes one
                // byte more than that for the closing null, which lands on the string's own
                // terminator.
                std::size_t size = mkt_lookup_code_utf8(archive, code.c_str(), msgid.c_str(),
                                                        contextArg, nullptr, 0);
                std::string drawn(size, '\0');
                mkt_lookup_code_utf8(archive, code.c_str(), msgid.c_str(), contextArg, drawn.data(),
                                     drawn.size() + 1);
                std::vector<std::string> drawnLines;
                // The added line feed makes getline return a last empty line too: "a\n" gives "a"
                // and "", and an empty text gives one empty line. The source is split the same
                // way, so the counts can be compared.
                std::istringstream split(drawn + "\n");
                for (std::string line; std::getline(split, line);)
                    drawnLines.push_back(line);
                std::vector<std::string> sourceLines;
                std::istringstream sourceSplit(std::string(*entry->msgstr) + "\n");
                for (std::string line; std::getline(sourceSplit, line);)
                    sourceLines.push_back(line);
                ASSERT_EQ(drawnLines.size(), sourceLines.size()) << msgid;
                for (std::size_t k = 0; k < sourceLines.size(); ++k) {
                    std::vector<std::uint32_t> line = decode(sourceLines[k]);
                    std::vector<std::string> spans = spanTexts(line);
                    // A line without right-to-left characters must come back unchanged, even in a
                    // right-to-left catalog.
                    if (!conv::hasRightToLeft(line)) {
                        EXPECT_EQ(drawnLines[k], sourceLines[k]) << msgid;
                        continue;
                    }
                    if (!spans.empty() || sourceLines[k].find('\t') != std::string::npos) {
                        // Kept whole, wherever the text puts them.
                        for (const std::string& span : spans)
                            EXPECT_NE(drawnLines[k].find(span), std::string::npos)
                                << msgid << ": " << span;
                        continue;
                    }
                    // The converter was given no --paragraph, so this also expects it to treat
                    // these languages' lines as right-to-left paragraphs.
                    std::optional<conv::VisualLine> visual =
                        conv::reorderLine(line, conv::ParagraphDirection::Rtl, shape);
                    ASSERT_TRUE(visual);
                    std::string expected;
                    // U+2066 to U+2069 are the invisible direction isolates. They steer the
                    // reordering and are not expected in the converted text.
                    for (std::uint32_t c : visual->text)
                        if (c < 0x2066 || c > 0x2069)
                            text::appendUtf8(expected, c);
                    EXPECT_EQ(drawnLines[k], expected) << msgid;
                }
            }
            mkt_close(archive);
            ++files;
        }
    }
    // Fails when no catalog was compared, for example because none could be read as UTF-8.
    EXPECT_GT(files, 0);
}

} // namespace
} // namespace mkt
