// Several archives read as one: joined files (archives one after another)
// and layers over a base, with the precedence of the topmost exact entry.
#include "loader/TranslationArchive.h"
#include "loader/mkt_loader.h"
#include "tests/loader/LoadArchive.h"
#include "tests/loader/RawArchive.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace mkt::test {
namespace {

using loader::LoadError;
using loader::TranslationArchive;

// The display name is the code plus " name", so de gives "de name". Its length shifts all that
// follows in the laid-out bytes, and the offsets expected in RefusalsNameTheLayer count on it.
RawLanguage language(std::string code, std::string charset, std::vector<RawEntry> entries) {
    return RawLanguage{code, code + " name", charset, std::move(entries)};
}

// Part 0: IDs "Apple", "Cherry"; part 1: IDs "Banana", "Date". de in both,
// fr only in part 1.
std::string twoParts() {
    RawArchive first;
    // The IDs of the two parts interleave, so the merged order Apple, Banana, Cherry, Date changes
    // part at each step. Simply appending the second part's IDs to the first's would break it.
    first.messageIds = {"Apple", "Cherry"};
    first.languages.push_back(
        language("de", "iso-8859-1", {{0, "Apfel", std::nullopt}, {1, "Kirsche", std::nullopt}}));
    RawArchive second;
    second.messageIds = {"Banana", "Date"};
    // Message indexes count within their own part: 0 is Apple in the first part but Banana here,
    // so a merged archive has to renumber the entries.
    second.languages.push_back(language("de", "iso-8859-1",
                                        {{0, "Banane", std::nullopt},
                                         {0, "Bananenmenu", std::string("menu")},
                                         {1, "Dattel", std::nullopt}}));
    second.languages.push_back(language("fr", "iso-8859-1", {{1, "Datte", std::nullopt}}));
    return layOut(first) + layOut(second);
}

std::string layersRefusal(const std::vector<std::string_view>& layers) {
    LoadError error;
    if (TranslationArchive::fromLayerBytes(layers, error))
        return "(loaded)";
    return error.message();
}

// An absent text becomes "(none)" while an empty one stays empty, so the two remain apart in the
// comparisons and a mismatch prints readable values.
std::string text(const loader::Text& found) {
    return found ? std::string(*found) : "(none)";
}

TEST(JoinedFile, ReadsAsOneArchive) {
    auto archive = load(twoParts());
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->partCount(), 2u);
    ASSERT_EQ(archive->messageCount(), 4u);
    EXPECT_EQ(archive->messageId(0), "Apple");
    EXPECT_EQ(archive->messageId(1), "Banana");
    EXPECT_EQ(archive->messageId(2), "Cherry");
    EXPECT_EQ(archive->messageId(3), "Date");
    ASSERT_EQ(archive->languageCount(), 2u);
    EXPECT_EQ(text(archive->language(1).code), "fr");
    // The entries of de in merged order, whichever part holds them.
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < archive->language(0).entryCount; ++i) {
        // entry() gives the merged message index. Date is index 1 in its own part but 3 here, and
        // messageId() needs the merged number to find the right text.
        loader::Entry entry = archive->entry(0, i);
        entries.push_back(std::string(archive->messageId(entry.messageIndex)) + "=" +
                          text(entry.translation) + "/" + text(entry.context));
    }
    EXPECT_EQ(entries, (std::vector<std::string>{"Apple=Apfel/(none)", "Banana=Banane/(none)",
                                                 "Banana=Bananenmenu/menu", "Cherry=Kirsche/(none)",
                                                 "Date=Dattel/(none)"}));
    EXPECT_EQ(text(archive->lookup(0, "Cherry")), "Kirsche");
    EXPECT_EQ(text(archive->lookup(0, "Banana", "menu")), "Bananenmenu");
    EXPECT_EQ(text(archive->lookup(0, "Date", "menu")), "Dattel");
    EXPECT_EQ(text(archive->lookup(1, "Date")), "Datte");
    EXPECT_EQ(text(archive->lookup(1, "Apple")), "(none)");
    // Both kinds of search have to give the merged index; the part's own numbering would give 1
    // for Date.
    for (auto how : {loader::Search::Hashed, loader::Search::Binary})
        EXPECT_EQ(archive->findMessage("Date", how), 3u);
}

