// Tests of the archive layout, its limits and writing translations.dat.
#include "archive/ArchiveWriter.h"

#include "catalog/LanguageCatalog.h"
#include "catalog/MsgIdSet.h"
#include "codepage/CodepageMap.h"

#include "tests/support/ArchiveBytes.h"
#include "tests/support/ArchiveExamples.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace mkt {
namespace {

using test::hexBytes;
using test::toHex;

// The driver's starting codepage list: the two built-in maps.
CodepageList builtinMaps() {
    // The writer leaves the first two maps of the list out of the archive, so each test's own maps
    // must come after these.
    CodepageList maps;
    maps.push_back(std::make_unique<CodepageMap>("ascii"));
    maps.push_back(std::make_unique<CodepageMap>("iso-8859-1"));
    return maps;
}

// The inputs of one archive, filled as the driver fills them.
struct Inputs {
    CatalogList catalogs;
    MsgIdSet ids;
    CodepageList maps = builtinMaps();

    // Returns a reference to the catalog and not to its list slot, so it stays valid when further
    // languages are added. The header goes in as the entry with an empty msgid and is not added to
    // ids; an empty header adds no entry, which leaves the charset empty.
    LanguageCatalog& addLanguage(const std::string& code, const std::string& header) {
        catalogs.push_back(std::make_unique<LanguageCatalog>(code));
        if (!header.empty())
            catalogs.back()->insertEntry(header, "", "");
        return *catalogs.back();
    }
    // Keeps both sides in step: an entry's msgid must also be in ids, since the archive refers to
    // message IDs by their place in that set.
    void addEntry(LanguageCatalog& catalog, const std::string& msgstr, const std::string& msgid,
                  const std::string& msgctxt = "") {
        ids.add(msgid);
        catalog.insertEntry(msgstr, msgid, msgctxt);
    }
};

// bytes is empty when the archive was refused, and diag then holds the message.
struct Built {
    std::optional<std::string> bytes;
    std::string diag;
};

Built build(const Inputs& in) {
    std::ostringstream diag;
    Built built;
    built.bytes = buildArchive(in.catalogs, in.ids, in.maps, diag);
    built.diag = diag.str();
    return built;
}

// One language of two entries: de, Deutsch, ISO-8859-1, Hello without
// context and Open in context "menu" (workedExampleArchive()).
void addWorkedExample(Inputs& in) {
    // The entries go in against byte order, Open before Hello.
    LanguageCatalog& de =
        in.addLanguage("de", "Language: Deutsch\nContent-Type: text/plain; charset=ISO-8859-1\n");
    in.addEntry(de, "Oeffnen", "Open", "menu");
    in.addEntry(de, "Hallo", "Hello");
}

TEST(ArchivePrimitives, WriteBigEndianLowBits) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> put;
        const char* hex;
    };
    // A string's length field counts its closing zero byte, so "de" has length 3 and a present
    // empty string has length 1. That leaves 0 free to mean an absent string.
    const Case cases[] = {
        {"putU8 0x41", [](std::string& out) { putU8(out, 0x41); }, "41"},
        {"putU8 low bits", [](std::string& out) { putU8(out, 0x1FF); }, "FF"},
        {"putU16BE 0x1234", [](std::string& out) { putU16BE(out, 0x1234); }, "12 34"},
        {"putU16BE low bits", [](std::string& out) { putU16BE(out, 0xABCDEF); }, "CD EF"},
        {"putU16BE 0", [](std::string& out) { putU16BE(out, 0); }, "00 00"},
        {"putU32BE", [](std::string& out) { putU32BE(out, 0x80000041u); }, "80 00 00 41"},
        {"putU32BE 0x12345678", [](std::string& out) { putU32BE(out, 0x12345678u); },
         "12 34 56 78"},
        {"putU32BE all bits", [](std::string& out) { putU32BE(out, 0xFFFFFFFEu); }, "FF FF FF FE"},
        {"absent string", [](std::string& out) { putString(out, std::nullopt); }, "00 00"},
        {"present empty string", [](std::string& out) { putString(out, ""); }, "00 01 00"},
        {"string de", [](std::string& out) { putString(out, "de"); }, "00 03 64 65 00"},
        {"high bytes unchanged", [](std::string& out) { putString(out, "\xC4\xFF\n"); },
         "00 04 C4 FF 0A 00"},
        {"appends",
         [](std::string& out) {
             // Three writes in a row show that each one adds behind what is there; one that
             // replaced the text would lose the leading 01.
             putU8(out, 1);
             putString(out, "a");
             putU16BE(out, 2);
         },
         "01 00 02 61 00 00 02"},
    };
    for (const Case& c : cases) {
        std::string out;
        c.put(out);
        // Both sides go through toHex, so the spacing of the expected text does not matter and a
        // failure prints readable bytes.
        EXPECT_EQ(toHex(out), toHex(hexBytes(c.hex))) << c.what;
    }
}

