// Tests of the run's sorted message-ID set.
#include "catalog/MsgIdSet.h"

#include "tests/catalog/CatalogDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace mkt {
namespace {

using test::dumpIds;

// With a count of 0, position 0 is already out of range, so reading it gives null and a lookup
// gives -1, though no array exists yet.
TEST(MsgIdSet, StartsEmptyWithoutArray) {
    MsgIdSet ids;
    EXPECT_EQ(ids.count(), 0);
    EXPECT_EQ(ids.capacity(), 0);
    EXPECT_EQ(ids.itemAt(0), nullptr);
    EXPECT_EQ(ids.indexOf("a"), -1);
}

TEST(MsgIdSet, FirstAddAllocatesHundredSlots) {
    MsgIdSet ids;
    ids.add("first");
    EXPECT_EQ(ids.count(), 1);
    EXPECT_EQ(ids.capacity(), 100);
    ASSERT_NE(ids.itemAt(0), nullptr);
    EXPECT_EQ(*ids.itemAt(0), "first");
    EXPECT_EQ(ids.indexOf("first"), 0);
}

// Truncation goes by arrival, not by sorted position. Seven IDs are held before the call; the
// first three in byte order are a, ab and b, but the three that came first, m, ab and \xc3\xa9,
// must stay. The second "m" was a duplicate, so taking back the later IDs must not remove it.
TEST(MsgIdSet, TruncateTakesBackTheLaterIds) {
    MsgIdSet ids;
    for (const char* id : {"m", "ab", "\xc3\xa9"})
        ids.add(id);
    std::int32_t before = ids.count();
    for (const char* id : {"a", "m", "z", "\xff", "b"})
        ids.add(id);
    ids.truncate(before);
    EXPECT_EQ(dumpIds(ids), "ids: ab | m | \\xc3\\xa9\n");
    EXPECT_EQ(ids.indexOf("m"), 1);
    EXPECT_EQ(ids.indexOf("a"), -1);
    // The block counts 2 bytes plus, for each ID, its length and 3 more: 2 + 5 + 4 + 5 = 16.
    // \xc3\xa9 counts as two bytes, not one character.
    EXPECT_EQ(ids.messageBlockSize(), 2u + (2 + 3) + (1 + 3) + (2 + 3));
    EXPECT_EQ(ids.capacity(), 100);
    ids.truncate(ids.count());
    EXPECT_EQ(ids.count(), 3);
    // An ID that was taken back must count as new again, not as a duplicate.
    ids.add("a");
    EXPECT_EQ(dumpIds(ids), "ids: a | ab | m | \\xc3\\xa9\n");
}

// "keep" brings the block to 2 + 7 = 9 bytes, the next ID to 20 and the last to 31, past the limit
// of 20. Truncating returns it to 9, so sorting resumes, and "b" (13) must land before "keep".
TEST(MsgIdSet, TruncateLeavesTallyModeWhenTheTakenBackIdsCausedIt) {
    MsgIdSet ids;
    ids.stopSortingBeyond(20);
    ids.add("keep");
    std::int32_t before = ids.count();
    for (const char* id : {"zzzzzzzz", "yyyyyyyy"})
        ids.add(id);
    // Without this the later check for sorted order could pass on a set that never left it.
    ASSERT_FALSE(ids.sorted());
    ids.truncate(before);
    EXPECT_TRUE(ids.sorted());
    ids.add("b");
    EXPECT_EQ(dumpIds(ids), "ids: b | keep\n");
}

TEST(MsgIdSet, InsertKeepsByteOrder) {
    MsgIdSet ids;
    for (const char* id : {"b", "ab", "a", "B", "\xc3\xa9", "~", "A", "abc"})
        ids.add(id);
    // Upper case before lower case, bytes from 0x80 on after every ASCII
    // byte (even '~', 0x7e), a prefix before the longer ID.
    EXPECT_EQ(dumpIds(ids), "ids: A | B | a | ab | abc | b | ~ | \\xc3\\xa9\n");
    EXPECT_EQ(ids.indexOf("A"), 0);
    EXPECT_EQ(ids.indexOf("abc"), 4);
    // Lookup has to compare bytes as unsigned, like insertion: as a signed char, 0xc3 is negative
    // and would be sought before "A".
    EXPECT_EQ(ids.indexOf("\xc3\xa9"), 7);
}

TEST(MsgIdSet, IgnoresEmptyAndDuplicateIds) {
    MsgIdSet ids;
    ids.add("");
    EXPECT_EQ(ids.count(), 0);
    EXPECT_EQ(ids.capacity(), 0) << "an empty ID must not allocate the array";
    ids.add("x");
    // Keeps the address, so that the check below notices a replaced string even if its text is
    // equal.
    const std::string* stored = ids.itemAt(0);
    ids.add("x");
    ids.add("");
    EXPECT_EQ(ids.count(), 1);
    EXPECT_EQ(ids.itemAt(0), stored) << "a duplicate must leave the stored string alone";
}

TEST(MsgIdSet, IndexOfAnswersMinusOneForEmptyOrMissing) {
    MsgIdSet ids;
    ids.add("b");
    ids.add("d");
    EXPECT_EQ(ids.indexOf(""), -1);
    EXPECT_EQ(ids.indexOf("a"), -1);
    // "c" would sort at position 1, where "d" stands, so finding the place is not enough: the ID
    // there must also be equal.
    EXPECT_EQ(ids.indexOf("c"), -1);
    EXPECT_EQ(ids.indexOf("e"), -1);
    EXPECT_EQ(ids.indexOf("bb"), -1);
    EXPECT_EQ(ids.indexOf("B"), -1) << "lookup is case-sensitive";
    EXPECT_EQ(ids.indexOf("d"), 1);
}

TEST(MsgIdSet, ItemAtOutOfRangeIsNull) {
    MsgIdSet ids;
    ids.add("a");
    ids.add("b");
    EXPECT_EQ(ids.itemAt(-1), nullptr);
    // Position 2 lies within the 100 allocated slots but past the count; the count is the bound.
    EXPECT_EQ(ids.itemAt(2), nullptr);
    EXPECT_EQ(ids.itemAt(1000), nullptr);
    ASSERT_NE(ids.itemAt(1), nullptr);
    EXPECT_EQ(*ids.itemAt(1), "b");
}

TEST(MsgIdSet, AddedIdIsACopy) {
    MsgIdSet ids;
    std::string buffer = "reused";
    ids.add(buffer);
    buffer[0] = 'X';
    EXPECT_EQ(*ids.itemAt(0), "reused");
}

// Three digits, so that numeric and byte-wise order agree.
std::string threeDigits(int number) {
    // Pads with zeros, 7 to "007". The number must be from 0 to 999: with four digits, 3 - size
    // wraps around to a huge unsigned length and the string constructor throws.
    std::string digits = std::to_string(number);
    return std::string(3 - digits.size(), '0') + digits;
}

TEST(MsgIdSet, GrowsByExactlyHundredAndKeepsOrder) {
    MsgIdSet ids;
    // Descending inserts so that every add shifts the whole array.
    for (int i = 199; i >= 0; --i) {
        ids.add(threeDigits(i));
        std::int32_t count = ids.count();
        EXPECT_EQ(ids.capacity(), count <= 100 ? 100 : 200) << "after " << count << " IDs";
    }
    // The 201st ID finds 200 slots full. Capacity 300 rather than 400 shows growth by a fixed
    // step, not by doubling.
    ids.add("200");
    EXPECT_EQ(ids.count(), 201);
    EXPECT_EQ(ids.capacity(), 300);
    // The IDs run from "000" to "200" without a gap, so each one's position equals its number.
    for (std::int32_t i = 0; i < ids.count(); ++i) {
        std::string id = threeDigits(i);
        ASSERT_EQ(*ids.itemAt(i), id);
        ASSERT_EQ(ids.indexOf(id), i);
    }
}

TEST(MsgIdSet, HundredAndFirstIdGrowsTo200) {
    MsgIdSet ids;
    for (int i = 0; i < 100; ++i)
        ids.add("id" + std::to_string(1000 + i));
    EXPECT_EQ(ids.capacity(), 100);
    // Taken before the growth: "id1000" must move from position 0 to 1 and still be the same
    // string object.
    const std::string* first = ids.itemAt(0);
    ids.add("id0500"); // sorts before all, in the middle of the growth
    EXPECT_EQ(ids.count(), 101);
    EXPECT_EQ(ids.capacity(), 200);
    EXPECT_EQ(*ids.itemAt(0), "id0500");
    EXPECT_EQ(ids.itemAt(1), first) << "growth moves references, not strings";
    EXPECT_EQ(*ids.itemAt(100), "id1099");
}

} // namespace
} // namespace mkt

