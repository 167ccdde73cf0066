// Tests of a language catalog: entry order, duplicates, redundancy, purge,
// growth and the header case.
#include "catalog/LanguageCatalog.h"

#include "tests/catalog/CatalogDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace mkt {
namespace {

using test::dumpCatalog;

// The members stand in the order of insertEntry's arguments, so a table row reads translation
// first, then ID, then context. An empty msgctxt means an entry without context.
struct Insert {
    const char* msgstr;
    const char* msgid;
    const char* msgctxt;
};

// Inserts the rows in the order given, because arrival order decides which duplicate is kept and
// what gets purged. Only the text outlives the call; a test that compares entry pointers or
// capacity has to hold its own catalog.
std::string dumpAfter(std::initializer_list<Insert> inserts) {
    LanguageCatalog catalog("xx");
    for (const Insert& insert : inserts)
        catalog.insertEntry(insert.msgstr, insert.msgid, insert.msgctxt);
    return dumpCatalog(catalog);
}

// No slots are allocated before the first entry is stored, and index 0 is already out of range
// while the catalog is empty.
TEST(LanguageCatalog, StartsWithCodeAsDisplayNameAndEmptyCharset) {
    LanguageCatalog catalog("pt_BR");
    EXPECT_EQ(catalog.code(), "pt_BR");
    EXPECT_EQ(catalog.displayName(), "pt_BR");
    EXPECT_EQ(catalog.charsetName(), "");
    EXPECT_EQ(catalog.entryCount(), 0);
    EXPECT_EQ(catalog.capacity(), 0);
    EXPECT_EQ(catalog.entryAt(0), nullptr);
}

TEST(LanguageCatalog, EmptyCodeIsAllowed) {
    LanguageCatalog catalog("");
    EXPECT_EQ(catalog.code(), "");
    EXPECT_EQ(catalog.displayName(), "");
}

// Capacity goes from 0 straight to 100 with the first stored entry. The empty context must come
// back as absent rather than as an empty string, since dumpCatalog prints brackets for a context
// that is present.
TEST(LanguageCatalog, FirstInsertAllocatesHundredSlots) {
    LanguageCatalog catalog("xx");
    catalog.insertEntry("T", "id", "");
    EXPECT_EQ(catalog.entryCount(), 1);
    EXPECT_EQ(catalog.capacity(), 100);
    const CatalogEntry* entry = catalog.entryAt(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->msgstr, "T");
    EXPECT_EQ(entry->msgid, "id");
    EXPECT_FALSE(entry->msgctxt.has_value()) << "an empty context is stored as absent";
}

// The bound is the entry count, not the capacity: with one entry in 100 slots, index 1 already
// gives null.
TEST(LanguageCatalog, EntryAtOutOfRangeIsNull) {
    LanguageCatalog catalog("xx");
    catalog.insertEntry("T", "id", "");
    EXPECT_EQ(catalog.entryAt(-1), nullptr);
    EXPECT_EQ(catalog.entryAt(1), nullptr);
    EXPECT_NE(catalog.entryAt(0), nullptr);
}

// Each translation is the entry's expected rank, so a correct dump reads 1 to 6 from top to bottom
// whatever the order of the rows.
TEST(LanguageCatalog, EntriesAscendByIdThenNoContextThenContext) {
    EXPECT_EQ(dumpAfter({{"5", "b", "z"},
                         {"1", "a", ""},
                         {"4", "b", "m"},
                         {"3", "b", ""},
                         {"2", "a", "ctx"},
                         {"6", "c", "A"}}),
              "a=1\n"
              "a[ctx]=2\n"
              "b=3\n"
              "b[m]=4\n"
              "b[z]=5\n"
              "c[A]=6\n");
}

// Bytes compare as unsigned values, for IDs and contexts alike: 0xe4 sorts after "~" (0x7e), and
// context 0x80 after "zz". A comparison of signed chars would put both first. Upper case precedes
// lower case, and a prefix precedes the longer text, as "a" does "ab".
TEST(LanguageCatalog, ByteWiseOrder) {
    EXPECT_EQ(dumpAfter({{"1", "b", ""},
                         {"2", "\xe4", ""},
                         {"3", "B", ""},
                         {"4", "ab", ""},
                         {"5", "a", ""},
                         {"6", "~", ""},
                         {"7", "k", "\x80"},
                         {"8", "k", "z"},
                         {"9", "k", "Z"},
                         {"10", "k", "zz"}}),
              "B=3\n"
              "a=5\n"
              "ab=4\n"
              "b=1\n"
              "k[Z]=9\n"
              "k[z]=8\n"
              "k[zz]=10\n"
              "k[\\x80]=7\n"
              "~=6\n"
              "\\xe4=2\n");
}

TEST(LanguageCatalog, DuplicateWithoutContextKeepsFirstTranslation) {
    LanguageCatalog catalog("xx");
    catalog.insertEntry("first", "id", "");
    // The pointer shows that the stored entry itself stays in place; equal text alone would not
    // rule out its replacement by a new one.
    const CatalogEntry* stored = catalog.entryAt(0);
    catalog.insertEntry("second", "id", "");
    catalog.insertEntry("first", "id", "");
    EXPECT_EQ(catalog.entryCount(), 1);
    EXPECT_EQ(catalog.entryAt(0), stored);
    EXPECT_EQ(dumpCatalog(catalog), "id=first\n");
}

// The key is the pair of ID and context: "second" meets id[c] and is dropped, while "third" has a
// context of its own and is stored.
TEST(LanguageCatalog, DuplicateWithContextKeepsFirstTranslation) {
    EXPECT_EQ(dumpAfter({{"first", "id", "c"}, {"second", "id", "c"}, {"third", "id", "d"}}),
              "id[c]=first\n"
              "id[d]=third\n");
}

// A lookup of id[menu] that falls back to the contextless entry would give the same text, so the
// repeat is left out. Dropping it does not occupy the key: "other" under the same context is
// stored afterwards, not treated as a duplicate.
TEST(LanguageCatalog, ContextEntryRepeatingTheContextlessTranslationIsRedundant) {
    LanguageCatalog catalog("xx");
    catalog.insertEntry("same", "id", "");
    catalog.insertEntry("same", "id", "menu");
    EXPECT_EQ(dumpCatalog(catalog), "id=same\n");
    catalog.insertEntry("other", "id", "menu");
    EXPECT_EQ(dumpCatalog(catalog), "id=same\nid[menu]=other\n");
}

// When b[c]=T arrives, only a=T has that text, so it is stored. The contextless b=U then purges
// nothing, because T differs from U, and c[x]=U stays although its neighbour b has the same text.
TEST(LanguageCatalog, RedundancyLooksOnlyAtTheSameId) {
    // A context entry whose translation equals the contextless one of another
    // ID, or of a neighbouring group, is stored.
    EXPECT_EQ(dumpAfter({{"T", "a", ""}, {"T", "b", "c"}, {"U", "b", ""}, {"U", "c", "x"}}),
              "a=T\n"
              "b=U\n"
              "b[c]=T\n"
              "c[x]=U\n");
}

TEST(LanguageCatalog, RedundancyNeedsAContextlessEntry) {
    // The group's first entry has a context: nothing to be redundant with.
    EXPECT_EQ(dumpAfter({{"T", "id", "a"}, {"T", "id", "b"}}), "id[a]=T\nid[b]=T\n");
}

// The group "id" lies between two others that must come through unharmed. In particular z[c1]=T
// has the purged text but another ID, so a purge running past its group would show here.
TEST(LanguageCatalog, ContextlessEntryPurgesRepeatingContextEntries) {
    LanguageCatalog catalog("xx");
    catalog.insertEntry("before", "a", "");
    catalog.insertEntry("A", "a", "k");
    catalog.insertEntry("T", "id", "c1");
    catalog.insertEntry("U", "id", "c2");
    catalog.insertEntry("T", "id", "c3");
    catalog.insertEntry("V", "id", "c4");
    catalog.insertEntry("T", "id", "c5");
    catalog.insertEntry("T", "z", "c1");
    catalog.insertEntry("after", "z", "");
    ASSERT_EQ(catalog.entryCount(), 9);
    EXPECT_EQ(catalog.capacity(), 100);
    // The nine entries are a, a[k], id[c1] to id[c5], z and z[c1], which puts id[c2] at index 3
    // and id[c4] at index 5.
    const CatalogEntry* keptU = catalog.entryAt(3);
    const CatalogEntry* keptV = catalog.entryAt(5);

    // Removes c1, c3 and c5 and adds one entry, so the count is 9 - 3 + 1 = 7. U stays at index 3,
    // since the new entry makes up for the loss of c1; V moves from 5 to 4, since c3 is gone as
    // well.
    catalog.insertEntry("T", "id", "");
    EXPECT_EQ(dumpCatalog(catalog), "a=before\n"
                                    "a[k]=A\n"
                                    "id=T\n"
                                    "id[c2]=U\n"
                                    "id[c4]=V\n"
                                    "z=after\n"
                                    "z[c1]=T\n");
    EXPECT_EQ(catalog.entryCount(), 7);
    EXPECT_EQ(catalog.capacity(), 100) << "a purge never shrinks the array";
    EXPECT_EQ(catalog.entryAt(3), keptU) << "the kept entries themselves move";
    EXPECT_EQ(catalog.entryAt(4), keptV);
    EXPECT_EQ(catalog.entryAt(7), nullptr);
}

// No entry follows the group, so the purge has to stop at the end of the array, and the new entry
// takes the place of all that was there.
TEST(LanguageCatalog, PurgeOfWholeGroupAtTheEnd) {
    EXPECT_EQ(dumpAfter({{"T", "id", "a"}, {"T", "id", "b"}, {"T", "id", ""}}), "id=T\n");
}

// The three translations differ, so nothing is redundant or purged and the result must not depend
// on arrival order.
TEST(LanguageCatalog, ThreeEntriesOfOneIdInAnyOrder) {
    const Insert plain{"P", "id", ""};
    const Insert first{"F", "id", "alpha"};
    const Insert second{"S", "id", "beta"};
    std::array<Insert, 3> order{plain, first, second};
    // The indices start in ascending order, which next_permutation needs in order to go through
    // all six arrangements before it returns false.
    std::array<int, 3> permutation{0, 1, 2};
    do {
        LanguageCatalog catalog("xx");
        std::string arrival;
        for (int i : permutation) {
            const Insert& insert = order[static_cast<std::size_t>(i)];
            catalog.insertEntry(insert.msgstr, insert.msgid, insert.msgctxt);
            arrival += insert.msgstr;
        }
        EXPECT_EQ(dumpCatalog(catalog), "id=P\nid[alpha]=F\nid[beta]=S\n")
            << "arrival order: " << arrival;
    } while (std::next_permutation(permutation.begin(), permutation.end()));
}

// An empty msgstr is turned away before any slot is allocated, with or without a context.
TEST(LanguageCatalog, EmptyTranslationStoresNothing) {
    LanguageCatalog catalog("xx");
    catalog.insertEntry("", "id", "");
    catalog.insertEntry("", "id", "ctx");
    EXPECT_EQ(catalog.entryCount(), 0);
    EXPECT_EQ(catalog.capacity(), 0);
    // Nor does it purge or block a later real translation.
    catalog.insertEntry("T", "id", "ctx");
    // Had this been stored, the next insertion would be a duplicate and the dump would read "id="
    // with no text. Instead "T" is stored and purges id[ctx], which repeats it.
    catalog.insertEntry("", "id", "");
    catalog.insertEntry("T", "id", "");
    EXPECT_EQ(dumpCatalog(catalog), "id=T\n");
}

TEST(LanguageCatalog, StoresCopies) {
    LanguageCatalog catalog("xx");
    std::string msgstr = "str", msgid = "id", msgctxt = "ctx";
    catalog.insertEntry(msgstr, msgid, msgctxt);
    // Changes the caller's buffers after the insertion; an entry that still referred to them would
    // show an X in the dump.
    msgstr[0] = msgid[0] = msgctxt[0] = 'X';
    EXPECT_EQ(dumpCatalog(catalog), "id[ctx]=str\n");
}

// The IDs run from id1001 to id1100 and arrive in descending order, so each new entry belongs in
// front of those before it. The offset of 1000 keeps all numbers at four digits, which makes byte
// order equal to numeric order.
TEST(LanguageCatalog, GrowsByExactlyHundredAndKeepsOrder) {
    LanguageCatalog catalog("xx");
    for (int i = 100; i >= 1; --i)
        catalog.insertEntry("T" + std::to_string(i), "id" + std::to_string(1000 + i), "");
    EXPECT_EQ(catalog.entryCount(), 100);
    EXPECT_EQ(catalog.capacity(), 100);
    const CatalogEntry* firstStored = catalog.entryAt(0);
    catalog.insertEntry("middle", "id1050", "ctx"); // the 101st, in the middle
    EXPECT_EQ(catalog.entryCount(), 101);
    EXPECT_EQ(catalog.capacity(), 200);
    EXPECT_EQ(catalog.entryAt(0), firstStored) << "growth moves references, not entries";
    for (std::int32_t i = 0; i < 50; ++i)
        ASSERT_EQ(catalog.entryAt(i)->msgid, ("id" + std::to_string(1001 + i)).c_str()) << i;
    // id1050 without context is at index 49, so its context entry comes next at index 50 and
    // shifts the later ones by one: index 51 holds id1051. Its text "middle" differs from "T50",
    // so it is not redundant.
    EXPECT_EQ(catalog.entryAt(50)->msgctxt, "ctx");
    EXPECT_EQ(catalog.entryAt(50)->msgid, "id1050");
    for (std::int32_t i = 51; i < 101; ++i)
        ASSERT_EQ(catalog.entryAt(i)->msgid, ("id" + std::to_string(1000 + i)).c_str()) << i;
}

// The array is exactly full after the loop. Making room before deciding whether an entry is kept
// would raise the capacity to 200 at the first dropped one.
TEST(LanguageCatalog, DroppedEntryNeverGrowsTheArray) {
    LanguageCatalog catalog("xx");
    for (int i = 0; i < 100; ++i)
        catalog.insertEntry("T", "id" + std::to_string(1000 + i), "");
    catalog.insertEntry("other", "id1000", ""); // duplicate
    catalog.insertEntry("T", "id1000", "ctx");  // redundant
    EXPECT_EQ(catalog.capacity(), 100);
    catalog.insertEntry("T", "id1000", "");
    EXPECT_EQ(catalog.capacity(), 100);
}

// The header case: an empty msgid sets the display name and charset.

TEST(LanguageCatalog, HeaderSetsDisplayNameAndCharset) {
    LanguageCatalog catalog("de");
    catalog.insertEntry("Project-Id-Version: x\nLanguage: Deutsch\n"
                        "Content-Type: text/plain; charset=ISO-8859-1\n",
                        "", "");
    EXPECT_EQ(catalog.displayName(), "Deutsch");
    EXPECT_EQ(catalog.charsetName(), "ISO-8859-1");
    EXPECT_EQ(catalog.entryCount(), 0) << "the header is never stored";
    EXPECT_EQ(catalog.capacity(), 0);
}

// The empty msgid alone marks a header; the context is ignored.
TEST(LanguageCatalog, HeaderWithContextIsStillAHeader) {
    LanguageCatalog catalog("de");
    catalog.insertEntry("Language: fr\n", "", "ctx");
    EXPECT_EQ(catalog.displayName(), "fr");
    EXPECT_EQ(catalog.entryCount(), 0);
}

TEST(LanguageCatalog, HeaderWithoutFieldsKeepsDefaults) {
    LanguageCatalog catalog("de");
    catalog.insertEntry("Project-Id-Version: x\n", "", "");
    EXPECT_EQ(catalog.displayName(), "de");
    EXPECT_EQ(catalog.charsetName(), "");
}

// The blank after "Language:" ends at the line feed, so "charset=" on the next line must not be
// taken as the display name.
TEST(LanguageCatalog, HeaderBlankValuesKeepCurrentValues) {
    LanguageCatalog catalog("de");
    catalog.insertEntry("Language:   \t\ncharset=", "", "");
    EXPECT_EQ(catalog.displayName(), "de") << "blank on its line";
    EXPECT_EQ(catalog.charsetName(), "") << "key at the end of the text";
}

// Each field is replaced only when the new header has a value for it. The second header has no
// charset and leaves UTF-8; the third has a blank language, which leaves "Second" while the
// charset changes.
TEST(LanguageCatalog, SecondHeaderReplacesFieldByField) {
    LanguageCatalog catalog("de");
    catalog.insertEntry("Language: First\ncharset=UTF-8\n", "", "");
    catalog.insertEntry("Language: Second\n", "", "");
    EXPECT_EQ(catalog.displayName(), "Second");
    EXPECT_EQ(catalog.charsetName(), "UTF-8");
    catalog.insertEntry("Language: \ncharset=KOI8-R\n", "", "");
    EXPECT_EQ(catalog.displayName(), "Second");
    EXPECT_EQ(catalog.charsetName(), "KOI8-R");
}

// The keys are searched for as plain text, not as whole field names, so "X-Poedit-charset=" also
// supplies the charset ahead of the later "charset=UTF-8".
TEST(LanguageCatalog, HeaderKeyInsideLongerFieldNameCountsFirst) {
    LanguageCatalog catalog("de");
    // "X-Language:" comes before the real "Language:" and wins.
    catalog.insertEntry("X-Language: de_DE\nLanguage: Deutsch\n"
                        "X-Poedit-charset=latin\ncharset=UTF-8\n",
                        "", "");
    EXPECT_EQ(catalog.displayName(), "de_DE");
    EXPECT_EQ(catalog.charsetName(), "latin");
}

// A value runs up to the line feed, including parameters and trailing spaces; only blanks before
// it are skipped.
TEST(LanguageCatalog, HeaderValueKeepsTrailingText) {
    LanguageCatalog catalog("de");
    catalog.insertEntry("Content-Type: text/plain; charset=UTF-8; x \nLanguage:nl \n", "", "");
    EXPECT_EQ(catalog.charsetName(), "UTF-8; x ");
    EXPECT_EQ(catalog.displayName(), "nl ");
}

// What an observer hears, as counts per kind.
// Reading the catalog between insertions (which merges what waits) changes
// no decision: after every insertion the catalog reads as one built from the
// same insertions without reads. Purged entries that were already merged,
// keys purged and stored again, and purges of waiting entries are covered.
TEST(LanguageCatalog, ReadsBetweenInsertionsChangeNothing) {
    const std::vector<std::vector<Insert>> sequences = {
        {{"T", "m", "c3"},
         {"U", "a", ""},
         {"T", "m", "c1"},
         {"V", "m", "c2"},
         {"T", "m", "c4"},
         {"T", "m", ""},
         {"W", "m", "c1"},
         {"T", "m", "c1"},
         {"X", "b", "k"},
         {"X", "b", ""},
         {"Y", "b", "k"},
         {"Z", "0", ""}},
        {{"x", "z", "q"},
         {"x", "y", "q"},
         {"x", "x", "q"},
         {"x", "z", ""},
         {"x", "y", ""},
         {"x", "x", ""},
         {"x", "z", "q"},
         {"y", "x", "q"},
         {"x", "w", ""}},
    };
    for (std::size_t s = 0; s < sequences.size(); ++s) {
        const std::vector<Insert>& inserts = sequences[s];
        // This catalog is dumped after every insertion, so nothing waits when the next one
        // arrives. The fresh one is rebuilt from the first n + 1 rows and read only once they are
        // all in.
        LanguageCatalog read("xx");
        for (std::size_t n = 0; n < inserts.size(); ++n) {
            read.insertEntry(inserts[n].msgstr, inserts[n].msgid, inserts[n].msgctxt);
            LanguageCatalog fresh("xx");
            for (std::size_t i = 0; i <= n; ++i)
                fresh.insertEntry(inserts[i].msgstr, inserts[i].msgid, inserts[i].msgctxt);
            ASSERT_EQ(dumpCatalog(read), dumpCatalog(fresh))
                << "sequence " << s << " after insertion " << n;
            ASSERT_EQ(read.entryCount(), fresh.entryCount());
            // Compared besides the dump because the size is no part of the text: a purge that
            // failed to take an entry off the total would show only here.
            ASSERT_EQ(read.blockSize(), fresh.blockSize());
        }
    }
}

// An observer hears of the entries a purge removes in entry order, whatever
// order they came in and whether a read merged some of them first.
TEST(LanguageCatalog, PurgesAreHeardInEntryOrder) {
    // Dereferencing msgctxt relies on the rule that a purge removes only entries with a context.
    struct PurgeLog : CatalogObserver {
        std::string log;
        void entryPurged(const CatalogEntry& entry) override {
            log += std::string(*entry.msgctxt) + " ";
        }
    };
    for (bool readBetween : {false, true}) {
        LanguageCatalog catalog("xx");
        PurgeLog purges;
        catalog.setObserver(&purges);
        catalog.insertEntry("T", "id", "c3");
        catalog.insertEntry("T", "id", "c1");
        // The read merges c3 and c1, so the later purge has to combine merged entries with c4 and
        // c2, which are still waiting. Without the read all of them wait.
        if (readBetween) {
            ASSERT_NE(catalog.entryAt(0), nullptr);
        }
        catalog.insertEntry("U", "id", "c0");
        catalog.insertEntry("T", "id", "c4");
        catalog.insertEntry("T", "id", "c2");
        catalog.insertEntry("T", "id", "");
        EXPECT_EQ(purges.log, "c1 c2 c3 c4 ") << "read between: " << readBetween;
        EXPECT_EQ(dumpCatalog(catalog), "id=T\nid[c0]=U\n");
    }
}

// Counts rather than a log, so that two catalogs can be compared by what they decided without
// regard to the order in which entries are purged.
struct EventCounts : CatalogObserver {
    int stored = 0, duplicate = 0, redundant = 0, purged = 0;
    void entryStored(const CatalogEntry&) override { ++stored; }
    void entryDuplicate(const CatalogEntry&) override { ++duplicate; }
    void entryRedundant(const CatalogEntry&) override { ++redundant; }
    void entryPurged(const CatalogEntry&) override { ++purged; }
};

// Makes dumps comparable when entry order is not promised. Splitting at line feeds keeps entries
// whole, because showText escapes those inside a text. Repeated lines are kept, so an entry stored
// twice still makes a difference.
std::string sortedLines(const std::string& dump) {
    std::vector<std::string> lines;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\n";
    return joined;
}

// A catalog past its sort limit decides every insertion as the sorted one
// does, whichever insertion passes the limit: the same entries, count and
// block size, the same events, and, when purges bring it back within the
// limit, the same order after endInput().
TEST(LanguageCatalog, PastItsSortLimitDecidesAsTheSortedOne) {
    // In the first sequence the block size peaks at 93 after eight contexts (5 + 8 * 11), falls to
    // 57 when the contextless "a" purges four of them, and ends at 68 with k1. Limits from 68 to
    // 92 are therefore passed and then met again. In the second, the last header does this without
    // a purge: "A" is ten characters shorter than "ISO-8859-15".
    const std::vector<std::vector<Insert>> sequences = {
        // Many contexts of one msgid in reverse order, then its entry without
        // context purging those that repeat it, then duplicates and
        // redundant ones.
        {{"b", "id", "k9"},
         {"a", "id", "k8"},
         {"b", "id", "k7"},
         {"a", "id", "k6"},
         {"b", "id", "k5"},
         {"a", "id", "k4"},
         {"b", "id", "k3"},
         {"a", "id", "k2"},
         {"a", "id", ""},
         {"z", "id", "k9"},
         {"a", "id", "k1"},
         {"c", "id", "k1"},
         {"z", "id", ""},
         {"a", "id", "k8"}},
        // Several msgids, orphans of one purged, a late header changing the
        // charset, and an entry without context that purges nothing.
        {{"x", "m2", "c"},
         {"x", "m1", "c"},
         {"y", "m1", "d"},
         {"x", "m3", ""},
         {"x", "m1", ""},
         {"Content-Type: text/plain; charset=ISO-8859-15\n", "", ""},
         {"q", "m2", ""},
         {"x", "m2", "e"},
         {"x", "m0", "c"},
         {"w", "m0", ""},
         {"x", "m0", "c"},
         {"x", "m1", "c"},
         {"Content-Type: text/plain; charset=A\n", "", ""}},
    };
    for (std::size_t s = 0; s < sequences.size(); ++s) {
        // The reference has no limit set and must still be sorted at the end. Its peak size gives
        // the range of limits worth trying.
        LanguageCatalog full("xx");
        EventCounts fullEvents;
        full.setObserver(&fullEvents);
        std::size_t largest = 0;
        for (const Insert& insert : sequences[s]) {
            full.insertEntry(insert.msgstr, insert.msgid, insert.msgctxt);
            largest = std::max(largest, full.blockSize());
        }
        full.endInput();
        ASSERT_TRUE(full.sorted());
        // Trying every limit up to the peak lets sorting stop at each insertion that raises the
        // peak. The last round, with the limit equal to the peak, is the one in which it must not
        // stop.
        for (std::size_t limit = 0; limit <= largest; ++limit) {
            SCOPED_TRACE("sequence " + std::to_string(s) + ", limit " + std::to_string(limit));
            LanguageCatalog tallied("xx");
            EventCounts events;
            tallied.setObserver(&events);
            tallied.stopSortingBeyond(limit);
            bool passed = false;
            for (const Insert& insert : sequences[s]) {
                tallied.insertEntry(insert.msgstr, insert.msgid, insert.msgctxt);
                // Has to be gathered after each insertion and before endInput(), since a catalog
                // that is back within its limit is sorted again by then and its final state would
                // not tell.
                passed = passed || !tallied.sorted();
            }
            EXPECT_EQ(passed, limit < largest);
            tallied.endInput();
            EXPECT_EQ(tallied.entryCount(), full.entryCount());
            EXPECT_EQ(tallied.blockSize(), full.blockSize());
            EXPECT_EQ(tallied.sorted(), full.blockSize() <= limit);
            // Past the limit only the set of entries is promised, not their order, so both dumps
            // are sorted by line before they are compared.
            if (tallied.sorted())
                EXPECT_EQ(dumpCatalog(tallied), dumpCatalog(full));
            else
                EXPECT_EQ(sortedLines(dumpCatalog(tallied)), sortedLines(dumpCatalog(full)));
            EXPECT_EQ(events.stored, fullEvents.stored);
            EXPECT_EQ(events.duplicate, fullEvents.duplicate);
            EXPECT_EQ(events.redundant, fullEvents.redundant);
            EXPECT_EQ(events.purged, fullEvents.purged);
        }
    }
}

// The block size counts what the archive's language block holds.
TEST(LanguageCatalog, BlockSizeCountsTheLanguageBlock) {
    LanguageCatalog catalog("xx");
    EXPECT_EQ(catalog.blockSize(), 2u + 3u); // entry count, empty charset record
    catalog.insertEntry("Content-Type: text/plain; charset=ascii\n", "", "");
    EXPECT_EQ(catalog.blockSize(), 2u + 8u);
    catalog.insertEntry("Datei", "File", "");
    catalog.insertEntry("Ablage", "File", "menu");
    // message index 2, "Datei" 8, absent context 2; index 2, "Ablage" 9, "menu" 7
    EXPECT_EQ(catalog.blockSize(), 2u + 8u + 12u + 18u);
    // A duplicate of the contextless "Datei", so the size stays. It must not purge File[menu]
    // either, although that has the same text "Ablage": only a contextless entry that is stored
    // purges.
    catalog.insertEntry("Ablage", "File", "");
    EXPECT_EQ(catalog.blockSize(), 2u + 8u + 12u + 18u);
}

} // namespace
} // namespace mkt