TEST(ArchivePrimitives, StringRecordSizeIsWhatPutStringWrites) {
    const std::optional<std::string_view> cases[] = {std::nullopt, "", "de", "ISO-8859-1",
                                                     std::string_view("a\0b", 3)};
    // Two bytes of length, then the text and its closing zero if the string is present:
    // "ISO-8859-1" takes 2 + 10 + 1 = 13. The last case has a zero byte inside, which must count
    // like any other, hence its explicit length of 3.
    const std::size_t sizes[] = {2, 3, 5, 13, 6};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string out;
        putString(out, cases[i]);
        EXPECT_EQ(format::stringRecordSize(cases[i]), sizes[i]) << "case " << i;
        // The size is compared with a real write as well as with the table, because sizes are
        // added up before anything is written and a mismatch would make the header's size fields
        // wrong.
        EXPECT_EQ(out.size(), sizes[i]) << "case " << i;
    }
}

TEST(ArchiveLayout, EmptyRunGivesThe25ByteArchive) {
    Inputs in;
    Built built = build(in);
    ASSERT_TRUE(built.bytes) << built.diag;
    // 25 bytes are 23 of header and the 2-byte message count. The two built-in maps in the list
    // add nothing.
    EXPECT_EQ(toHex(*built.bytes), toHex(test::emptyArchive()));
    EXPECT_EQ(built.diag, "");
}

TEST(ArchiveLayout, WorkedExampleIs103Bytes) {
    Inputs in;
    addWorkedExample(in);
    Built built = build(in);
    ASSERT_TRUE(built.bytes) << built.diag;
    std::string expected = test::workedExampleArchive();
    // 25 bytes of header with one block size, 5 + 10 for the names de and Deutsch, 2 + 8 + 7 for
    // the message IDs, and a block of 46: count 2, charset 13, and entries of 19 and 12 bytes.
    // Together that is 25 + 15 + 17 + 46 = 103.
    ASSERT_EQ(expected.size(), 103u);
    EXPECT_EQ(toHex(*built.bytes), toHex(expected));
}

TEST(ArchiveLayout, WrittenMapsFollowTheBuiltInOnes) {
    Inputs in;
    addWorkedExample(in);
    CodepageMap::Table words{};
    // Gives the words differing bytes, so that a swapped byte order or a shifted index shows. Word
    // 1 is 0x80010203 and word 2 is 0x00020406. The product stays below bit 31 (at i = 255 it is
    // 0x010100FD), so the flag of the odd words is not disturbed.
    for (std::uint32_t i = 0; i < words.size(); ++i)
        words[i] = (i % 2 ? 0x80000000u : 0) | (i * 0x010203u);
    in.maps.push_back(std::make_unique<CodepageMap>("latin2", words));
    Built built = build(in);
    ASSERT_TRUE(built.bytes) << built.diag;

    std::string wordBytes;
    for (std::uint32_t word : words)
        putU32BE(wordBytes, word);
    std::string expected = test::workedExampleArchive(true) + wordBytes;
    // The name latin2 adds 6 + 3 = 9 bytes, and 256 words of 4 bytes add 1024.
    ASSERT_EQ(expected.size(), 103u + 9 + 1024);
    EXPECT_EQ(toHex(*built.bytes), toHex(expected));
}

