// The split's plan: fits -> one part, else the fewest parts as ranges of the
// sorted IDs,
// each part laid out by the compiler's writer as it would lay out the part's
// entries, and what no cut can make fit refused with the compiler's message.
#include "split/SplitPlan.h"

#include "archive/ArchiveWriter.h"
#include "codepage/BuiltinCodepages.h"
#include "po/PoReader.h"
#include "tests/split/SplitTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace mkt::split {
namespace {

using test::buildPart;
using test::Part;

struct Inputs {
    CodepageList codepages = builtinCodepages();
    MsgIdSet ids;
    CatalogList catalogs;

    void add(const std::string& path, const std::string& po) {
        std::ostringstream diag;
        catalogs.push_back(readPoCatalog(po, path, ids, diag));
        EXPECT_EQ(diag.str(), "");
    }
};

// Whether the IDs at positions [first, last) of the set, with all their
// entries, fit one archive, judged by the compiler's own limit check.
bool rangeFits(const Inputs& in, std::int32_t first, std::int32_t last) {
    SplitPlan cut;
    cut.parts = 2;
    for (std::int32_t i = 0; i < in.ids.count(); ++i)
        cut.partOfId.push_back(i >= first && i < last ? 0u : 1u);
    for (const auto& catalog : in.catalogs) {
        auto& entries = cut.partOfEntry.emplace_back();
        for (std::int32_t e = 0; e < catalog->entryCount(); ++e)
            entries.push_back(cut.partOfId[static_cast<std::size_t>(
                in.ids.indexOf(*catalog->entryAt(e)->msgid))]);
    }
    Part part = buildPart(cut, 0, in.catalogs, in.ids);
    std::ostream discard(nullptr);
    return checkArchive(part.catalogs, *part.ids, in.codepages, discard).has_value();
}

// The bytes that layOut hands its sink.
std::string archiveBytes(const std::function<bool(const WritePiece&)>& layOut) {
    std::string bytes;
    EXPECT_TRUE(layOut([&bytes](std::string_view piece) {
        bytes += piece;
        return true;
    }));
    return bytes;
}

struct PlanCase {
    const char* name;
    std::function<void(Inputs&)> make;
    std::size_t parts; // 0: refused
    const char* message;
};

void PrintTo(const PlanCase& c, std::ostream* out) {
    *out << c.name;
}

class SplitPlanCases : public ::testing::TestWithParam<PlanCase> {};

TEST_P(SplitPlanCases, FewestPartsThatFitOrTheCompilersRefusal) {
    Inputs in;
    GetParam().make(in);
    std::ostringstream diag;
    std::optional<SplitPlan> plan = planSplit(in.catalogs, in.ids, in.codepages, diag);
    if (GetParam().parts == 0) {
        ASSERT_FALSE(plan);
        EXPECT_EQ(diag.str(), GetParam().message);
        return;
    }
    ASSERT_TRUE(plan) << diag.str();
    EXPECT_EQ(diag.str(), "");
    ASSERT_EQ(plan->parts, GetParam().parts);
    std::ostream discard(nullptr);
    if (plan->parts == 1) {
        EXPECT_TRUE(checkArchive(in.catalogs, in.ids, in.codepages, discard));
        return;
    }
    // The whole set is more than one archive; the parts are ranges in ID
    // order, and each is full: with the next ID it would not fit, so no cut
    // into ranges has fewer parts.
    EXPECT_FALSE(checkArchive(in.catalogs, in.ids, in.codepages, discard));
    ASSERT_EQ(plan->partOfId.size(), static_cast<std::size_t>(in.ids.count()));
    EXPECT_TRUE(std::is_sorted(plan->partOfId.begin(), plan->partOfId.end()));
    for (std::int32_t i = 1, start = 0; i < in.ids.count(); ++i) {
        if (plan->partOfId[static_cast<std::size_t>(i)] ==
            plan->partOfId[static_cast<std::size_t>(i - 1)])
            continue;
        EXPECT_FALSE(rangeFits(in, start, i + 1)) << "the part ending before ID " << i;
        start = i;
    }
    // Each part: a range of the IDs, every entry of its IDs in every
    // language, the sizes the writer measures.
    std::int32_t ids = 0;
    std::vector<std::int32_t> entries(in.catalogs.size());
    const std::vector<ArchiveRange> ranges = partRanges(*plan);
    ASSERT_EQ(ranges.size(), plan->parts);
    for (std::uint32_t p = 0; p < plan->parts; ++p) {
        Part part = buildPart(*plan, p, in.catalogs, in.ids);
        std::optional<ArchiveLayout> layout =
            checkArchive(part.catalogs, *part.ids, in.codepages, discard);
        ASSERT_TRUE(layout) << "part " << p;
        // The part laid out from its range of the set is the archive of its
        // own catalogs.
        std::optional<ArchiveLayout> rangeLayout =
            checkArchiveRange(in.catalogs, in.ids, ranges[p], in.codepages, discard);
        ASSERT_TRUE(rangeLayout) << "part " << p;
        EXPECT_EQ(archiveBytes([&](const WritePiece& sink) {
                      return layOutArchiveRange(*rangeLayout, in.catalogs, in.ids, ranges[p],
                                                in.codepages, sink);
                  }),
                  archiveBytes([&](const WritePiece& sink) {
                      return layOutArchive(*layout, part.catalogs, *part.ids, in.codepages, sink);
                  }))
            << "part " << p;
        EXPECT_EQ(layout->messageBlockSize, plan->sizes[p].messageBlockSize);
        EXPECT_EQ(layout->languageBlockSizes, plan->sizes[p].blockSizes);
        for (std::int32_t i = 0; i < part.ids->count(); ++i)
            EXPECT_EQ(
                plan->partOfId[static_cast<std::size_t>(in.ids.indexOf(*part.ids->itemAt(i)))], p);
        ids += part.ids->count();
        ASSERT_EQ(part.catalogs.size(), in.catalogs.size());
        for (std::size_t c = 0; c < in.catalogs.size(); ++c) {
            EXPECT_EQ(part.catalogs[c]->code(), in.catalogs[c]->code());
            EXPECT_EQ(part.catalogs[c]->displayName(), in.catalogs[c]->displayName());
            EXPECT_EQ(part.catalogs[c]->charsetName(), in.catalogs[c]->charsetName());
            entries[c] += part.catalogs[c]->entryCount();
        }
    }
    EXPECT_EQ(ids, in.ids.count());
    for (std::size_t c = 0; c < in.catalogs.size(); ++c)
        EXPECT_EQ(entries[c], in.catalogs[c]->entryCount());
}

// Message IDs of about 600 bytes: some 110 of them fill a message block.
std::string longPrefix() {
    return std::string(590, 'm');
}

INSTANTIATE_TEST_SUITE_P(
    Sets, SplitPlanCases,
    ::testing::Values(
        PlanCase{"Fits",
                 [](Inputs& in) {
                     in.add("de.po", test::makePo("de", "id", 100, 10));
                     in.add("fr.po", test::makePo("fr", "id", 50, 10));
                 },
                 1, ""},
        PlanCase{"MessageBlockJustOver",
                 [](Inputs& in) { in.add("de.po", test::makePo("de", longPrefix(), 110, 1)); }, 2,
                 ""},
        PlanCase{"ManyParts",
                 [](Inputs& in) {
                     in.add("de.po", test::makePo("de", longPrefix(), 600, 1));
                     in.add("pl.po", test::makePo("pl", longPrefix(), 300, 1));
                 },
                 6, ""},
        PlanCase{"LanguagesOnlyInTheFirstAndTheLastPart",
                 [](Inputs& in) {
                     in.add("de.po", test::makePo("de", longPrefix(), 300, 1));
                     in.add("fr.po", test::makePo("fr", "a", 3, 1));
                     in.add("it.po", test::makePo("it", "z", 3, 1));
                 },
                 3, ""},
        PlanCase{"OneLanguageBlockOver",
                 [](Inputs& in) {
                     in.add("de.po", test::makePo("de", "id", 10, 10));
                     in.add("fi.po", test::makePo("fi", "id", 70, 1000));
                 },
                 2, ""},
        PlanCase{"SeventyThousandIds",
                 [](Inputs& in) { in.add("de.po", test::makePo("de", "", 70000, 1)); }, 17, ""},
        PlanCase{"OneIdOverflowsALanguageBlockAlone",
                 [](Inputs& in) {
                     in.add("de.po", test::makePo("de", "id", 5, 10));
                     in.add("fi.po", test::makePo("fi", "big", 1, 1000, 70));
                 },
                 0,
                 "ERROR: The archive cannot hold the block of language \"fi\" (71912 bytes, at "
                 "most 65535)!\n"},
        PlanCase{"LanguageNamesCannotBeCut",
                 [](Inputs& in) {
                     for (int i = 0; i < 5100; ++i)
                         in.add("l" + std::to_string(10000 + i) + ".po",
                                test::makePo("x", "id", 1, 1));
                 },
                 0,
                 "ERROR: The archive cannot hold the language names (66300 bytes, at most "
                 "65535)!\n"}),
    [](const ::testing::TestParamInfo<PlanCase>& row) { return std::string(row.param.name); });

TEST(SplitPlan, TheCutDoesNotDependOnTheOrderTheSetKeeps) {
    // The same IDs and entries, once in a set that keeps order and once in
    // one that stopped at once and holds the IDs as they came, backwards.
    auto fill = [](Inputs& in, bool keepOrder) {
        if (!keepOrder)
            in.ids.stopSortingBeyond(0);
        auto& de = *in.catalogs.emplace_back(std::make_unique<LanguageCatalog>("de"));
        auto& fr = *in.catalogs.emplace_back(std::make_unique<LanguageCatalog>("fr"));
        for (int i = 299; i >= 0; --i) {
            const std::string id = longPrefix() + std::to_string(i);
            in.ids.add(id);
            de.insertEntry("d" + std::to_string(i), id, "");
            if (i % 3 == 0)
                fr.insertEntry(std::string(static_cast<std::size_t>(i), 'f') + "!", id, "c");
        }
        for (const auto& catalog : in.catalogs)
            catalog->endInput();
    };
    Inputs sorted;
    fill(sorted, true);
    Inputs asTheyCame;
    fill(asTheyCame, false);
    ASSERT_FALSE(asTheyCame.ids.sorted());
    std::ostringstream diag;
    std::optional<SplitPlan> expected =
        planSplit(sorted.catalogs, sorted.ids, sorted.codepages, diag);
    std::optional<SplitPlan> plan =
        planSplit(asTheyCame.catalogs, asTheyCame.ids, asTheyCame.codepages, diag);
    ASSERT_TRUE(expected && plan) << diag.str();
    ASSERT_EQ(plan->parts, expected->parts);
    ASSERT_GT(plan->parts, 1u);
    for (std::int32_t i = 0; i < sorted.ids.count(); ++i) {
        const std::string& id = *sorted.ids.itemAt(i);
        EXPECT_EQ(plan->partOfId[static_cast<std::size_t>(asTheyCame.ids.indexOf(id))],
                  expected->partOfId[static_cast<std::size_t>(i)])
            << id;
    }
    for (std::size_t p = 0; p < plan->parts; ++p) {
        EXPECT_EQ(plan->sizes[p].messageBlockSize, expected->sizes[p].messageBlockSize) << p;
        EXPECT_EQ(plan->sizes[p].blockSizes, expected->sizes[p].blockSizes) << p;
        EXPECT_EQ(plan->sizes[p].entryCounts, expected->sizes[p].entryCounts) << p;
    }
}

} // namespace
} // namespace mkt::split
