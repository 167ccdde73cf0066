// The loader: what a valid archive gives, the lookup fallback, the codepage
// maps, and the refusal of every kind of broken archive.
#include "loader/TranslationArchive.h"
#include "tests/loader/LoadArchive.h"
#include "tests/loader/RawArchive.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace mkt::test {
namespace {

using loader::LoadError;
using loader::Text;
using loader::TranslationArchive;

// One language de "Deutsch" ISO-8859-1 with Hello -> Hallo and Open (menu)
// -> Oeffnen; message IDs Hello and Open; no codepage map.
const std::string kWorkedExample =
    hexBytes("54 52 41 4E 53 4C 41 54 49 4F 4E 53 03"
             "00 01 00 00 00 0F 00 00 00 11 00 2E"
             "00 03 64 65 00"
             "00 08 44 65 75 74 73 63 68 00"
             "00 02 00 06 48 65 6C 6C 6F 00 00 05 4F 70 65 6E 00"
             "00 02 00 0B 49 53 4F 2D 38 38 35 39 2D 31 00"
             "00 00 00 06 48 61 6C 6C 6F 00 00 00"
             "00 01 00 08 4F 65 66 66 6E 65 6E 00 00 05 6D 65 6E 75 00");

// The archive of workedExampleRaw() (language de, Hello and Open in "menu")
// with a map "latin2" whose word for byte c is c + 0x100.
std::string withMap() {
    // The map name adds 9 bytes to the codepage-names block, so what follows the names sits 9
    // bytes later than in kWorkedExample: the message block starts at 49, the language block at 66
    // and the map at 112. Its 256 words of 4 bytes bring the file to 1,136 bytes.
    RawArchive raw = workedExampleRaw();
    RawMap map{"latin2", {}};
    for (std::uint32_t c = 0; c < 256; ++c)
        map.words[c] = c + 0x100;
    raw.maps.push_back(map);
    return layOut(raw);
}

TEST(TranslationArchive, ReadsTheWorkedExample) {
    // Ties the builder to bytes written out by hand. Other tests make their archives with
    // layOut(), so if it drifted from the format their results would mean little.
    ASSERT_EQ(layOut(workedExampleRaw()), kWorkedExample) << "the test's builder is off";
    auto archive = load(kWorkedExample);
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->languageCount(), 1u);
    loader::Language de = archive->language(0);
    EXPECT_EQ(de.code, "de");
    EXPECT_EQ(de.displayName, "Deutsch");
    EXPECT_EQ(de.charset, "ISO-8859-1");
    EXPECT_EQ(de.entryCount, 2u);
    ASSERT_EQ(archive->messageCount(), 2u);
    // The text of ID 0 starts at byte 44: 23 of header, 2 of directory, 15 of language names, 2
    // for the ID count and 2 for its own length field.
    EXPECT_EQ(archive->messageId(0), "Hello");
    EXPECT_EQ(archive->messageId(1), "Open");
    loader::Entry second = archive->entry(0, 1);
    EXPECT_EQ(second.messageIndex, 1u);
    EXPECT_EQ(second.translation, "Oeffnen");
    EXPECT_EQ(second.context, "menu");
    // A length field of 0 means that the string is absent. An empty string has the length 1, for
    // its zero byte alone.
    EXPECT_EQ(archive->entry(0, 0).context, std::nullopt);
    EXPECT_EQ(archive->codepageCount(), 0u);
    // Views point into the archive's own bytes; nothing is copied.
    EXPECT_EQ(archive->messageId(0).data(), archive->bytes().data() + 44);
}

TEST(TranslationArchive, ReadsAnArchiveWithoutLanguages) {
    // A header of 23 bytes whose counts are 0, then a message block that holds nothing but its own
    // two-byte count, which is why the last size field says 2.
    auto archive = load(hexBytes("54 52 41 4E 53 4C 41 54 49 4F 4E 53 03 00 00 00 00 00 00 00 00 "
                                 "00 02 00 00"));
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->languageCount(), 0u);
    EXPECT_EQ(archive->messageCount(), 0u);
    EXPECT_EQ(archive->findMessage("x"), std::nullopt);
}