TEST(ArchiveLayout, MapsWrittenInListOrderEvenWithTheSameName) {
    Inputs in;
    // The name of a built-in map again, twice: a map is left out for its place in the list and not
    // for its name. The differing tables show that the two keep their order.
    in.maps.push_back(std::make_unique<CodepageMap>("ascii"));
    CodepageMap::Table words{};
    words.fill(0x80000000u);
    in.maps.push_back(std::make_unique<CodepageMap>("ascii", words));
    in.maps.push_back(std::make_unique<CodepageMap>(""));
    Built built = build(in);
    ASSERT_TRUE(built.bytes) << built.diag;
    // A map made without a table holds the word i at index i.
    std::string identity;
    for (std::uint32_t i = 0; i < 256; ++i)
        putU32BE(identity, i);
    std::string allBit31;
    for (int i = 0; i < 256; ++i)
        putU32BE(allBit31, 0x80000000u);
    // The header counts three maps, and their names take 8 + 8 + 3 = 19 bytes, which is the 00 13.
    // The 00 02 is the message block, which holds just its count of zero. The tables come after
    // it.
    std::string expected = hexBytes("54 52 41 4E 53 4C 41 54 49 4F 4E 53 03 00 00 00 03"
                                    "00 00 00 13 00 02"
                                    "00 06 61 73 63 69 69 00 00 06 61 73 63 69 69 00 00 01 00"
                                    "00 00") +
                           identity + allBit31 + identity;
    EXPECT_EQ(toHex(*built.bytes), toHex(expected));
}

TEST(ArchiveLayout, LanguageWithoutEntriesAndEmptyCode) {
    Inputs in;
    // The header must not show up as an entry: the block of fr has an entry count of 0.
    in.addLanguage("fr", "Language: Francais\nContent-Type: text/plain; charset=ascii\n");
    LanguageCatalog& empty = in.addLanguage("", "");
    in.addEntry(empty, "Ja", "Yes");
    Built built = build(in);
    ASSERT_TRUE(built.bytes) << built.diag;
    // The sizes follow from the bytes below. Names take 5 + 11 for fr and 3 + 3 for the empty
    // code, 22 or 00 16. The message block is 2 + 6 = 8. The block of fr is 2 + 8 = 10, and that
    // of the empty code is 2 + 3 for count and charset plus an entry of 2 + 5 + 2, which makes 14
    // or 00 0E.
    std::string expected = hexBytes("54 52 41 4E 53 4C 41 54 49 4F 4E 53 03 00 02 00 00"
                                    "00 16 00 00 00 08 00 0A 00 0E"
                                    // fr, Francais; the empty code and its copy
                                    "00 03 66 72 00 00 09 46 72 61 6E 63 61 69 73 00"
                                    "00 01 00 00 01 00"
                                    // one message ID: Yes
                                    "00 01 00 04 59 65 73 00"
                                    // fr: no entries, charset ascii
                                    "00 00 00 06 61 73 63 69 69 00"
                                    // the empty code: empty charset, Yes -> Ja, no context
                                    "00 01 00 01 00 00 00 00 03 4A 61 00 00 00");
    EXPECT_EQ(toHex(*built.bytes), toHex(expected));
}

// A text of n bytes that differs for each seed, so that message IDs stay
// distinct.
std::string filler(std::size_t n, std::size_t seed) {
    // n must leave room for the number and its colon; a shorter text would cut digits off, and
    // different seeds could give the same text.
    std::string text = std::to_string(seed) + ":";
    text.resize(n, 'x');
    return text;
}

// Reads the u16 at offset.
std::uint32_t u16At(const std::string& bytes, std::size_t offset) {
    // The casts to unsigned char come first because a plain char may be signed, and 0xFF would
    // then widen to -1 and spoil the high byte.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset]) << 8 |
                                      static_cast<unsigned char>(bytes[offset + 1]));
}