TEST(JoinedFile, OpensFromAFileAndForSomeLanguages) {
    TempDir dir;
    std::string path = (dir / "joined.dat").string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the loader opens the path.
    std::ofstream(path, std::ios::binary) << twoParts();
    LoadError error;
    auto whole = TranslationArchive::open(path, error);
    ASSERT_TRUE(whole) << error.message();
    EXPECT_EQ(whole->partCount(), 2u);
    EXPECT_EQ(text(whole->lookup(0, "Date")), "Dattel");
    auto some = TranslationArchive::openLanguages(path, "fr", error);
    ASSERT_TRUE(some) << error.message();
    EXPECT_FALSE(some->languageIsOpen(0));
    EXPECT_TRUE(some->languageIsOpen(1));
    EXPECT_EQ(text(some->lookup(1, "Date")), "Datte");
    EXPECT_EQ(text(some->lookup(0, "Date")), "(none)");

    // Through a pipe, which has no size to read by.
    std::string fifo = (dir / "pipe").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe to write blocks until someone opens it to read, so the writer needs a thread
    // of its own while mkt_open reads on this one.
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << twoParts() << "junk"; });
    mkt_archive* piped = mkt_open(fifo.c_str());
    writer.join();
    // The refused open still returns a handle, which carries the message and is closed like a
    // loaded one. Unlike the refusals from memory below, the message gives no count of extra
    // bytes.
    EXPECT_STREQ(mkt_error(piped), ("at byte " + std::to_string(twoParts().size()) +
                                    ": the file goes on after its last block")
                                       .c_str());
    mkt_close(piped);
    std::thread again([&] { std::ofstream(fifo, std::ios::binary) << twoParts(); });
    piped = mkt_open(fifo.c_str());
    again.join();
    EXPECT_EQ(mkt_part_count(piped), 2u);
    EXPECT_STREQ(mkt_lookup(piped, 0, "Banana", nullptr, nullptr), "Banane");
    mkt_close(piped);
}