TEST(TranslationArchive, KeepsAbsentApartFromEmpty) {
    RawArchive raw;
    raw.messageIds = {"a", "b"};
    // The code, the charset, the translation of a and the context of b are empty; the display name
    // and the translation of b are absent. In the bytes the two differ by the length field and the
    // zero byte.
    raw.languages.push_back({"", std::nullopt, "", {{0, "", std::nullopt}, {1, std::nullopt, ""}}});
    auto archive = load(layOut(raw));
    ASSERT_TRUE(archive);
    loader::Language language = archive->language(0);
    EXPECT_EQ(language.code, std::string_view());
    EXPECT_EQ(language.displayName, std::nullopt);
    EXPECT_EQ(language.charset, std::string_view());
    EXPECT_EQ(archive->lookup(0, "a"), std::string_view());
    // "b" has an entry whose translation is absent: found, but nothing to give.
    ASSERT_TRUE(archive->findEntry(0, "b"));
    // Asking without a context finds this entry although its context is an empty string: a lookup
    // takes the two as the same.
    EXPECT_EQ(archive->findEntry(0, "b")->context, std::string_view());
    EXPECT_EQ(archive->lookup(0, "b"), std::nullopt);
    EXPECT_EQ(archive->findLanguage(""), 0u);
}

TEST(TranslationArchive, LooksUpWithTheContextFallback) {
    RawArchive raw;
    raw.messageIds = {"Hello", "Open", "Save"};
    // The translations stay in the bytes of their charset. The literals are split after "\xD6"
    // because f is a hex digit and would be drawn into the escape; the same goes for "\xE7" before
    // "ais" below. The contexts of Open are in ascending order, door before tap, as the loader
    // demands.
    raw.languages.push_back({"de",
                             "Deutsch",
                             "ISO-8859-1",
                             {{0, "Hallo", std::nullopt},
                              {1,
                               "\xD6"
                               "ffnen",
                               std::nullopt},
                              {1, "Offen", "door"},
                              {1, "Auf", "tap"},
                              {2, "Sichern", "file"}}});
    raw.languages.push_back({"fr",
                             "Fran\xE7"
                             "ais",
                             "ISO-8859-1",
                             {}});
    raw.languages.push_back({"de", "Zweites Deutsch", "ISO-8859-1", {}});
    auto archive = load(layOut(raw));
    ASSERT_TRUE(archive);

    struct Case {
        const char* msgid;
        const char* context;
        Text expected;
    };
    // The fallback runs one way, from a context that has no entry to the entry without one. Save
    // has an entry for file alone, so asking with no context or with edit gives nothing. Hell and
    // "Open " show that an ID has to match over its whole length.
    const Case cases[] = {
        {"Hello", "", "Hallo"},
        {"Hello", "greeting", "Hallo"}, // no such context: the entry without one
        {"Open", "",
         "\xD6"
         "ffnen"},
        {"Open", "door", "Offen"},
        {"Open", "tap", "Auf"},
        {"Open", "menu",
         "\xD6"
         "ffnen"},
        {"Save", "file", "Sichern"},
        {"Save", "", std::nullopt}, // only a context entry, no fallback
        {"Save", "edit", std::nullopt},
        {"Hell", "", std::nullopt},
        {"Open ", "", std::nullopt},
        {"Zzz", "", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(archive->lookup(0, c.msgid, c.context), c.expected)
            << "msgid \"" << c.msgid << "\", context \"" << c.context << "\"";
        EXPECT_EQ(archive->lookup(1, c.msgid, c.context), std::nullopt) << c.msgid;
    }
    // The fallback gives the entry without context, and says so.
    EXPECT_EQ(archive->findEntry(0, "Open", "menu")->context, std::nullopt);
    EXPECT_EQ(archive->findLanguage("fr"), 1u);
    // Two languages have this code, at 0 and 2, and the search gives the first. The later one has
    // to be reached by its index.
    EXPECT_EQ(archive->findLanguage("de"), 0u);
    // Language codes keep their case, unlike charset names, which findCodepage() folds.
    EXPECT_EQ(archive->findLanguage("DE"), std::nullopt);
    EXPECT_EQ(archive->findMessage("Save"), 2u);
}

TEST(TranslationArchive, FindsCodepageMapsWithoutCase) {
    auto archive = load(withMap());
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->codepageCount(), 1u);
    EXPECT_EQ(archive->codepage(0).name(), "latin2");
    EXPECT_EQ(archive->codepage(0).word(0), 0x100u);
    EXPECT_EQ(archive->codepage(0).word(255), 0x1FFu);

    struct Case {
        const char* charset;
        Text name; // nothing: no map
        bool builtin;
    };
    // The answer is a map carried by the archive, a built-in one, or nothing. iso-8859-2 is
    // neither carried nor built in here, and latin shows that the beginning of a name is no match.
    // In the last row 0xC1 is the letter A with its top bit set.
    const Case cases[] = {
        {"latin2", "latin2", false},        {"LATIN2", "latin2", false},
        {"ascii", "ascii", true},           {"ASCII", "ascii", true},
        {"ISO-8859-1", "iso-8859-1", true}, {"iso-8859-2", std::nullopt, false},
        {"latin", std::nullopt, false},     {"", std::nullopt, false},
        {"\xC1SCII", std::nullopt, false}, // only A to Z are folded
    };
    for (const Case& c : cases) {
        std::optional<loader::CodepageTable> map = archive->findCodepage(c.charset);
        ASSERT_EQ(map.has_value(), c.name.has_value()) << c.charset;
        if (!map)
            continue;
        // The name comes back as the map spells it, not as it was asked for: LATIN2 gives latin2.
        EXPECT_EQ(map->name(), c.name) << c.charset;
        EXPECT_EQ(map->isBuiltin(), c.builtin) << c.charset;
    }
    loader::CodepageTable ascii = *archive->findCodepage("ascii");
    EXPECT_EQ(ascii.word(0), 0u);
    EXPECT_EQ(ascii.word(200), 200u);
}

