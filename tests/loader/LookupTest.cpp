// The loader beyond validation: views of the caller's bytes, the hashed
// index against the binary search, UTF-8 out, language negotiation and
// chained lookups.
#include "loader/TranslationArchive.h"
#include "tests/loader/RawArchive.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace mkt::test {
namespace {

using loader::LoadError;
using loader::Search;
using loader::Text;
using loader::TranslationArchive;

// A refusal is recorded with EXPECT_, which does not stop the test, so null can come back; callers
// check the pointer with ASSERT_TRUE before using it.
std::unique_ptr<TranslationArchive> load(const std::string& bytes) {
    LoadError error;
    auto archive = TranslationArchive::fromBytes(bytes, error);
    EXPECT_TRUE(archive) << error.message();
    return archive;
}

TEST(TranslationArchiveView, UsesTheCallersBytesAndRefusesAsFromBytes) {
    const std::string bytes = layOut(workedExampleRaw());
    LoadError error;
    auto archive = TranslationArchive::fromView(bytes, error);
    ASSERT_TRUE(archive) << error.message();
    // Equal addresses, not just equal text, show that the archive reads the string in place. The
    // string is declared before the archive and so outlives it.
    EXPECT_EQ(archive->bytes().data(), bytes.data());
    EXPECT_EQ(archive->lookup(0, "Open", "menu"), "Oeffnen");
    // The ID has to point into the caller's string as well, here at byte 52.
    EXPECT_EQ(archive->messageId(1).data(), bytes.data() + 50 + 2);

    // Every cut is refused in the same words and at the same offset.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        // Each call gets a fresh error, so a message left by one cannot pass for the other's. The
        // full size is left out of the loop because those bytes load.
        LoadError fromView;
        LoadError fromBytes;
        EXPECT_FALSE(
            TranslationArchive::fromView(std::string_view(bytes).substr(0, size), fromView));
        EXPECT_FALSE(TranslationArchive::fromBytes(bytes.substr(0, size), fromBytes));
        EXPECT_EQ(fromView.message(), fromBytes.message()) << size;
        EXPECT_EQ(fromView.offset, fromBytes.offset) << size;
    }
}

// Every message, context and miss gives the same entry through the index as
// through the binary search.
void expectIndexAgreesWithSearch(const TranslationArchive& archive) {
    // These need not be absent from the archive: the checks below compare the two searches with
    // each other, not with a fixed answer.
    std::vector<std::string> misses{"", "\x01", "zzzz"};
    for (std::size_t m = 0; m < archive.messageCount(); ++m) {
        std::string_view id = archive.messageId(m);
        // ASSERT_ returns from this helper, which therefore has to be void; the calling test goes
        // on after it.
        ASSERT_EQ(archive.findMessage(id), m);
        ASSERT_EQ(archive.findMessage(id, Search::Binary), m);
        // Near misses on both sides of a real ID: "Open" gives "Open\x01", which sorts just after
        // it, and "Ope", just before.
        misses.push_back(std::string(id) + "\x01");
        // For an empty ID, size() - 1 wraps to the largest size_t and substr clips it to an empty
        // string, so nothing is thrown.
        misses.push_back(std::string(id.substr(0, id.size() - 1)));
    }
    for (const std::string& miss : misses)
        ASSERT_EQ(archive.findMessage(miss), archive.findMessage(miss, Search::Binary)) << miss;
    for (std::size_t l = 0; l < archive.languageCount(); ++l) {
        for (std::size_t e = 0; e < archive.language(l).entryCount; ++e) {
            loader::Entry entry = archive.entry(l, e);
            std::string_view id = archive.messageId(entry.messageIndex);
            // No context, the entry's own, and one meant to match nothing, which exercises the
            // fallback to the entry without a context. An entry without a context makes the first
            // two the same.
            for (std::string_view context :
                 {std::string_view(), entry.context.value_or(""), std::string_view("no such")}) {
                auto hashed = archive.findEntry(l, id, context);
                auto searched = archive.findEntry(l, id, context, Search::Binary);
                // Checked before either result is dereferenced; two empty results count as
                // agreement.
                ASSERT_EQ(hashed.has_value(), searched.has_value()) << l << " " << id;
                if (hashed) {
                    ASSERT_EQ(hashed->messageIndex, searched->messageIndex);
                    // The same entry: the same bytes of the archive, or both absent.
                    ASSERT_EQ(hashed->translation.has_value(), searched->translation.has_value());
                    if (hashed->translation) {
                        // Addresses tell apart two entries whose translations happen to read the
                        // same, which comparing the text would not.
                        ASSERT_EQ(hashed->translation->data(), searched->translation->data());
                    }
                }
            }
        }
        // Either answer is accepted for a miss as long as both searches give it; the assertion
        // fails when just one of them finds an entry.
        for (const std::string& miss : misses)
            ASSERT_FALSE(archive.findEntry(l, miss, "menu").has_value() !=
                         archive.findEntry(l, miss, "menu", Search::Binary).has_value());
    }
}

