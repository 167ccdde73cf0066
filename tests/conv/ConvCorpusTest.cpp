// Every UTF-8 catalog of the corpus converted, compiled and read back: the
// archive's texts, decoded through the language's map, equal the source's
// UTF-8 translations after the documented substitutions.
#include "catalog/LanguageCatalog.h"
#include "catalog/MsgIdSet.h"
#include "conv/CharsetNames.h"
#include "conv/Substitutions.h"
#include "conv/Utf8.h"
#include "loader/mkt_loader.h"
#include "po/PoReader.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <unordered_map>

namespace mkt {
namespace {

using test::readFile;
using test::runProgram;
using test::TempDir;

std::unique_ptr<LanguageCatalog> readCatalog(const std::string& path) {
    MsgIdSet ids;
    std::ostringstream ignored;
    return readPoCatalog(path, ids, ignored);
}

// The UTF-8 text that the archive should hold for source: each character the
// map lacks (or, for a custom map, each that has one) replaced from table.
std::string expectedText(std::string_view source, const std::unordered_map<std::uint32_t, int>& held,
                         const SubstitutionTable& table, bool always) {
    std::string out;
    for (std::size_t at = 0; at < source.size();) {
        std::uint32_t c = 0;
        std::size_t length = decodeUtf8(source, at, c);
        if (length == 0)
            return "<invalid UTF-8>";
        at += length;
        auto substitution = table.find(c);
        if (c >= 0x80 && substitution != table.end() && (always || !held.count(c)))
            out += substitution->second;
        else
            appendUtf8(out, c);
    }
    return out;
}

TEST(ConvCorpus, EveryUtf8CatalogConvertsAndReadsBackExactly) {
    MKT_REQUIRE_CORPUS(corpus);
    const std::string maps = MKT_SOURCE_DIR "/codepage/maps";
    const SubstitutionTable table = builtinSubstitutions();
    int converted = 0, custom = 0, refused = 0, entries = 0, fitOnlyConverted = 0;
    std::map<std::string, int> reasons;
    for (const auto& project : std::filesystem::directory_iterator(corpus / "po")) {
        for (const auto& file : std::filesystem::directory_iterator(project.path())) {
            std::string path = file.path().string();
            if (file.path().extension() != ".po")
                continue;
            std::unique_ptr<LanguageCatalog> source = readCatalog(path);
            if (!source || !isUtf8CharsetName(source->charsetName()))
                continue;
            SCOPED_TRACE(path);
            TempDir dir;
            std::string code = languageCodeFromPath(path);
            std::string output = (dir / (code + ".po")).string();
            test::RunResult run = runProgram(MKT_CONV_EXECUTABLE,
                                             {MKT_CONV_EXECUTABLE, "--quiet", "--to", "auto",
                                              "--substitute", "--codepages", maps, path, "-o", output});
            bool isCustom = false;
            std::string mapFile = (dir / "glyphs.cp").string();
            if (run.exitCode != 0) {
                run = runProgram(MKT_CONV_EXECUTABLE,
                                 {MKT_CONV_EXECUTABLE, "--quiet", "--to", "custom", "--substitute",
                                  "--cp-out", mapFile, path, "-o", output});
                isCustom = true;
            }
            if (run.exitCode != 0) {
                // A refusal names its reason.
                ASSERT_EQ(run.exitCode, 1) << run.err;
                ASSERT_NE(run.err.find("[custom-too-large]"), std::string::npos) << run.err;
                ++refused;
                ++reasons["custom-too-large"];
                continue;
            }
            ASSERT_TRUE(std::filesystem::exists(output));
            // The same lines, with the same ends; only translation lines differ.
            {
                std::istringstream before(readFile(path)), after(readFile(output));
                std::string a, b;
                long line = 0;
                while (std::getline(before, a)) {
                    ++line;
                    ASSERT_TRUE(std::getline(after, b)) << "line " << line << " is missing";
                    if (a != b) {
                        bool translation = (a.starts_with("msgstr") && b.starts_with("msgstr")) ||
                                           (a.starts_with("\"") && b.starts_with("\""));
                        ASSERT_TRUE(translation) << "line " << line << ": " << a << " / " << b;
                    }
                }
                ASSERT_FALSE(std::getline(after, b)) << "the output has more lines";
                ASSERT_EQ(readFile(path).ends_with('\n'), readFile(output).ends_with('\n'));
            }
            std::unique_ptr<LanguageCatalog> result = readCatalog(output);
            ASSERT_TRUE(result);
            std::string charset = result->charsetName();
            std::vector<std::string> args = {output};
            if (isCustom)
                args.push_back(mapFile);
            else if (charset != "iso-8859-1" && charset != "ascii")
                args.push_back(maps + "/" + charset + ".cp");
            test::RunResult compile = test::runCompiler(dir.path(), args);
            if (compile.exitCode != 0 && compile.err.starts_with("ERROR: The archive cannot hold")) {
                // vim's catalogs pass the archive's 16-bit limits in any charset.
                ++refused;
                ++reasons["archive-limit"];
                continue;
            }
            ASSERT_EQ(compile.exitCode, 0) << compile.err;
            mkt_archive* archive = mkt_open((dir / "translations.dat").c_str());
            ASSERT_TRUE(archive && mkt_is_loaded(archive));
            std::uint32_t words[256];
            ASSERT_EQ(mkt_codepage_map(archive, charset.c_str(), words), 1) << charset;
            std::unordered_map<std::uint32_t, int> held;
            for (int b = 0; b < 256; ++b)
                if (words[b] != (0x80000000u | 0xFFFDu))
                    held.emplace(words[b] & 0x7FFFFFFFu, b);
            std::map<std::pair<std::string, std::string>, std::string> sourceTexts;
            for (std::int32_t i = 0; i < source->entryCount(); ++i) {
                const CatalogEntry* entry = source->entryAt(i);
                sourceTexts[{std::string(*entry->msgid),
                             entry->msgctxt ? std::string(*entry->msgctxt) : std::string()}] =
                    std::string(*entry->msgstr);
            }
            for (std::int32_t i = 0; i < result->entryCount(); ++i) {
                const CatalogEntry* entry = result->entryAt(i);
                std::string msgid(*entry->msgid);
                std::string context = entry->msgctxt ? std::string(*entry->msgctxt) : std::string();
                std::size_t length = 0;
                const char* text = mkt_lookup_code(archive, code.c_str(), msgid.c_str(),
                                                   context.empty() ? nullptr : context.c_str(), &length);
                ASSERT_TRUE(text) << msgid;
                std::string decoded;
                for (std::size_t k = 0; k < length; ++k)
                    appendUtf8(decoded, words[static_cast<unsigned char>(text[k])] & 0x7FFFFFFFu);
                auto found = sourceTexts.find({msgid, context});
                if (found == sourceTexts.end()) {
                    // Too long for the compiler in UTF-8, short enough once
                    // converted: the source's reading dropped it.
                    ++fitOnlyConverted;
                    continue;
                }
                ASSERT_EQ(decoded, expectedText(found->second, held, table, isCustom))
                    << "msgid: " << msgid;
                ++entries;
            }
            mkt_close(archive);
            ++(isCustom ? custom : converted);
        }
    }
    std::cout << "[ corpus  ] " << converted << " converted by --to auto --substitute, " << custom
              << " by --to custom, " << refused << " refused (custom-too-large: "
              << reasons["custom-too-large"] << ", archive limits: " << reasons["archive-limit"] << "); " << entries << " entries compared, " << fitOnlyConverted
              << " kept only because conversion shortened them\n";
    EXPECT_GT(converted, 0);
}

} // namespace
} // namespace mkt