// A language "de" with no charset and ten entries without context whose block
// is 65535 bytes plus extra.
void addLanguageBlock(Inputs& in, const std::string& code, std::size_t extra) {
    // Every language filled this way uses the same IDs id0 to id9, so several of them share one
    // small message block of 2 + 10 * 6 = 62 bytes and only the language blocks come near the
    // limit. The whole extra goes into the first entry.
    LanguageCatalog& catalog = in.addLanguage(code, "");
    // 5 bytes of count and empty charset, then ten entries of 2 + (n + 3) + 2.
    for (std::size_t i = 0; i < 10; ++i)
        in.addEntry(catalog, filler(6546 + (i == 0 ? extra : 0), i), "id" + std::to_string(i));
}

TEST(ArchiveLimits, SizesJustAtTheLimitAreWritten) {
    struct Case {
        const char* what;
        std::function<void(Inputs&)> fill;
        std::size_t offset; // of the size field that reaches 65535
    };
    // The offsets follow from the header: 12 bytes of signature, 1 of version and two 2-byte
    // counts put the size of the language names at 17. The codepage names follow at 19, the
    // message block at 21 and the first language block at 23.
    const Case cases[] = {
        {"language block", [](Inputs& in) { addLanguageBlock(in, "de", 0); }, 23},
        {"message block",
         [](Inputs& in) {
             // 2 + (65530 + 3)
             in.ids.add(filler(65530, 0));
         },
         21},
        {"language names",
         [](Inputs& in) {
             // 3 for the empty code, then 65529 + 3 for the display name
             in.addLanguage("", "Language: " + filler(65529, 0) + "\ncharset=ascii\n");
         },
         17},
        {"codepage names",
         [](Inputs& in) { in.maps.push_back(std::make_unique<CodepageMap>(filler(65532, 0))); },
         19},
    };
    for (const Case& c : cases) {
        Inputs in;
        c.fill(in);
        Built built = build(in);
        ASSERT_TRUE(built.bytes) << c.what << ": " << built.diag;
        EXPECT_EQ(built.diag, "") << c.what;
        // A field that reads exactly 65535 proves that the case sits on the limit; a filler that
        // came out too short would otherwise pass unnoticed.
        EXPECT_EQ(u16At(*built.bytes, c.offset), 65535u) << c.what;
    }
}