TEST(TranslationArchive, PrefersACarriedMapToABuiltinOne) {
    RawArchive raw;
    RawMap map{"ISO-8859-1", {}};
    // Gives the words a value unlike their byte numbers, so that word 65 tells this map from one
    // that maps a byte to itself.
    map.words.fill(0x80000000u);
    raw.maps.push_back(map);
    auto archive = load(layOut(raw));
    ASSERT_TRUE(archive);
    std::optional<loader::CodepageTable> found = archive->findCodepage("iso-8859-1");
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->isBuiltin());
    EXPECT_EQ(found->word(65), 0x80000000u);
}

// The message is compared whole, so a change to the loader's wording or to an offset has to be
// matched in the tables that use this type.
struct Fault {
    const char* what;
    std::string bytes;
    const char* message;
};

// Takes the bytes by value, so the source stays intact and calls can be nested to change two
// places, as the case with entries out of order does. The offset has to lie inside the string.
std::string setByte(std::string bytes, std::size_t offset, int value) {
    bytes[offset] = static_cast<char>(value);
    return bytes;
}

TEST(TranslationArchive, RefusesBrokenArchivesNamingTheFaultAndItsOffset) {
    // Where the parts of these 103 bytes begin: magic 0, version 12, language count 13, map count
    // 15, sizes of the language-names, codepage-names and message blocks 17, 19 and 21, size of
    // the one language block 23, language names 25, message IDs 40, language block 57. Counts,
    // sizes and indexes take two bytes, high byte first, so setting byte 18 changes the low half
    // of the size at 17.
    const std::string& ok = kWorkedExample;
    const std::string mapped = withMap();
    // Some faults show up away from the changed byte. With a language count of 2 the directory
    // grows by two bytes, so the names are read from byte 27, where the letters 64 65 are taken
    // for the length 25701. With 0xFF in byte 72 the message index becomes 0xFF00, or 65280. With
    // a map count of 1 the file lacks the words of a map too, but the fault in the names is the
    // one reported.
    const Fault faults[] = {
        {"bad magic", setByte(ok, 0, 'X'),
         "at byte 0: bad magic: the file does not begin with \"TRANSLATIONS\""},
        {"lower-case magic", setByte(ok, 11, 's'),
         "at byte 11: bad magic: the file does not begin with \"TRANSLATIONS\""},
        {"version 2", setByte(ok, 12, 2), "at byte 12: unsupported version 2, expected 3"},
        {"version 4", setByte(ok, 12, 4), "at byte 12: unsupported version 4, expected 3"},
        {"empty file", "", "at byte 0: the file ends inside the magic \"TRANSLATIONS\""},
        {"cut in the magic", ok.substr(0, 5),
         "at byte 5: the file ends inside the magic \"TRANSLATIONS\""},
        {"cut before the version", ok.substr(0, 12),
         "at byte 12: the file ends before the version byte"},
        {"cut in the header", ok.substr(0, 20),
         "at byte 20: the file ends inside the 23-byte header"},
        {"cut in the directory", ok.substr(0, 24),
         "at byte 24: the file ends inside the directory of 1 language block sizes, which ends "
         "at byte 25"},
        {"cut in a language block", ok.substr(0, 60),
         "at byte 60: the file ends inside the block of language 0, which holds 46 bytes from "
         "byte 57 (its size field at byte 23)"},
        {"cut in the codepage block", mapped.substr(0, mapped.size() - 1),
         "at byte 1135: the file ends inside the 1 codepage blocks of 1024 bytes from byte 112"},
        {"a byte too many", ok + '\0',
         "at byte 103: the file goes on after its last block: 1 byte too many"},
        {"two bytes too many", mapped + "xy",
         "at byte 1136: the file goes on after its last block: 2 bytes too many"},
        {"language-names size + 1", setByte(ok, 18, 0x10),
         "at byte 40: the language-names block ends here, but its size field at byte 17 says it "
         "ends at byte 41"},
        {"language-names size - 1", setByte(ok, 18, 0x0E),
         "at byte 30: the display name of language 0 of length 8 runs past the end of the "
         "language-names block at byte 39 (its size field at byte 17)"},
        {"codepage-names size + 1", setByte(ok, 20, 1),
         "at byte 40: the codepage-names block ends here, but its size field at byte 19 says it "
         "ends at byte 41"},
        {"codepage-names size - 1", setByte(mapped, 20, 8),
         "at byte 40: the name of codepage map 0 of length 7 runs past the end of the "
         "codepage-names block at byte 48 (its size field at byte 19)"},
        {"message block size + 1", setByte(ok, 22, 0x12),
         "at byte 57: the message block ends here, but its size field at byte 21 says it ends at "
         "byte 58"},
        {"message block size - 1", setByte(ok, 22, 0x10),
         "at byte 50: the message ID 1 of length 5 runs past the end of the message block at "
         "byte 56 (its size field at byte 21)"},
        {"language block size + 1", setByte(ok, 24, 0x2F),
         "at byte 103: the file ends inside the block of language 0, which holds 47 bytes from "
         "byte 57 (its size field at byte 23)"},
        {"language block size - 1", setByte(ok, 24, 0x2D),
         "at byte 96: the context of entry 1 of language 0 of length 5 runs past the end of the "
         "block of language 0 at byte 102 (its size field at byte 23)"},
        {"language count + 1", setByte(ok, 14, 2),
         "at byte 27: the code of language 0 of length 25701 runs past the end of the "
         "language-names block at byte 42 (its size field at byte 17)"},
        {"codepage count + 1", setByte(ok, 16, 1),
         "at byte 40: the length field of the name of codepage map 0 runs past the end of the "
         "codepage-names block at byte 40 (its size field at byte 19)"},
        {"message count + 1", setByte(ok, 41, 3),
         "at byte 57: the length field of the message ID 2 runs past the end of the message "
         "block at byte 57 (its size field at byte 21)"},
        {"entry count + 1", setByte(ok, 58, 3),
         "at byte 103: the message index of entry 2 of language 0 runs past the end of the block "
         "of language 0 at byte 103 (its size field at byte 23)"},
        {"string without its zero byte", setByte(ok, 29, 'x'),
         "at byte 29: the code of language 0 at byte 25 does not end in a zero byte (found 0x78)"},
        {"zero byte inside a string", setByte(ok, 27, 0),
         "at byte 27: the code of language 0 at byte 25 holds a zero byte before its end"},
        {"charset without its zero byte", setByte(ok, 71, 0xFF),
         "at byte 71: the charset of language 0 at byte 59 does not end in a zero byte (found "
         "0xFF)"},
        {"message index out of range", setByte(ok, 85, 2),
         "at byte 84: entry 1 of language 0 has the message index 2, but there are only 2 "
         "message IDs"},
        {"message index far out of range", setByte(ok, 72, 0xFF),
         "at byte 72: entry 0 of language 0 has the message index 65280, but there are only 2 "
         "message IDs"},
        {"entries out of order", setByte(setByte(ok, 73, 1), 85, 0),
         "at byte 84: entry 1 of language 0 is out of order: it sorts before entry 0 (entries "
         "ascend by message index, the entry without context first, then by context)"},
        {"message IDs out of order", setByte(ok, 52, 'A'),
         "at byte 50: message ID 1 does not sort after message ID 0: message IDs must ascend "
         "strictly, byte by byte"},
    };
    for (const Fault& fault : faults)
        EXPECT_EQ(refusal(fault.bytes), fault.message) << fault.what;
}