TEST(JoinedFile, FaultsAreReportedAtTheirOffsetInTheWholeFile) {
    // This lays out to 103 bytes, so a fault in a second copy is expected at 103 plus its offset
    // within a single archive.
    std::string one = layOut(workedExampleRaw());
    std::string both = twoParts();
    RawArchive other = workedExampleRaw();
    other.languages[0].charset = "cp1252";
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    };
    // The cut copy ends at 103 + 20 = 123, the version byte of the second copy is at 103 + 12 =
    // 115, and its charset field starts at 103 + 59 = 162. Trailing bytes that begin no further
    // archive are counted from the end of the last whole part.
    const Case cases[] = {
        {"junk after one archive, as ever", one + "xyz",
         "at byte " + std::to_string(one.size()) +
             ": the file goes on after its last block: 3 bytes too many"},
        {"junk after two parts", both + "xyz",
         "at byte " + std::to_string(both.size()) +
             ": the file goes on after its last block: 3 bytes too many"},
        {"a second part cut short", one + one.substr(0, 20),
         "at byte " + std::to_string(one.size() + 20) +
             ": the file ends inside the 23-byte header"},
        {"a second part of another version", one + "TRANSLATIONS\x04" + one.substr(13),
         "at byte " + std::to_string(one.size() + 12) + ": unsupported version 4, expected 3"},
        {"a charset that differs between parts", one + layOut(other),
         "at byte " + std::to_string(one.size() + 59) +
             ": part 1 gives language \"de\" the charset \"cp1252\", but part 0 gives it "
             "\"ISO-8859-1\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal(c.bytes), c.message) << c.what;
}

// The base: Open -> Oeffnen, Open (menu) -> Menue-Oeffnen, Save -> Speichern.
RawArchive base() {
    RawArchive raw;
    raw.messageIds = {"Open", "Save"};
    raw.languages.push_back(language("de", "iso-8859-1",
                                     {{0, "Oeffnen", std::nullopt},
                                      {0, "Menue-Oeffnen", std::string("menu")},
                                      {1, "Speichern", std::nullopt}}));
    return raw;
}

// Message and context are looked for together, from the last layer given down to the first;
// entries without context come into play when no layer has the pair. For Open with menu the mod
// has just a plain entry, so the base's exact one wins. For Open with toolbar neither layer has
// the pair, and the mod's plain entry is the topmost.
TEST(Layers, TheTopmostExactEntryWinsBeforeAnyFallback) {
    RawArchive mod;
    mod.messageIds = {"Open", "Quit", "Save"};
    // The mod numbers its messages on its own: Save is index 2 here and 1 in the base, so layers
    // have to be matched by the text of the ID.
    mod.languages.push_back(language("de", "iso-8859-1",
                                     {{0, "Mod-Oeffnen", std::nullopt},
                                      {1, "Beenden", std::nullopt},
                                      {2, "Mod-Sichern", std::string("toolbar")}}));
    mod.languages.push_back(language("pl", "iso-8859-2", {{1, "Zakoncz", std::nullopt}}));
    mod.maps.push_back(RawMap{"iso-8859-2", {}});
    std::string baseBytes = layOut(base());
    std::string modBytes = layOut(mod);
    LoadError error;
    auto archive = TranslationArchive::fromLayerBytes({baseBytes, modBytes}, error);
    ASSERT_TRUE(archive) << error.message();
    EXPECT_EQ(archive->partCount(), 2u);
    struct Case {
        const char* msgid;
        const char* context;
        const char* expected;
    };
    const Case cases[] = {
        // The mod's context-less override does not reach the base's own
        // context entry...
        {"Open", "menu", "Menue-Oeffnen"},
        // ...but takes the message everywhere else.
        {"Open", "", "Mod-Oeffnen"},
        {"Open", "toolbar", "Mod-Oeffnen"},
        // The mod's context entry beats the base's context-less one there.
        {"Save", "toolbar", "Mod-Sichern"},
        {"Save", "", "Speichern"},
        // What the mod adds.
        {"Quit", "", "Beenden"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(archive->lookup(0, c.msgid, c.context)), c.expected)
            << c.msgid << " / " << c.context;
    ASSERT_EQ(archive->languageCount(), 2u);
    EXPECT_EQ(text(archive->lookup(1, "Quit")), "Zakoncz");
    EXPECT_TRUE(archive->findCodepage("ISO-8859-2"));
    // Three entries from each layer make five, not six, because both hold Open without context:
    // Open, Open (menu), Quit, Save, Save (toolbar).
    EXPECT_EQ(archive->language(0).entryCount, 5u);

    // The C interface from files, with chains over the merged languages.
    TempDir dir;
    std::string basePath = (dir / "base.dat").string();
    std::string modPath = (dir / "mod.dat").string();
    std::ofstream(basePath, std::ios::binary) << baseBytes;
    std::ofstream(modPath, std::ios::binary) << modBytes;
    const char* paths[] = {basePath.c_str(), modPath.c_str()};
    mkt_archive* opened = mkt_open_layers(paths, 2);
    ASSERT_TRUE(mkt_is_loaded(opened)) << mkt_error(opened);
    std::size_t chain[4];
    ASSERT_EQ(mkt_negotiate(opened, "pl:de", chain, 4), 2u);
    // Starts at a value that no language here has, so the check below shows that the call wrote
    // it. pl holds just Quit, so Save is answered by de, language 0.
    std::size_t answered = 9;
    EXPECT_STREQ(mkt_lookup_chain(opened, chain, 2, "Save", nullptr, nullptr, &answered),
                 "Speichern");
    EXPECT_EQ(answered, 0u);
    mkt_close(opened);

    // The one-call path over the same layers.
    loader::Catalog catalog = loader::Catalog::openLayers({basePath, modPath}, "de");
    EXPECT_STREQ(catalog.pgettext("menu", "Open"), "Menue-Oeffnen");
    EXPECT_STREQ(catalog.gettext("Open"), "Mod-Oeffnen");
    EXPECT_STREQ(catalog.gettext("Quit"), "Beenden");
}

TEST(Layers, ALaterLayersRuleAndFormsTakeOver) {
    const std::string rule = "\x04";
    RawArchive first;
    first.messageIds = {"%d file", "Plural-Forms"};
    // The entry for form 0 has a context of 0x04, the form number and 0x04 again; the entry
    // without context serves as form 1. The literal is split after "\x04" because the 0 that
    // follows is a hex digit and would be drawn into the escape.
    first.languages.push_back(language("de", "iso-8859-1",
                                       {{0, "%d Dateien", std::nullopt},
                                        {0, "%d Datei",
                                         "\x04"
                                         "0\x04"},
                                        {1, "nplurals=2; plural=n != 1;", rule}}));
    RawArchive second;
    second.messageIds = {"%d file", "Plural-Forms"};
    second.languages.push_back(language("de", "iso-8859-1",
                                        {{0, "%d Mod-Dateien", std::nullopt},
                                         {0, "%d Mod-Datei",
                                          "\x04"
                                          "0\x04"},
                                         {1, "nplurals=2; plural=n > 5;", rule}}));
    std::string a = layOut(first);
    std::string b = layOut(second);
    LoadError error;
    auto archive = TranslationArchive::fromLayerBytes({a, b}, error);
    ASSERT_TRUE(archive) << error.message();
    ASSERT_TRUE(archive->hasPluralRule(0));
    // By the second layer's rule 3 > 5 is false, which selects form 0, and 7 > 5 selects form 1.
    // By the first layer's rule, n != 1, a count of 3 would select form 1, so this line shows that
    // the rule comes from the upper layer and not just the texts.
    EXPECT_EQ(archive->translatePlural(0, "%d file", "%d files", 3), "%d Mod-Datei");
    EXPECT_EQ(archive->translatePlural(0, "%d file", "%d files", 7), "%d Mod-Dateien");
}

TEST(Layers, RefusalsNameTheLayer) {
    std::string good = layOut(base());
    RawArchive other = base();
    other.languages[0].charset = "cp1252";
    std::string conflicting = layOut(other);
    // Charsets match as they match maps, A to Z folded.
    RawArchive upper = base();
    upper.languages[0].charset = "ISO-8859-1";
    std::string upperBytes = layOut(upper);
    EXPECT_EQ(layersRefusal({good, upperBytes}), "(loaded)");
    // Layers count from 0, and the offset is within the layer named. Its charset is at byte 58: 23
    // of header, 2 of directory, 15 of names, 16 of message IDs and 2 for the entry count.
    EXPECT_EQ(layersRefusal({good, good, conflicting}),
              "layer 2: at byte 58: language \"de\" has the charset \"cp1252\", but layer 0 "
              "gives it \"iso-8859-1\"");
    // The substring is a temporary that lives until the whole call has finished, so the view on it
    // stays valid.
    EXPECT_EQ(layersRefusal({good, good.substr(0, 24)}),
              "layer 1: at byte 24: the file ends inside the directory of 1 language block "
              "sizes, which ends at byte 25");
    EXPECT_EQ(refusal(good + good + "zz"),
              "at byte " + std::to_string(2 * good.size()) +
                  ": the file goes on after its last block: 2 bytes too many");
    LoadError error;
    EXPECT_FALSE(TranslationArchive::fromLayerBytes({}, error));
    EXPECT_EQ(error.message(), "no archive to open: the list of layers is empty");

    TempDir dir;
    std::string basePath = (dir / "base.dat").string();
    std::ofstream(basePath, std::ios::binary) << good;
    std::string missing = (dir / "missing.dat").string();
    EXPECT_FALSE(TranslationArchive::openLayers({basePath, missing}, error));
    EXPECT_EQ(error.layer, "layer 1 (\"" + missing + "\")");
    EXPECT_EQ(error.message(), "layer 1 (\"" + missing + "\"): cannot open \"" + missing + "\"");
    // One layer is a plain open, with a plain message.
    EXPECT_FALSE(TranslationArchive::openLayers({missing}, error));
    // The error object held layer 1 from the call before, so the plain message also shows that the
    // layer is cleared.
    EXPECT_EQ(error.message(), "cannot open \"" + missing + "\"");
}

TEST(Layers, CodesMatchByOccurrenceAndMapsByFirstName) {
    RawMap firstMap{"cp1", {}};
    RawMap secondMap{"CP1", {}};
    for (std::uint32_t c = 0; c < 256; ++c) {
        firstMap.words[c] = c + 0x100;
        secondMap.words[c] = c + 0x200;
    }
    RawArchive first;
    first.messageIds = {"a"};
    // The languages share one code on purpose. The first de of one part pairs with the first de of
    // the other, and the second with the second; the third de of the later part has no partner and
    // becomes language 2.
    first.languages.push_back(language("de", "cp1", {{0, "one", std::nullopt}}));
    first.languages.push_back(language("de", "cp1", {{0, "two", std::nullopt}}));
    first.maps.push_back(firstMap);
    RawArchive second;
    second.messageIds = {"b"};
    second.languages.push_back(language("de", "cp1", {{0, "three", std::nullopt}}));
    second.languages.push_back(language("de", "cp1", {{0, "four", std::nullopt}}));
    second.languages.push_back(language("de", "cp1", {{0, "five", std::nullopt}}));
    second.maps.push_back(secondMap);
    auto archive = load(layOut(first) + layOut(second));
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->languageCount(), 3u);
    EXPECT_EQ(text(archive->lookup(0, "b")), "three");
    EXPECT_EQ(text(archive->lookup(1, "b")), "four");
    EXPECT_EQ(text(archive->lookup(1, "a")), "two");
    EXPECT_EQ(text(archive->lookup(2, "b")), "five");
    // cp1 and CP1 count as one name, and the map seen first stays: word 1 is 0x101, where the
    // second map would give 0x201.
    ASSERT_EQ(archive->codepageCount(), 1u);
    EXPECT_EQ(archive->codepage(0).word(1), 0x101u);
}

// More message IDs and entries than one archive can count: 11 parts of 6,500
// IDs each, 3 bytes that count up in base 250 (no zero byte).
std::string idOf(std::uint32_t n) {
    // The highest digit comes first, so the IDs sort as bytes in the order of their numbers.
    // Adding 1 keeps the bytes in 1 to 250, since a zero byte inside a string is refused. For n =
    // 65535 the digits are 1, 12, 35 and the bytes 2, 13, 36.
    std::string id(3, '\0');
    for (int digit = 2; digit >= 0; --digit, n /= 250)
        id[static_cast<std::size_t>(digit)] = static_cast<char>(1 + n % 250);
    return id;
}

TEST(JoinedFile, HoldsMoreThanOneArchiveCanCount) {
    constexpr std::uint32_t kParts = 11;
    // Close to the most that one part can hold. An entry takes 10 bytes (index 2, translation 2 +
    // 4, absent context 2), so 6,500 entries and the 15 bytes before them make 65,015, and the
    // two-byte size field of the block ends at 65,535.
    constexpr std::uint32_t kPerPart = 6500;
    std::string joined;
    for (std::uint32_t part = 0; part < kParts; ++part) {
        RawArchive raw;
        RawLanguage de = language("de", "iso-8859-1", {});
        for (std::uint32_t i = 0; i < kPerPart; ++i) {
            // Deals the numbers out in turn: part 0 gets 0, 11, 22 and so on. The IDs still ascend
            // within a part, as the format demands, while neighbours in the merged order come from
            // different parts.
            raw.messageIds.push_back(idOf(i * kParts + part));
            de.entries.push_back({i, idOf(i * kParts + part), std::nullopt});
        }
        raw.languages.push_back(de);
        joined += layOut(raw);
    }
    auto archive = load(joined);
    ASSERT_TRUE(archive);
    constexpr std::uint32_t kTotal = kParts * kPerPart;
    ASSERT_EQ(archive->messageCount(), kTotal);
    EXPECT_EQ(archive->partCount(), kParts);
    EXPECT_EQ(archive->language(0).entryCount, kTotal);
    // 65535 and 65536 lie on the two sides of what 16 bits can hold. An index cut to 16 bits would
    // turn 65536 into 0.
    for (std::uint32_t n : {0u, 65535u, 65536u, kTotal - 1}) {
        EXPECT_EQ(text(archive->lookup(0, idOf(n))), idOf(n)) << n;
        EXPECT_EQ(archive->entry(0, n).messageIndex, n);
        EXPECT_EQ(archive->findMessage(idOf(n), loader::Search::Binary), n);
    }
}

} // namespace
} // namespace mkt::test