TEST(ArchiveLimits, FirstViolationInHeaderOrderIsReported) {
    struct Case {
        const char* what;
        std::function<void(Inputs&)> fill;
        const char* message;
    };
    // Several cases break more than one limit on purpose, so that the message shows which check
    // comes first. A count is checked before the size of the block it belongs to.
    const Case cases[] = {
        {"language block over", [](Inputs& in) { addLanguageBlock(in, "de", 1); },
         "the block of language \"de\" (65536 bytes, at most 65535)"},
        {"only the first language block over",
         [](Inputs& in) {
             // The block of ok is exactly 65535 bytes and passes. Both pt and de are over, and pt
             // is named because it was added first, although de sorts before it.
             addLanguageBlock(in, "ok", 0);
             addLanguageBlock(in, "pt", 2);
             addLanguageBlock(in, "de", 1);
         },
         "the block of language \"pt\" (65537 bytes, at most 65535)"},
        {"message block over", [](Inputs& in) { in.ids.add(filler(65531, 0)); },
         "the message IDs (65536 bytes, at most 65535)"},
        {"message block before language blocks",
         [](Inputs& in) {
             // The language block is over as well, at 65536 bytes. The message block is 2 + 65534
             // for the long ID + 10 * 6 for id0 to id9 = 65596.
             addLanguageBlock(in, "de", 1);
             in.ids.add(filler(65531, 0));
         },
         "the message IDs (65596 bytes, at most 65535)"},
        {"language names over",
         [](Inputs& in) { in.addLanguage("", "Language: " + filler(65530, 0) + "\n"); },
         "the language names (65536 bytes, at most 65535)"},
        {"codepage names over",
         [](Inputs& in) { in.maps.push_back(std::make_unique<CodepageMap>(filler(65533, 0))); },
         "the codepage names (65536 bytes, at most 65535)"},
        {"language names before codepage names",
         [](Inputs& in) {
             // The map is added first, so the order of the checks and not the order of filling
             // decides the message.
             in.maps.push_back(std::make_unique<CodepageMap>(filler(65533, 0)));
             in.addLanguage("", "Language: " + filler(65530, 0) + "\n");
         },
         "the language names (65536 bytes, at most 65535)"},
        {"more than 65535 message IDs",
         [](Inputs& in) {
             // Seeds from 100000 up have six digits throughout, so number, colon and one x give 8
             // bytes and no digit is cut off. The block is over its limit too, but the count is
             // reported.
             for (std::size_t i = 0; i < 65536; ++i)
                 in.ids.add(filler(8, 100000 + i));
         },
         "the number of message IDs (65536, at most 65535)"},
        {"65535 message IDs, block too large",
         [](Inputs& in) {
             // The count is just within its field here, so the size is what fails: 65535 * (8 + 3)
             // + 2 = 720887.
             for (std::size_t i = 0; i < 65535; ++i)
                 in.ids.add(filler(8, 100000 + i));
         },
         "the message IDs (720887 bytes, at most 65535)"},
        {"more than 65535 entries",
         [](Inputs& in) {
             // An entry is told apart by msgid and context together, so 256 * 256 pairs make 65536
             // entries from only 256 message IDs. The message block stays at 2 + 256 * 11 = 2818
             // bytes and cannot be what is reported.
             LanguageCatalog& catalog = in.addLanguage("de", "charset=ascii\n");
             // 256 message IDs with 256 contexts each.
             for (std::size_t i = 0; i < 65536; ++i)
                 in.addEntry(catalog, "t", filler(8, 100000 + i / 256),
                             filler(8, 100000 + i % 256));
         },
         "the entries of language \"de\" (65536, at most 65535)"},
        {"more than 65535 languages",
         [](Inputs& in) {
             for (std::size_t i = 0; i < 65536; ++i)
                 in.addLanguage("", "");
         },
         "the number of languages (65536, at most 65535)"},
        {"more than 65535 codepage maps",
         [](Inputs& in) {
             // The list then holds 65538 maps, but the message says 65536 because the two built-in
             // ones are not counted.
             for (std::size_t i = 0; i < 65536; ++i)
                 in.maps.push_back(std::make_unique<CodepageMap>(""));
         },
         "the number of codepage maps (65536, at most 65535)"},
    };
    for (const Case& c : cases) {
        Inputs in;
        c.fill(in);
        Built built = build(in);
        EXPECT_FALSE(built.bytes) << c.what;
        EXPECT_EQ(built.diag, std::string("ERROR: The archive cannot hold ") + c.message + "!\n")
            << c.what;
    }
}

// Two languages over the sorted IDs apple, banana, cherry, elder, fig, with
// an extra map; only the entries whose msgid keep() takes are added.
void addFruit(Inputs& in, const std::function<bool(const std::string&)>& keep) {
    // The map and both languages are added whatever keep() takes, because a range of the whole set
    // carries all of them too. Only IDs and entries differ between the two.
    in.maps.push_back(std::make_unique<CodepageMap>("x-fruit"));
    LanguageCatalog& de = in.addLanguage("de", "Language: Deutsch\ncharset=ISO-8859-1\n");
    LanguageCatalog& fr = in.addLanguage("fr", "Language: Francais\ncharset=x-fruit\n");
    struct Entry {
        LanguageCatalog& catalog;
        const char* msgstr;
        const char* msgid;
        const char* msgctxt;
    };
    // The entries are out of order and uneven on purpose. apple and fig have no French entry and
    // banana and elder no German one, so some ranges are empty in a language, while cherry has
    // several entries that differ in context and must stay together.
    const Entry entries[] = {
        {de, "Feige", "fig", ""},        {fr, "Banane", "banana", ""},
        {de, "Apfel", "apple", ""},      {de, "Kirschbaum", "cherry", "tree"},
        {fr, "Sureau", "elder", ""},     {de, "Kirsche", "cherry", ""},
        {fr, "Cerise", "cherry", "red"}, {fr, "Cerisier", "cherry", "tree"},
    };
    for (const Entry& e : entries)
        if (keep(e.msgid))
            in.addEntry(e.catalog, e.msgstr, e.msgid, e.msgctxt);
}