TEST(TranslationArchive, RefusesEntriesAndMessageIdsThatBreakTheOrder) {
    // With de as code and name, an empty charset and the IDs a and b, the entries start at byte
    // 50. Entry 0 then takes 8 bytes without a context, 9 with an empty one and 10 with a context
    // of one letter, which puts entry 1 at 58, 59 or 60 in the messages below.
    auto language = [](std::vector<RawEntry> entries) {
        return RawLanguage{"de", "de", "", std::move(entries)};
    };
    auto archive = [](std::vector<RawText> ids, std::vector<RawLanguage> languages) {
        RawArchive raw;
        raw.messageIds = std::move(ids);
        raw.languages = std::move(languages);
        return layOut(raw);
    };
    const std::vector<RawText> ab{"a", "b"};
    // Without languages the message block starts at byte 23 and ID 0 at byte 25, so ID 1 is at 29
    // after an ID of one letter and at 30 after ab. An empty context followed by an absent one is
    // refused as a duplicate and not as a wrong order, because the two count as equal.
    const Fault faults[] = {
        {"duplicate entry without context",
         archive(ab, {language({{0, "x", std::nullopt}, {0, "y", std::nullopt}})}),
         "at byte 58: entry 1 of language 0 has the same message and context as entry 0"},
        {"an empty context is no context",
         archive(ab, {language({{0, "x", ""}, {0, "y", std::nullopt}})}),
         "at byte 59: entry 1 of language 0 has the same message and context as entry 0"},
        {"duplicate context", archive(ab, {language({{1, "x", "c"}, {1, "y", "c"}})}),
         "at byte 60: entry 1 of language 0 has the same message and context as entry 0"},
        {"context before the entry without",
         archive(ab, {language({{0, "x", "c"}, {0, "y", std::nullopt}})}),
         "at byte 60: entry 1 of language 0 is out of order: it sorts before entry 0 (entries "
         "ascend by message index, the entry without context first, then by context)"},
        {"contexts descending", archive(ab, {language({{0, "x", "d"}, {0, "y", "c"}})}),
         "at byte 60: entry 1 of language 0 is out of order: it sorts before entry 0 (entries "
         "ascend by message index, the entry without context first, then by context)"},
        {"duplicate message ID", archive({"a", "a"}, {}),
         "at byte 29: message ID 1 does not sort after message ID 0: message IDs must ascend "
         "strictly, byte by byte"},
        // Bytes compare unsigned: 0xE4 sorts after 'z'.
        {"high byte before ASCII", archive({"\xE4", "z"}, {}),
         "at byte 29: message ID 1 does not sort after message ID 0: message IDs must ascend "
         "strictly, byte by byte"},
        {"prefix after the longer ID", archive({"ab", "a"}, {}),
         "at byte 30: message ID 1 does not sort after message ID 0: message IDs must ascend "
         "strictly, byte by byte"},
        {"absent message ID", archive({std::nullopt}, {}),
         "at byte 25: message ID 0 is absent (length 0)"},
    };
    for (const Fault& fault : faults)
        EXPECT_EQ(refusal(fault.bytes), fault.message) << fault.what;
    // The accepted neighbours of the refusals above: 0xE4 after z, a shorter ID before the longer
    // one it begins, and a message that has entries with contexts but none without.
    EXPECT_EQ(refusal(archive({"z", "\xE4"}, {})), "(loaded)");
    EXPECT_EQ(refusal(archive({"a", "ab"}, {language({{0, "x", "c"}, {0, "y", "d"}})})),
              "(loaded)");
}