TEST(TranslationArchiveIndex, AgreesWithTheBinarySearch) {
    RawArchive raw;
    // The IDs stand in byte order, as a binary search needs. The number that opens each entry
    // below is an index into this list, so 1 means "Open".
    raw.messageIds = {"Hello", "Open", "Save", "Zoom"};
    // "Open" comes without a context and with two, "Save" has a context alone, and "Zoom" has no
    // translation, which reaches the check that both results lack one.
    raw.languages.push_back({"de",
                             "Deutsch",
                             "ISO-8859-1",
                             {{0, "Hallo", std::nullopt},
                              {1, "Offnen", std::nullopt},
                              {1, "Offen", "door"},
                              {1, "Auf", "tap"},
                              {2, "Sichern", "file"},
                              {3, std::nullopt, std::nullopt}}});
    raw.languages.push_back({"fr", "Francais", "ISO-8859-1", {{1, "Ouvrir", "menu"}}});
    // With no entries, the loop over entries does nothing for this language and just the misses
    // are tried on it.
    raw.languages.push_back({"xx", "empty", "", {}});
    auto archive = load(layOut(raw));
    ASSERT_TRUE(archive);
    expectIndexAgreesWithSearch(*archive);
    // "Open" has the contexts "door" and "tap" but not "menu", so the entry without a context
    // answers.
    EXPECT_EQ(archive->lookup(0, "Open", "menu"), "Offnen");
    // The fallback does not work the other way: "Save" exists under "file" alone, and a lookup
    // without a context does not find it.
    EXPECT_EQ(archive->lookup(0, "Save"), std::nullopt);
    EXPECT_EQ(archive->lookup(1, "Open", "menu"), "Ouvrir");
    EXPECT_EQ(archive->lookup(1, "Open"), std::nullopt);
}

TEST(TranslationArchiveIndex, AgreesWithTheBinarySearchOnTheCorpusSets) {
    MKT_REQUIRE_CORPUS(corpus);
    std::size_t fitting = 0;
    for (const auto& set : std::filesystem::directory_iterator(corpus / "sets")) {
        SCOPED_TRACE(set.path().filename().string());
        TempDir dir;
        // A set that the compiler refuses leaves no archive to compare, so it is passed over and
        // not counted.
        if (runCompiler(dir.path(), setArguments(corpus, set.path())).exitCode != 0)
            continue;
        ++fitting;
        LoadError error;
        auto archive = TranslationArchive::open((dir / "translations.dat").string(), error);
        ASSERT_TRUE(archive) << error.message();
        expectIndexAgreesWithSearch(*archive);
    }
    // Without this count the test would also pass if every set had been skipped.
    EXPECT_GT(fitting, 0u);
}

