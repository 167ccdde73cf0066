// Once the message IDs cannot fit, the check's ID set and catalogs stop
// keeping order; the report must be exactly that of a run that keeps order
// throughout.
#include "check/CheckRun.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace mkt {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kKeepOrder = std::numeric_limits<std::size_t>::max();

// Every output of the report, every note listed.
std::string fullOutput(const std::vector<std::string>& args, std::size_t sortLimit,
                       bool split = false) {
    check::CheckOptions options;
    options.policy.listAll();
    options.sortLimit = sortLimit;
    options.split = split;
    check::CheckReport report = check::checkArguments(args, options);
    check::ReportOptions shown{options.policy, false, false, false, "test"};
    std::ostringstream out;
    check::writeText(report, shown, out);
    check::writeJson(report, shown, out);
    check::writeGithub(report, shown, out);
    check::writeSarif(report, shown, out);
    check::writeStatistics(report, out);
    out << "status " << report.status(false) << "\n";
    return out.str();
}

std::string header(const std::string& charset) {
    return "msgid \"\"\nmsgstr \"\"\n\"Language: Test\\n\"\n"
           "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n"
           "\"Content-Type: text/plain; charset=" +
           charset + "\\n\"\n\n";
}

std::string entry(const std::string& msgid, const std::string& msgstr,
                  const std::string& msgctxt = {}, const std::string& flags = {}) {
    std::string text = flags.empty() ? std::string() : "#, " + flags + "\n";
    if (!msgctxt.empty())
        text += "msgctxt \"" + msgctxt + "\"\n";
    return text + "msgid \"" + msgid + "\"\nmsgstr \"" + msgstr + "\"\n\n";
}

// IDs "message number 0000 with a few words" (39 bytes of the ID block
// each) from first on, in descending order so that each one sorts first;
// every 13th a c-format entry whose translation loses its %d, every 7th
// untranslated, every 11th fuzzy.
std::string messages(int first, int count, const std::string& translation) {
    std::string text;
    for (int k = count - 1; k >= 0; --k) {
        char id[64];
        std::snprintf(id, sizeof id, "message number %04d with a few words", first + k);
        if (k % 13 == 0)
            text += entry(std::string(id) + " %d", translation, {}, "c-format");
        else
            text +=
                entry(id, k % 7 == 0 ? "" : translation + " " + id, {}, k % 11 == 0 ? "fuzzy" : "");
    }
    return text;
}

// Duplicates, redundant context entries and purges of msgid.
std::string contextEntries(const std::string& msgid) {
    return entry(msgid, "S", "c3") + entry(msgid, "S", "c1") + entry(msgid, "other", "c2") +
           entry(msgid, "S") + entry(msgid, "S", "c1") + entry(msgid, "S") +
           entry(msgid, "T", "c2") + entry(msgid, "U") + entry(msgid, "V", "c4") + "msgid \"" +
           msgid + " file\"\nmsgid_plural \"" + msgid +
           " files\"\nmsgstr[0] \"F\"\nmsgstr[1] \"Fs\"\n\n";
}

TEST(CheckOrder, ARefusedRunReportsAsOneThatKeepsOrder) {
    test::TempDir dir;
    std::vector<std::string> args;
    auto add = [&](const std::string& name, const std::string& text) {
        test::writeFile(dir / name, text);
        args.push_back((dir / name).string());
    };
    // A block past its own limit while the IDs still fit: 700 translations
    // of 100 bytes under short IDs, purges and duplicates after that.
    std::string big = header("ISO-8859-1");
    for (int i = 699; i >= 0; --i)
        big += entry("m" + std::to_string(10000 + i), std::string(100, 't'));
    add("big.po", big + contextEntries("Open") + entry("m10005", "again"));
    // The IDs pass their limit within fr.po, the third file.
    add("de.po", header("ISO-8859-1") + messages(0, 1500, "Nachricht") + contextEntries("Save"));
    add("fr.po", header("ISO-8859-1") + messages(1000, 1500, "Message") + contextEntries("Save") +
                     entry("Gr\xfc\xdf"
                           "e",
                           "Salut") +
                     contextEntries("Close"));
    // Small catalogs after the IDs stopped: one fits and is sorted at its end,
    // one holds a UTF-8 ID in other bytes.
    add("nl.po", header("ISO-8859-1") + contextEntries("Open") + contextEntries("Close") +
                     messages(2600, 40, "Bericht"));
    add("pl.po", header("UTF-8") +
                     entry("Gr\xc3\xbc\xc3\x9f"
                           "e",
                           "Czesc") +
                     contextEntries("Open"));
    add("utf-8.cp", "");
    std::string unordered = fullOutput(args, format::kFieldLimit);
    EXPECT_NE(unordered.find("message ID block: "), std::string::npos);
    EXPECT_NE(unordered.find("the set needs 3 archives"), std::string::npos);
    EXPECT_EQ(unordered, fullOutput(args, kKeepOrder));
    // The parts a split cuts the set into do not depend on the order kept.
    std::string parts = fullOutput(args, format::kFieldLimit, true);
    EXPECT_NE(parts.find("part 3 of 3: message ID block: "), std::string::npos);
    EXPECT_EQ(parts, fullOutput(args, kKeepOrder, true));
}

TEST(CheckOrder, EveryCorpusSetReportsAsARunThatKeepsOrder) {
    MKT_REQUIRE_CORPUS(corpus);
    for (const auto& set : fs::directory_iterator(corpus / "sets")) {
        if (set.path().extension() != ".txt")
            continue;
        SCOPED_TRACE(set.path().filename().string());
        std::ifstream in(set.path());
        std::vector<std::string> args;
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                args.push_back((corpus / line).string());
        EXPECT_EQ(fullOutput(args, format::kFieldLimit), fullOutput(args, kKeepOrder));
    }
}

} // namespace
} // namespace mkt