// Whatever the bytes, the loader answers with an error inside the file or a
// usable archive; under the sanitizers this also shows it reads nothing
// outside them.
TEST(TranslationArchive, SurvivesEveryTruncationAndByteChange) {
    const std::string mapped = withMap();
    // No shorter beginning of this archive may load. The offset may equal the size, since a cut is
    // reported at the byte where the file ends.
    for (std::size_t size = 0; size < mapped.size(); ++size) {
        LoadError error;
        EXPECT_FALSE(TranslationArchive::fromBytes(mapped.substr(0, size), error)) << size;
        ASSERT_TRUE(error.offset);
        EXPECT_LE(*error.offset, size);
    }
    // The second original stops where the words of the map would begin, which keeps the loop
    // short: 103 + 112 bytes with 5 values each make 1,075 loads.
    for (const std::string& original : {kWorkedExample, mapped.substr(0, 112)}) {
        for (std::size_t at = 0; at < original.size(); ++at) {
            for (int value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                LoadError error;
                auto archive = TranslationArchive::fromBytes(setByte(original, at, value), error);
                // Either result is allowed, since a change can leave the archive valid, for
                // instance another letter inside a translation. An error need not carry an offset,
                // hence the fallback to 0 in the check.
                if (!archive) {
                    EXPECT_LE(error.offset.value_or(0), original.size());
                    continue;
                }
                // The answers are not checked; what counts is that the reads stay inside the
                // bytes. Asking with menu takes in the exact match as well as the fallback to the
                // entry without context.
                for (std::size_t i = 0; i < archive->languageCount(); ++i)
                    for (std::size_t m = 0; m < archive->messageCount(); ++m)
                        archive->lookup(i, archive->messageId(m), "menu");
            }
        }
    }
}

TEST(TranslationArchive, OpensFilesAndReportsMissingOnes) {
    TempDir dir;
    writeFile(dir / "translations.dat", kWorkedExample);
    LoadError error;
    auto archive = TranslationArchive::open((dir / "translations.dat").string(), error);
    ASSERT_TRUE(archive) << error.message();
    EXPECT_EQ(archive->lookup(0, "Hello"), "Hallo");

    std::string missing = (dir / "none.dat").string();
    EXPECT_FALSE(TranslationArchive::open(missing, error));
    EXPECT_EQ(error.message(), "cannot open \"" + missing + "\"");
    // The offset belongs to faults in the contents, so it stays unset when the file could not be
    // opened at all.
    EXPECT_EQ(error.offset, std::nullopt);
}