// The range of the IDs at [first, end) of the set and their entries.
ArchiveRange rangeOf(const Inputs& in, std::size_t first, std::size_t end) {
    // Relies on each catalog's entries ascending by the position of their ID, so that one walk
    // finds both ends. A language without entries in the range gets first == end: for banana
    // alone, [1, 2), the German range is 1..1, between apple and cherry.
    ArchiveRange range;
    range.firstId = first;
    range.endId = end;
    for (const auto& catalog : in.catalogs) {
        // The entries before the range, then those in it.
        auto idOf = [&](std::int32_t e) {
            return static_cast<std::size_t>(in.ids.indexOf(*catalog->entryAt(e)->msgid));
        };
        std::int32_t e = 0;
        for (; e < catalog->entryCount() && idOf(e) < first; ++e) {
        }
        EntryRange& entries = range.entries.emplace_back();
        entries.first = static_cast<std::size_t>(e);
        for (; e < catalog->entryCount() && idOf(e) < end; ++e) {
        }
        entries.end = static_cast<std::size_t>(e);
    }
    return range;
}

// The counterpart of build() for a range. bytes stays empty when the check refuses the range, and
// diag holds the message.
Built buildRange(const Inputs& in, const ArchiveRange& range) {
    std::ostringstream diag;
    Built built;
    std::optional<ArchiveLayout> layout =
        checkArchiveRange(in.catalogs, in.ids, range, in.maps, diag);
    if (layout) {
        std::string bytes;
        EXPECT_TRUE(layOutArchiveRange(*layout, in.catalogs, in.ids, range, in.maps,
                                       [&bytes](std::string_view piece) {
                                           // Returning true tells the writer to go on with the
                                           // next piece.
                                           bytes += piece;
                                           return true;
                                       }));
        // The total that the check worked out must be what the layout then writes.
        EXPECT_EQ(bytes.size(), layout->total);
        built.bytes = bytes;
    }
    built.diag = diag.str();
    return built;
}

TEST(ArchiveRange, EveryRangeIsTheArchiveOfItsIdsAndEntriesAlone) {
    Inputs whole;
    addFruit(whole, [](const std::string&) { return true; });
    const auto count = static_cast<std::size_t>(whole.ids.count());
    ASSERT_EQ(count, 5u);
    // Each entry's ID position, as a caller that knows them passes them.
    std::vector<std::vector<std::uint32_t>> positions;
    for (const auto& catalog : whole.catalogs) {
        std::vector<std::uint32_t>& known = positions.emplace_back();
        // The positions cover the whole catalog and count from the start of the set, not from the
        // start of a range.
        for (std::int32_t e = 0; e < catalog->entryCount(); ++e)
            known.push_back(
                static_cast<std::uint32_t>(whole.ids.indexOf(*catalog->entryAt(e)->msgid)));
    }
    for (std::size_t first = 0; first < count; ++first) {
        // end starts at first + 1, so no range is empty; five IDs give 5 + 4 + 3 + 2 + 1 = 15
        // ranges.
        for (std::size_t end = first + 1; end <= count; ++end) {
            // The reference for a range is an archive built from a set that never held the other
            // IDs. Equal bytes mean that the entries' references to message IDs count from the
            // range's first ID, as they do in that smaller set.
            Inputs alone;
            addFruit(alone, [&](const std::string& id) {
                auto at = static_cast<std::size_t>(whole.ids.indexOf(id));
                return at >= first && at < end;
            });
            Built expected = build(alone);
            ASSERT_TRUE(expected.bytes);
            Built built = buildRange(whole, rangeOf(whole, first, end));
            ASSERT_TRUE(built.bytes) << first << ".." << end << ": " << built.diag;
            EXPECT_EQ(toHex(*built.bytes), toHex(*expected.bytes)) << first << ".." << end;
            ArchiveRange known = rangeOf(whole, first, end);
            for (std::size_t c = 0; c < known.entries.size(); ++c)
                known.entries[c].idPositions = positions[c];
            // The range is built a second time with the ID positions handed over, which must not
            // change a byte.
            Built fromPositions = buildRange(whole, known);
            ASSERT_TRUE(fromPositions.bytes) << first << ".." << end;
            EXPECT_EQ(toHex(*fromPositions.bytes), toHex(*expected.bytes))
                << first << ".." << end << ", positions given";
        }
    }
    // The whole range is the set's own archive.
    EXPECT_EQ(toHex(*buildRange(whole, wholeRange(whole.catalogs, whole.ids)).bytes),
              toHex(*build(whole).bytes));
}