// Languages in charsets of every kind, each translating "a" and "b".
std::string charsetArchive() {
    RawArchive raw;
    raw.messageIds = {"a", "b"};
    // Each language gets a single entry, for message 0, "a"; "b" has no translation in any of
    // them. The charset is a RawText so that it can also be absent.
    auto language = [](const char* code, RawText charset, std::string a) {
        return RawLanguage{code, code, std::move(charset), {{0, std::move(a), std::nullopt}}};
    };
    raw.languages.push_back(language("utf", "UTF-8", "gr\xC3\xBC\xC3\x9F"));
    raw.languages.push_back(language("utf-map", "Utf-8", "\xC3\xBC"));
    raw.languages.push_back(language("custom", "custom", "A\x80\x81\x82\x83\xFF"));
    raw.languages.push_back(language("latin1", "iso-8859-1", "\xE4\xFF"));
    raw.languages.push_back(language("ascii", "ASCII", "\xE4"));
    raw.languages.push_back(language("nomap", "koi8-r", "\xC1\xC2"));
    raw.languages.push_back(language("absent", std::nullopt, "\xE9"));
    RawMap custom{"custom", {}};
    // Start from the identity, so that "A" stays "A", then replace the five words under test.
    for (std::uint32_t c = 0; c < 256; ++c)
        custom.words[c] = c;
    // With bit 31 dropped this is U+20AC, which the test expects as E2 82 AC.
    custom.words[0x80] = 0x80000000u | 0x20AC; // bit 31, the author's flag
    custom.words[0x81] = 0xD800;               // a surrogate
    custom.words[0x82] = 0x110000;             // beyond Unicode
    custom.words[0x83] = 0x1F600;              // four UTF-8 bytes
    // Bit 31 is clear here, but the value is still above 0x10FFFF, so U+FFFD is expected.
    custom.words[0xFF] = 0x7FFFFFFFu;
    RawMap utf8{"utf-8", {}}; // a map named utf-8 changes nothing
    // If this map were applied, every byte would turn into "A" and the two UTF-8 cases would fail.
    utf8.words.fill(0x41);
    raw.maps = {custom, utf8};
    return layOut(raw);
}

TEST(TranslationArchiveUtf8, ConvertsThroughTheLanguagesMap) {
    auto archive = load(charsetArchive());
    ASSERT_TRUE(archive);
    struct Case {
        const char* code;
        std::string utf8;
    };
    // In "custom", 80 gives E2 82 AC, 81 and 82 each give EF BF BD, 83 gives F0 9F 98 80 and FF
    // gives EF BF BD again. "nomap" names a charset without a map in the archive and "absent"
    // names none; both keep their bytes.
    const Case cases[] = {
        {"utf", "gr\xC3\xBC\xC3\x9F"},
        {"utf-map", "\xC3\xBC"},
        {"custom", "A\xE2\x82\xAC\xEF\xBF\xBD\xEF\xBF\xBD\xF0\x9F\x98\x80\xEF\xBF\xBD"},
        {"latin1", "\xC3\xA4\xC3\xBF"},
        {"ascii", "\xC3\xA4"}, // the identity map, as for ISO-8859-1
        {"nomap", "\xC1\xC2"},
        {"absent", "\xE9"},
    };
    for (const Case& c : cases) {
        std::optional<std::size_t> language = archive->findLanguage(c.code);
        ASSERT_TRUE(language) << c.code;
        // Compared as hex so that a failure shows the bytes even where they are not valid UTF-8.
        EXPECT_EQ(toHex(archive->translateUtf8(*language, "a")), toHex(c.utf8)) << c.code;
        // Without a translation: the message ID itself, not converted.
        EXPECT_EQ(archive->translateUtf8(*language, "b\xE4"), "b\xE4") << c.code;
    }
    // Index 3 is "latin1", the fourth language pushed, so adding one before it changes this line.
    // The text converted need not come from the archive.
    EXPECT_EQ(archive->toUtf8(3, "x\xE9"), "x\xC3\xA9");
}