// open() reads the header first and then only the length it implies; a file
// cut short or going on is refused in the words fromBytes uses for the same
// bytes, wherever the cut falls.
TEST(TranslationArchive, OpenRefusesCutAndLongFilesAsFromBytesDoes) {
    TempDir dir;
    const std::string mapped = withMap();
    std::vector<std::string> variants;
    for (std::size_t size = 0; size < mapped.size(); ++size)
        variants.push_back(mapped.substr(0, size));
    variants.push_back(mapped + '\0');
    variants.push_back(mapped + std::string(5000, 'x'));
    // 60 + 43 = 103 bytes, the length that the header implies, so the length alone cannot give the
    // file away and the zeros in the language block have to.
    variants.push_back(kWorkedExample.substr(0, 60) + std::string(43, '\0')); // right length
    const std::string path = (dir / "t.dat").string();
    for (const std::string& bytes : variants) {
        writeFile(path, bytes);
        LoadError fromFile;
        LoadError fromMemory;
        EXPECT_FALSE(TranslationArchive::open(path, fromFile)) << bytes.size();
        EXPECT_FALSE(TranslationArchive::fromBytes(bytes, fromMemory)) << bytes.size();
        EXPECT_EQ(fromFile.message(), fromMemory.message()) << bytes.size();
    }
}

// A file that is no regular file (a pipe, a device) is read up to one byte
// past the length its header implies, and no further.
TEST(TranslationArchive, OpenReadsAPipeOnlyUpToTheLengthItsHeaderImplies) {
    // The default action of SIGPIPE would end the whole test program. signal() sets this for the
    // process, not just for this test.
    std::signal(SIGPIPE, SIG_IGN); // the writer sees EPIPE when the loader stops reading
    TempDir dir;
    const std::string fifo = (dir / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string bytes;
        bool forever; // the writer goes on until the reader closes
        const char* message;
    };
    // An empty message marks the case that has to load. In the endless zeros the counts and sizes
    // are 0, so the header implies a length of 23 and the excess is reported there. The bad magic
    // is refused before there is a length to go by; its first wrong byte is the ! at offset 11.
    const Case cases[] = {
        {"the archive", kWorkedExample, false, ""},
        {"cut", kWorkedExample.substr(0, 60), false,
         "at byte 60: the file ends inside the block of language 0, which holds 46 bytes from "
         "byte 57 (its size field at byte 23)"},
        {"endless after the archive", kWorkedExample, true,
         "at byte 103: the file goes on after its last block"},
        {"endless zeros after a magic", std::string(format::kMagic) + '\3', true,
         "at byte 23: the file goes on after its last block"},
        {"bad magic", "TRANSLATION!", true,
         "at byte 11: bad magic: the file does not begin with \"TRANSLATIONS\""},
    };
    for (const Case& c : cases) {
        // Opening the pipe to write waits for a reader, so it has to happen on another thread. The
        // case is captured by reference, which holds because the thread is joined before the loop
        // moves on.
        std::thread writer([&] {
            int fd = ::open(fifo.c_str(), O_WRONLY);
            if (fd < 0)
                return;
            const std::string filler(1 << 16, '\0');
            // Points at the bytes of the case in the first round and at the filler from then on.
            // Without forever the body runs once, and closing the pipe then gives the reader its
            // end of file.
            const std::string* bytes = &c.bytes;
            do {
                for (std::size_t at = 0; at < bytes->size();) {
                    ssize_t n = ::write(fd, bytes->data() + at, bytes->size() - at);
                    // This is the way out of the endless cases: once the loader has closed its
                    // end, write() fails.
                    if (n <= 0) {
                        ::close(fd);
                        return;
                    }
                    at += static_cast<std::size_t>(n);
                }
                bytes = &filler;
            } while (c.forever);
            ::close(fd);
        });
        LoadError error;
        auto archive = TranslationArchive::open(fifo, error);
        // In the endless cases this returns only after the loader has closed the pipe; a loader
        // that left its end open would hang the test here.
        writer.join();
        if (*c.message == '\0') {
            ASSERT_TRUE(archive) << c.what << ": " << error.message();
            EXPECT_EQ(archive->lookup(0, "Hello"), "Hallo");
        } else {
            EXPECT_FALSE(archive) << c.what;
            EXPECT_EQ(error.message(), c.message) << c.what;
        }
    }
}