TEST(ArchiveRange, RangeOverALimitIsRefusedAsItsEntriesAloneAre) {
    // A block of 65536 bytes in the IDs id0..id9, after the IDs a and b.
    auto fill = [](Inputs& in, bool withSmall) {
        // The small entries go in last but sort first, so id0 to id9 stand at positions 2 to 11 of
        // the whole set and the range 2..12 is exactly what alone holds.
        addLanguageBlock(in, "de", 1);
        if (withSmall) {
            in.addEntry(*in.catalogs[0], "A", "a");
            in.addEntry(*in.catalogs[0], "B", "b");
        }
    };
    Inputs whole;
    fill(whole, true);
    Inputs alone;
    fill(alone, false);
    Built expected = build(alone);
    ASSERT_FALSE(expected.bytes);
    Built built = buildRange(whole, rangeOf(whole, 2, 12));
    EXPECT_FALSE(built.bytes);
    // The message counts only the bytes of the range. Had the entries of a and b been counted too,
    // it would name 65536 + 8 + 8 bytes.
    EXPECT_EQ(built.diag, expected.diag);
    EXPECT_EQ(built.diag, "ERROR: The archive cannot hold the block of language \"de\" "
                          "(65536 bytes, at most 65535)!\n");
    // Without the first big entry the rest fits.
    EXPECT_TRUE(buildRange(whole, rangeOf(whole, 3, 12)).bytes);
}

// Runs the body with the current working directory set to dir.
class WorkingDirectory {
public:
    // The old directory is read in the initializer, before the body changes it. The working
    // directory belongs to the whole process, so nothing else in it may rely on relative paths
    // while an object of this class lives.
    explicit WorkingDirectory(const std::filesystem::path& dir)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~WorkingDirectory() { std::filesystem::current_path(previous_); }
    // A copy would set the directory back a second time, possibly after another change.
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

using test::entriesOf;

TEST(ArchiveWriter, WritesTranslationsDatInTheWorkingDirectory) {
    test::TempDir dir;
    // The old file is longer than the 103 bytes of the new archive, so a write over it that did
    // not cut it short would leave a tail of o behind.
    test::writeFile(dir / "translations.dat", std::string(300, 'o'));
    Inputs in;
    addWorkedExample(in);
    std::ostringstream diag;
    {
        // writeArchive takes no path, so the test moves to the directory instead. The inner block
        // ends the move before the checks and before dir is destroyed.
        WorkingDirectory cwd(dir.path());
        EXPECT_TRUE(writeArchive(in.catalogs, in.ids, in.maps, diag));
    }
    EXPECT_EQ(diag.str(), "");
    EXPECT_EQ(test::readFile(dir / "translations.dat"), *build(in).bytes);
    // The archive must be the only entry, so a temporary file left behind fails the test.
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"translations.dat"});
}

TEST(ArchiveWriter, RefusalWritesNothing) {
    // Run without and with an old archive, since a refusal must neither create the file nor touch
    // one that is there.
    for (bool existing : {false, true}) {
        test::TempDir dir;
        if (existing)
            test::writeFile(dir / "translations.dat", "old archive");
        Inputs in;
        addLanguageBlock(in, "de", 1);
        std::ostringstream diag;
        {
            WorkingDirectory cwd(dir.path());
            EXPECT_FALSE(writeArchive(in.catalogs, in.ids, in.maps, diag));
        }
        EXPECT_EQ(diag.str(), "ERROR: The archive cannot hold the block of language \"de\" "
                              "(65536 bytes, at most 65535)!\n");
        if (existing) {
            EXPECT_EQ(test::readFile(dir / "translations.dat"), "old archive");
            EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"translations.dat"});
        } else {
            // Nothing at all may be in the directory, neither an empty archive nor a temporary
            // file.
            EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{});
        }
    }
}

} // namespace
} // namespace mkt
