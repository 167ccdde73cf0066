// Tests of the run's sorted message-ID set.
#include "catalog/MsgIdSet.h"

#include "tests/catalog/CatalogDump.h"

#include <gtest/gtest.h>

#include <string>

namespace mkt {
namespace {

using test::dumpIds;

TEST(MsgIdSet, StartsEmptyWithoutArray) {
    MsgIdSet ids;
    EXPECT_EQ(ids.count(), 0);
    // Zero capacity shows that construction allocates nothing; the array comes with the first ID
    // added.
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

TEST(MsgIdSet, RemoveTakesOutTheHeldOnesInOnePass) {
    MsgIdSet ids;
    for (const char* id : {"a", "ab", "b", "m", "z", "\xc3\xa9", "\xff"})
        ids.add(id);
    // Sorted as the set sorts; "c" and "\xe0" are not held.
    ids.remove({"a", "b", "c", "z", "\xe0", "\xff"});
    // Of the seven IDs, "a", "b", "z" and "\xff" leave; the two that are not held must be passed
    // over without losing a neighbour. dumpIds writes the non-ASCII bytes as escape text, hence
    // the doubled backslashes.
    EXPECT_EQ(dumpIds(ids), "ids: ab | m | \\xc3\\xa9\n");
    EXPECT_EQ(ids.indexOf("m"), 1);
    EXPECT_EQ(ids.indexOf("a"), -1);
    // Removal keeps the 100 slots, so a later add needs no new array.
    EXPECT_EQ(ids.capacity(), 100);
    ids.remove({});
    EXPECT_EQ(ids.count(), 3);
    ids.add("a");
    EXPECT_EQ(dumpIds(ids), "ids: a | ab | m | \\xc3\\xa9\n");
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
    EXPECT_EQ(ids.indexOf("\xc3\xa9"), 7);
}

TEST(MsgIdSet, IgnoresEmptyAndDuplicateIds) {
    MsgIdSet ids;
    ids.add("");
    EXPECT_EQ(ids.count(), 0);
    EXPECT_EQ(ids.capacity(), 0) << "an empty ID must not allocate the array";
    ids.add("x");
    // The address is kept because comparing text could not tell the stored string from an equal
    // one put in its place.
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
    EXPECT_EQ(ids.indexOf("c"), -1);
    EXPECT_EQ(ids.indexOf("e"), -1);
    // "bb" would stand between "b" and "d"; a held prefix must not count as a match.
    EXPECT_EQ(ids.indexOf("bb"), -1);
    EXPECT_EQ(ids.indexOf("B"), -1) << "lookup is case-sensitive";
    EXPECT_EQ(ids.indexOf("d"), 1);
}

TEST(MsgIdSet, ItemAtOutOfRangeIsNull) {
    MsgIdSet ids;
    ids.add("a");
    ids.add("b");
    EXPECT_EQ(ids.itemAt(-1), nullptr);
    // Index 2 equals the count but lies within the 100 allocated slots, so the bound must be the
    // count, not the capacity.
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
    std::string digits = std::to_string(number);
    // Pads on the left, so 7 becomes "007". The number must lie in 0 to 999: with a fourth digit
    // the unsigned subtraction would wrap to a huge length.
    return std::string(3 - digits.size(), '0') + digits;
}

TEST(MsgIdSet, GrowsByExactlyHundredAndKeepsOrder) {
    MsgIdSet ids;
    // Descending inserts so that every add shifts the whole array.
    for (int i = 199; i >= 0; --i) {
        ids.add(threeDigits(i));
        std::int32_t count = ids.count();
        // The 100th ID still fits the first array; the 101st brings the second hundred slots.
        EXPECT_EQ(ids.capacity(), count <= 100 ? 100 : 200) << "after " << count << " IDs";
    }
    // The 200 slots are exactly full here, so this add must grow the array. "200" sorts last,
    // which keeps index and number equal in the loop below.
    ids.add("200");
    EXPECT_EQ(ids.count(), 201);
    EXPECT_EQ(ids.capacity(), 300);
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
    // Taken before the growth: "id1000" moves from index 0 to 1, yet its string must keep this
    // address.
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