TEST(TranslationArchive, OpenRefusesDevicesAndFoldersByTheirFirstBytes) {
    LoadError error;
    // /dev/zero never ends, so the loader has to judge by the first bytes rather than read to the
    // end. /dev/null ends at once and counts as an empty file.
    EXPECT_FALSE(TranslationArchive::open("/dev/zero", error));
    EXPECT_EQ(error.message(), "at byte 0: bad magic: the file does not begin with "
                               "\"TRANSLATIONS\"");
    EXPECT_FALSE(TranslationArchive::open("/dev/null", error));
    EXPECT_EQ(error.message(), "at byte 0: the file ends inside the magic \"TRANSLATIONS\"");
    TempDir dir;
    // For a folder it is the reading that fails, so the message says "cannot read" where a missing
    // file gives "cannot open".
    EXPECT_FALSE(TranslationArchive::open(dir.path().string(), error));
    EXPECT_EQ(error.message(), "cannot read \"" + dir.path().string() + "\"");
    EXPECT_EQ(error.offset, std::nullopt);
}

TEST(EqualNoCase, FoldsOnlyAsciiLetters) {
    EXPECT_TRUE(loader::equalNoCase("Iso-8859-1", "ISO-8859-1"));
    EXPECT_TRUE(loader::equalNoCase("", ""));
    EXPECT_FALSE(loader::equalNoCase("koi8-r", "koi8-r "));
    // 0xE4 and 0xC4 are 0x20 apart, like a small letter and its capital, but lie outside ASCII.
    // The pairs below are the direct neighbours of the letters: [ follows Z and @ comes before A.
    EXPECT_FALSE(loader::equalNoCase("\xE4", "\xC4"));
    EXPECT_FALSE(loader::equalNoCase("[", "{")); // 0x5B and 0x7B differ by 0x20 too
    EXPECT_FALSE(loader::equalNoCase("@", "`"));
}

// Opening some languages: the header, the names, the message IDs, the maps
// and the blocks of the languages asked for are checked and indexed; the
// other blocks are not read, so a fault inside one goes unseen until a full
// open or a request for that language.
RawArchive someLanguages() {
    RawArchive raw;
    raw.messageIds = {"Open", "Save"};
    raw.languages.push_back({"de", "Deutsch", "ascii", {{0, "Oeffnen", std::nullopt}}});
    // Message index 5 of two: a fault inside the block.
    raw.languages.push_back({"fr", "Francais", "ascii", {{5, "Ouvrir", std::nullopt}}});
    raw.languages.push_back({"pt_BR", "Portugues", "ascii", {{1, "Salvar", std::nullopt}}});
    return raw;
}

TEST(OpenLanguages, ReadsOnlyTheLanguagesAsked) {
    const std::string bytes = layOut(someLanguages());
    mkt_archive* full = mkt_open_view(bytes.data(), bytes.size());
    EXPECT_FALSE(mkt_is_loaded(full));
    // Copied into a string because the handle that gave the text is closed before the cases
    // compare with it.
    const std::string fault = mkt_error(full);
    EXPECT_NE(fault.find("language 1 has the message index 5"), std::string::npos) << fault;
    mkt_close(full);

    struct Case {
        const char* preferences;
        bool loaded;
        std::vector<int> open; // per language
    };
    // Preferences that name no language of the archive still load it, with nothing open. A fault
    // in one language asked for refuses the whole archive: de:fr leaves de closed too, although
    // its own block is sound.
    const Case cases[] = {
        {"de", true, {1, 0, 0}},    {"pt_PT.UTF-8:pt_BR:de", true, {1, 0, 1}},
        {"es:it", true, {0, 0, 0}}, {"", true, {0, 0, 0}},
        {"fr", false, {0, 0, 0}},   {"de:fr", false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preferences);
        mkt_archive* some = mkt_open_view_languages(bytes.data(), bytes.size(), c.preferences);
        ASSERT_EQ(mkt_is_loaded(some), c.loaded ? 1 : 0);
        if (!c.loaded) {
            EXPECT_EQ(mkt_error(some), fault) << "the fault a full open names";
            EXPECT_EQ(mkt_language_count(some), 0u);
        } else {
            EXPECT_EQ(mkt_language_count(some), 3u) << "every language keeps its index";
        }
        // Runs over the three indexes even after a refusal, when the handle has no languages, and
        // so also shows that an index out of range gives 0.
        for (std::size_t l = 0; l < 3; ++l)
            EXPECT_EQ(mkt_language_is_open(some, l), c.open[l]) << l;
        if (c.loaded) {
            // The code comes from the names block, which is read in any case. The charset and the
            // entries stand in the language's own block, so for a language that was not opened the
            // charset is null and the entry count 0.
            EXPECT_STREQ(mkt_language_code(some, 1, nullptr), "fr");
            EXPECT_EQ(mkt_language_charset(some, 1, nullptr), nullptr);
            EXPECT_EQ(mkt_language_entry_count(some, 1), 0u);
            EXPECT_EQ(mkt_lookup(some, 1, "Open", nullptr, nullptr), nullptr);
            const char* de = mkt_lookup(some, 0, "Open", nullptr, nullptr);
            EXPECT_EQ(de ? std::string(de) : std::string(), c.open[0] ? "Oeffnen" : "");
            const char* pt = mkt_lookup_code(some, "pt_BR", "Save", nullptr, nullptr);
            EXPECT_EQ(pt ? std::string(pt) : std::string(), c.open[2] ? "Salvar" : "");
            EXPECT_EQ(mkt_language_entry_count(some, 0), c.open[0] ? 1u : 0u);
        }
        mkt_close(some);
    }
    EXPECT_EQ(mkt_language_is_open(nullptr, 0), 0);

    // From a file, which is then read in part, the same answers.
    TempDir dir;
    writeFile(dir / "some.dat", bytes);
    const std::string path = (dir / "some.dat").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("file, ") + c.preferences);
        mkt_archive* some = mkt_open_languages(path.c_str(), c.preferences);
        ASSERT_EQ(mkt_is_loaded(some), c.loaded ? 1 : 0);
        if (!c.loaded) {
            EXPECT_EQ(mkt_error(some), fault);
        }
        for (std::size_t l = 0; l < 3; ++l)
            EXPECT_EQ(mkt_language_is_open(some, l), c.open[l]) << l;
        if (c.open[2]) {
            EXPECT_STREQ(mkt_lookup(some, 2, "Save", nullptr, nullptr), "Salvar");
        }
        mkt_close(some);
    }
}