TEST(TranslationArchiveNegotiation, FollowsGettextsPreferenceList) {
    RawArchive raw;
    raw.messageIds = {"a"};
    // The cases below expect positions in this list: "de" is 0, "de_CH" 1, "pt_BR" 2, "pt" 3,
    // "EN-us" 4, and the second "de" 6.
    for (const char* code : {"de", "de_CH", "pt_BR", "pt", "EN-us", "sr@latin", "de"})
        raw.languages.push_back({code, code, "", {}});
    // A language without a code must not match any preference, nor disturb the search.
    raw.languages.push_back({std::nullopt, "absent", "", {}});
    auto archive = load(layOut(raw));
    ASSERT_TRUE(archive);
    struct Case {
        const char* preferences;
        std::vector<std::size_t> languages;
    };
    // "de_CH.UTF-8@euro" loses its charset and modifier, finds "de_CH" at 1, then "de" at 0.
    // Shortening works on the preference alone: "en" in the first case does not reach "EN-us".
    const Case cases[] = {
        {"pt_BR:pt:en", {2, 3}},
        {"de_CH.UTF-8@euro", {1, 0}}, // then the bare language
        {"de_AT", {0}},
        {"pt-br", {2, 3}},       // '-' and '_' equal, case folded
        {"en_US", {4}},          // "EN-us"
        {"de:de_CH:de", {0, 1}}, // each once, the first of two "de"
        {"C:POSIX::C.UTF-8", {}},
        {"", {}},
        {"sr@latin", {}}, // the modifier is dropped: "sr"
        {"_CH", {}},      // no language before the territory
        {"fr:pt_PT", {3}},
        {"PT_br.iso88591", {2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(archive->negotiate(c.preferences), c.languages) << c.preferences;
}

TEST(TranslationArchiveNegotiation, TakesTheListFromTheEnvironmentAsGettextDoes) {
    RawArchive raw;
    raw.messageIds = {"a"};
    for (const char* code : {"de", "fr", "pt"})
        raw.languages.push_back({code, code, "", {}});
    auto archive = load(layOut(raw));
    ASSERT_TRUE(archive);
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::vector<std::size_t> expected;
    };
    // In the first case LANGUAGE gives 1 and 0, and the locale from LANG then adds "pt", 2. In the
    // third, LC_ALL hides both LC_MESSAGES and LANG.
    const Case cases[] = {
        {"fr:de", nullptr, nullptr, "pt_PT.UTF-8", {1, 0, 2}},
        {"", "", "pt_BR", "de_DE", {2}}, // empty values count as unset
        {nullptr, "de_AT@euro", "fr", "pt", {0}},
        {nullptr, nullptr, nullptr, "C", {}},
        {"it", nullptr, nullptr, nullptr, {}},
    };
    // The order must match that of values below, since both are read with the same index.
    const char* const names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        // Copied because a later setenv may invalidate the pointer from getenv. An unset variable
        // is kept apart from an empty one so that each can be restored as it was.
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    for (const Case& c : cases) {
        // All four variables are set or removed for each case, so nothing remains from the case
        // before or from the caller's environment.
        const char* const values[] = {c.language, c.lcAll, c.lcMessages, c.lang};
        for (std::size_t i = 0; i < 4; ++i) {
            if (values[i])
                ::setenv(names[i], values[i], 1);
            else
                ::unsetenv(names[i]);
        }
        // EXPECT_ and not ASSERT_: leaving the test here would skip the loop that restores the
        // environment.
        EXPECT_EQ(archive->negotiateEnvironment(), c.expected)
            << (c.language ? c.language : "(unset)");
    }
    for (std::size_t i = 0; i < 4; ++i) {
        if (saved[i])
            ::setenv(names[i], saved[i]->c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
}

TEST(TranslationArchiveChain, TriesEachLanguageAndSaysWhichAnswered) {
    RawArchive raw;
    raw.messageIds = {"Open", "Quit"};
    // Each language translates one message the other lacks, so the answer shows which of them was
    // used.
    raw.languages.push_back({"pt", "pt", "ISO-8859-1", {{0, "Abrir", std::nullopt}}});
    raw.languages.push_back({"pt_BR",
                             "pt_BR",
                             "ISO-8859-1",
                             {{1,
                               "Sa\xED"
                               "r",
                               std::nullopt}}});
    auto archive = load(layOut(raw));
    ASSERT_TRUE(archive);
    std::vector<std::size_t> chain = archive->negotiate("pt_BR");
    ASSERT_EQ(chain, (std::vector<std::size_t>{1, 0}));
    auto quit = archive->lookupChain(chain, "Quit");
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->translation, "Sa\xED"
                                 "r");
    EXPECT_EQ(quit->language, 1u);
    // "pt_BR" has no "Open", so the search moves on to "pt", where the entry without a context
    // stands in for "menu".
    auto open = archive->lookupChain(chain, "Open", "menu"); // the fallback holds in each
    ASSERT_TRUE(open);
    EXPECT_EQ(open->translation, "Abrir");
    EXPECT_EQ(open->language, 0u);
    EXPECT_FALSE(archive->lookupChain(chain, "Save"));
    EXPECT_FALSE(archive->lookupChain({}, "Open"));
    EXPECT_FALSE(archive->lookupChain({7}, "Open")); // out of range: skipped
    // The byte ED is converted by the charset of the language that answered, "pt_BR"; the lookup
    // above returns it unconverted.
    EXPECT_EQ(archive->translateChainUtf8(chain, "Quit"), "Sa\xC3\xADr");
    EXPECT_EQ(archive->translateChainUtf8(chain, "Save"), "Save");
}

} // namespace
} // namespace mkt::test