namespace mkt {
namespace {

// Past the limit the set keeps count, bytes and IDs exact but no order; up
// to it, it is the sorted set.
TEST(MsgIdSet, TalliesOnlyOnceItsMessageBlockPassesTheLimit) {
    MsgIdSet ids;
    ids.stopSortingBeyond(20);
    EXPECT_EQ(ids.messageBlockSize(), 2u);
    ids.add("dddd"); // 2 + 7
    ids.add("bb");   // + 5 = 14
    ids.add("bb");
    EXPECT_TRUE(ids.sorted());
    ids.add("cccccc"); // + 9 = 23: stored in order, then the set stops sorting
    EXPECT_FALSE(ids.sorted());
    EXPECT_EQ(ids.messageBlockSize(), 23u);
    ids.add("a");
    // Repeats and the empty ID are still recognised once sorting has stopped, so only "a" (4
    // bytes) and "zz" (5) add to the 23.
    ids.add("dddd");
    ids.add("");
    ids.add("bb");
    ids.add("zz");
    EXPECT_EQ(ids.count(), 5);
    EXPECT_EQ(ids.messageBlockSize(), 23u + 4 + 5);
    const char* arrival[] = {"dddd", "bb", "cccccc", "a", "zz"};
    for (std::int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(*ids.itemAt(i), arrival[i]) << "the order in which they came, at " << i;
    // In this mode a lookup answers the arrival position: "a" was the fourth distinct ID.
    EXPECT_EQ(ids.indexOf("a"), 3);
    EXPECT_EQ(ids.indexOf("b"), -1);
}

TEST(MsgIdSet, WithoutLimitStaysSortedThroughManyRepeats) {
    MsgIdSet ids;
    // Each ID comes three times, as from three languages, interleaved.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 3000; ++i)
            ids.add("id" + std::to_string((i * 7919) % 3000));
    ASSERT_EQ(ids.count(), 3000);
    EXPECT_TRUE(ids.sorted());
    for (std::int32_t i = 0; i < ids.count(); ++i) {
        if (i > 0) {
            // Strictly less rules out duplicates as well as disorder. Neighbours are compared
            // because byte order is not numeric here: "id10" comes before "id9".
            ASSERT_LT(*ids.itemAt(i - 1), *ids.itemAt(i)) << i;
        }
        ASSERT_EQ(ids.indexOf(*ids.itemAt(i)), i);
    }
}

// Positions read between additions are those of a set given the same IDs at
// once: each read merges the IDs that wait into the sorted array.
TEST(MsgIdSet, ReadsBetweenAdditionsKeepOrder) {
    // Covers a repeat ("c"), a prefix arriving after its longer ID ("z" after "zz") and a last ID
    // that shifts all the others ("0").
    const std::vector<std::string> added = {"m", "c", "x", "a", "c", "b", "zz", "z", "0"};
    MsgIdSet ids;
    std::vector<std::string> expected;
    for (const std::string& id : added) {
        ids.add(id);
        if (std::find(expected.begin(), expected.end(), id) == expected.end())
            expected.insert(std::upper_bound(expected.begin(), expected.end(), id), id);
        // Count, items and lookups are read after every add, so each later add meets a set that
        // has already been read.
        ASSERT_EQ(ids.count(), static_cast<std::int32_t>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(*ids.itemAt(static_cast<std::int32_t>(i)), expected[i]) << "after " << id;
            ASSERT_EQ(ids.indexOf(expected[i]), static_cast<std::int32_t>(i));
        }
    }
}

} // namespace
} // namespace mkt