TEST(OpenLanguages, FaultsOutsideTheLanguageBlocksStillRefuse) {
    RawArchive sound = someLanguages();
    // Repairs the fault in fr, so that the full and the partial open meet the same single fault,
    // the one put in below.
    sound.languages[1].entries = {{0, "Ouvrir", std::nullopt}};
    RawArchive unordered = sound;
    unordered.messageIds = {"Save", "Open"};
    std::string bytes = layOut(sound);
    // The cut falls in the block of pt_BR, the last one, which is not asked for. It is refused all
    // the same, because the sizes in the directory tell where the blocks have to end.
    for (const std::string& bad : {layOut(unordered), bytes.substr(0, bytes.size() - 3)}) {
        mkt_archive* full = mkt_open_view(bad.data(), bad.size());
        mkt_archive* some = mkt_open_view_languages(bad.data(), bad.size(), "de");
        EXPECT_FALSE(mkt_is_loaded(some));
        EXPECT_STREQ(mkt_error(some), mkt_error(full));
        mkt_close(full);
        mkt_close(some);
    }
}

TEST(OpenLanguages, FromTheEnvironmentAndThroughTheWrapper) {
    RawArchive raw = someLanguages();
    raw.languages[1].entries = {{0, "Ouvrir", std::nullopt}};
    TempDir dir;
    writeFile(dir / "translations.dat", layOut(raw));
    const std::string path = (dir / "translations.dat").string();
    const char* saved = std::getenv("LANGUAGE");
    // Kept as a copy, because setenv() may invalidate the pointer from getenv(). Later the pointer
    // is just tested for null, which tells an unset variable from an empty one.
    std::string keep = saved ? saved : "";
    setenv("LANGUAGE", "fr:de", 1);
    // With null preferences the list is taken from LANGUAGE, here fr:de, so pt_BR stays closed.
    mkt_archive* some = mkt_open_languages(path.c_str(), nullptr);
    // Restored before the first ASSERT, which leaves the function when it fails and would pass the
    // changed variable on to later tests.
    if (saved)
        setenv("LANGUAGE", keep.c_str(), 1);
    else
        unsetenv("LANGUAGE");
    ASSERT_TRUE(mkt_is_loaded(some)) << mkt_error(some);
    EXPECT_EQ(mkt_language_is_open(some, 0), 1);
    EXPECT_EQ(mkt_language_is_open(some, 1), 1);
    EXPECT_EQ(mkt_language_is_open(some, 2), 0);
    EXPECT_STREQ(mkt_lookup(some, 1, "Open", nullptr, nullptr), "Ouvrir");
    mkt_close(some);

    LoadError error;
    auto archive = TranslationArchive::openLanguages(path, "pt_BR", error);
    ASSERT_TRUE(archive) << error.message();
    EXPECT_TRUE(archive->languageIsOpen(2));
    EXPECT_FALSE(archive->languageIsOpen(0));
    EXPECT_EQ(archive->language(0).entryCount, 0u);
    EXPECT_EQ(archive->language(0).code, Text("de"));
    EXPECT_EQ(archive->language(0).charset, std::nullopt);
    EXPECT_EQ(archive->lookup(2, "Save"), Text("Salvar"));
    EXPECT_EQ(archive->lookup(0, "Open"), std::nullopt);
    auto whole = TranslationArchive::open(path, error);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->languageIsOpen(0) && whole->languageIsOpen(1) && whole->languageIsOpen(2));
}

} // namespace
} // namespace mkt::test
