// The split's plan, from the sizes the writer would give each part.
#include "split/SplitPlan.h"

#include "archive/ArchiveWriter.h"
#include "loader/ArchiveFormat.h"

#include <algorithm>
#include <cassert>
#include <ostream>

namespace mkt::split {

namespace {

// What the plan reads of the set once: per ID its record, per entry its
// ID's position and its bytes.
struct Measures {
    std::vector<std::size_t> idRecord;
    std::vector<std::vector<std::uint32_t>> entryId; // per catalog, in entry order
    std::vector<std::vector<std::size_t>> entryBytes;
};

// The ID position and the bytes of each of a catalog's entries, read
// together: one forward walk finds the positions when both keep order
// (entries ascend by msgid as the set does), else a lookup each.
void measureEntries(const LanguageCatalog& catalog, const MsgIdSet& ids, Measures& m) {
    const auto entries = static_cast<std::size_t>(catalog.entryCount());
    std::vector<std::uint32_t>& positions = m.entryId.emplace_back(entries);
    std::vector<std::size_t>& bytes = m.entryBytes.emplace_back(entries);
    const bool walk = catalog.sorted() && ids.sorted();
    std::int32_t next = 0;
    for (std::int32_t i = 0; i < catalog.entryCount(); ++i) {
        const CatalogEntry& entry = *catalog.entryAt(i);
        std::string_view msgid = *entry.msgid;
        std::int32_t position = -1;
        if (walk) {
            // One three-way comparison a step.
            const std::int32_t count = ids.count();
            for (; next < count; ++next) {
                int order = std::string_view(*ids.itemAt(next)).compare(msgid);
                if (order == 0)
                    position = next;
                if (order >= 0)
                    break;
            }
        }
        if (position < 0)
            position = ids.indexOf(msgid);
        assert(position >= 0 && "every entry's msgid is in the set");
        positions[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(position);
        bytes[static_cast<std::size_t>(i)] = LanguageCatalog::entryBlockSize(entry);
    }
}

Measures measure(const CatalogList& catalogs, const MsgIdSet& ids) {
    Measures m;
    const auto count = static_cast<std::size_t>(ids.count());
    m.idRecord.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        m.idRecord[i] = format::stringRecordSize(*ids.itemAt(static_cast<std::int32_t>(i)));
    for (const auto& catalog : catalogs)
        measureEntries(*catalog, ids, m);
    return m;
}

// The sizes of every part when the IDs go to parts as partOfId says.
std::vector<PartSizes> partSizes(const Measures& m, const CatalogList& catalogs,
                                 const std::vector<std::uint32_t>& partOfId, std::size_t parts) {
    std::vector<PartSizes> sizes(parts);
    for (PartSizes& part : sizes) {
        part.messageBlockSize = format::kMessageCountSize;
        part.entryCounts.assign(catalogs.size(), 0);
        for (const auto& catalog : catalogs)
            part.blockSizes.push_back(catalog->emptyBlockSize());
    }
    for (std::size_t i = 0; i < partOfId.size(); ++i) {
        PartSizes& part = sizes[partOfId[i]];
        ++part.messageCount;
        part.messageBlockSize += m.idRecord[i];
    }
    for (std::size_t c = 0; c < catalogs.size(); ++c) {
        const std::vector<std::uint32_t>& ids = m.entryId[c];
        for (std::size_t e = 0; e < ids.size(); ++e) {
            PartSizes& part = sizes[partOfId[ids[e]]];
            ++part.entryCounts[c];
            part.blockSizes[c] += m.entryBytes[c][e];
        }
    }
    return sizes;
}

// The parts as ranges of the sorted IDs, each filled while every field still
// holds with the next ID added: of all cuts into ranges, the fewest parts.
// REQUIRES: no ID is too big for a part alone.
std::vector<std::uint32_t> cutIntoRanges(const Measures& m, const CatalogList& catalogs,
                                         const MsgIdSet& ids) {
    // A set that stopped keeping order holds its IDs as they came: the cut
    // walks them in byte order all the same, through their ranks.
    const std::size_t count = m.idRecord.size();
    std::vector<std::uint32_t> byRank; // rank -> position; empty: the same
    std::vector<std::uint32_t> rankOf; // position -> rank
    if (!ids.sorted()) {
        byRank.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            byRank[i] = static_cast<std::uint32_t>(i);
        std::sort(byRank.begin(), byRank.end(), [&ids](std::uint32_t a, std::uint32_t b) {
            return *ids.itemAt(static_cast<std::int32_t>(a)) <
                   *ids.itemAt(static_cast<std::int32_t>(b));
        });
        rankOf.resize(count);
        for (std::size_t r = 0; r < count; ++r)
            rankOf[byRank[r]] = static_cast<std::uint32_t>(r);
    }
    auto rank = [&rankOf](std::uint32_t position) {
        return rankOf.empty() ? position : rankOf[position];
    };
    // Each catalog's entries in ID order, which is entry order (an empty
    // list) when the catalog and the set keep order.
    std::vector<std::vector<std::uint32_t>> order(catalogs.size());
    for (std::size_t c = 0; c < catalogs.size(); ++c) {
        const std::vector<std::uint32_t>& entryIds = m.entryId[c];
        if (rankOf.empty() && std::is_sorted(entryIds.begin(), entryIds.end()))
            continue;
        order[c].resize(entryIds.size());
        for (std::size_t e = 0; e < entryIds.size(); ++e)
            order[c][e] = static_cast<std::uint32_t>(e);
        std::stable_sort(order[c].begin(), order[c].end(), [&](std::uint32_t a, std::uint32_t b) {
            return rank(entryIds[a]) < rank(entryIds[b]);
        });
    }
    auto entryAt = [&order](std::size_t c, std::size_t k) {
        return order[c].empty() ? k : std::size_t{order[c][k]};
    };
    std::vector<std::size_t> next(catalogs.size(), 0);
    std::vector<std::size_t> addCount(catalogs.size());
    std::vector<std::size_t> addBytes(catalogs.size());
    PartSizes current;
    auto startPart = [&] {
        current.messageCount = 0;
        current.messageBlockSize = format::kMessageCountSize;
        current.entryCounts.assign(catalogs.size(), 0);
        current.blockSizes.clear();
        for (const auto& catalog : catalogs)
            current.blockSizes.push_back(catalog->emptyBlockSize());
    };
    startPart();
    std::uint32_t part = 0;
    std::vector<std::uint32_t> partOfId(count);
    for (std::size_t r = 0; r < count; ++r) {
        const std::size_t i = byRank.empty() ? r : byRank[r];
        bool fits = current.messageCount + 1 <= kArchiveFieldLimit &&
                    current.messageBlockSize + m.idRecord[i] <= kArchiveFieldLimit;
        for (std::size_t c = 0; c < catalogs.size(); ++c) {
            addCount[c] = addBytes[c] = 0;
            const std::size_t entries = m.entryId[c].size();
            for (; next[c] < entries && rank(m.entryId[c][entryAt(c, next[c])]) == r; ++next[c]) {
                ++addCount[c];
                addBytes[c] += m.entryBytes[c][entryAt(c, next[c])];
            }
            fits = fits && current.entryCounts[c] + addCount[c] <= kArchiveFieldLimit &&
                   current.blockSizes[c] + addBytes[c] <= kArchiveFieldLimit;
        }
        if (!fits && current.messageCount > 0) {
            ++part;
            startPart();
        }
        ++current.messageCount;
        current.messageBlockSize += m.idRecord[i];
        for (std::size_t c = 0; c < catalogs.size(); ++c) {
            current.entryCounts[c] += addCount[c];
            current.blockSizes[c] += addBytes[c];
        }
        partOfId[i] = part;
    }
    return partOfId;
}

// The position of an ID that no part can hold even alone, if any.
std::optional<std::size_t> idTooBigAlone(const Measures& m, const CatalogList& catalogs) {
    for (std::size_t i = 0; i < m.idRecord.size(); ++i)
        if (format::kMessageCountSize + m.idRecord[i] > kArchiveFieldLimit)
            return i;
    // Per catalog, the bytes and entries of each ID, summed in one pass.
    std::vector<std::size_t> bytes(m.idRecord.size());
    std::vector<std::size_t> entries(m.idRecord.size());
    for (std::size_t c = 0; c < catalogs.size(); ++c) {
        const std::size_t base = catalogs[c]->emptyBlockSize();
        const std::vector<std::uint32_t>& ids = m.entryId[c];
        for (std::size_t e = 0; e < ids.size(); ++e) {
            bytes[ids[e]] += m.entryBytes[c][e];
            ++entries[ids[e]];
        }
        for (std::uint32_t id : ids) {
            if (base + bytes[id] > kArchiveFieldLimit || entries[id] > kArchiveFieldLimit)
                return id;
        }
        for (std::uint32_t id : ids)
            bytes[id] = entries[id] = 0;
    }
    return std::nullopt;
}

// The compiler's message for the part's first field that does not fit.
void reportPart(const SplitPlan& plan, std::uint32_t part, const CatalogList& catalogs,
                const MsgIdSet& ids, const CodepageList& codepages, std::ostream& diag) {
    bool fits =
        checkArchiveRange(catalogs, ids, partRanges(plan)[part], codepages, diag).has_value();
    assert(!fits && "only a part that does not fit is reported");
    (void)fits;
}

// A plan that lays out the set's own catalogs and IDs, or a cut of them.
SplitPlan planOf(Measures&& m, const CatalogList& catalogs, std::vector<std::uint32_t> partOfId,
                 std::size_t parts) {
    SplitPlan plan;
    plan.parts = parts;
    plan.sizes = partSizes(m, catalogs, partOfId, parts);
    for (const std::vector<std::uint32_t>& entryIds : m.entryId) {
        std::vector<std::uint32_t>& entryParts = plan.partOfEntry.emplace_back();
        entryParts.reserve(entryIds.size());
        for (std::uint32_t id : entryIds)
            entryParts.push_back(partOfId[id]);
    }
    plan.partOfId = std::move(partOfId);
    plan.idOfEntry = std::move(m.entryId);
    return plan;
}

// Whether every count and block of the set is within its field.
bool sizesFit(const ArchiveLayout& layout, const CatalogList& catalogs, const MsgIdSet& ids,
              const CodepageList& codepages) {
    auto within = [](std::size_t value) { return value <= kArchiveFieldLimit; };
    if (!within(catalogs.size()) || !within(codepages.size() - kBuiltinCodepages) ||
        !within(layout.languageNamesSize) || !within(layout.codepageNamesSize) ||
        !within(static_cast<std::size_t>(ids.count())) || !within(layout.messageBlockSize))
        return false;
    for (std::size_t c = 0; c < catalogs.size(); ++c)
        if (!within(static_cast<std::size_t>(catalogs[c]->entryCount())) ||
            !within(layout.languageBlockSizes[c]))
            return false;
    return true;
}

} // namespace

std::optional<SplitPlan> planSplit(const CatalogList& catalogs, const MsgIdSet& ids,
                                   const CodepageList& codepages, std::ostream& diag) {
    // The sizes first: only a set whose counts and blocks fit can pass the
    // compiler's check, which reads every string.
    ArchiveLayout layout = measureArchive(catalogs, ids, codepages);
    std::ostream discard(nullptr);
    if (sizesFit(layout, catalogs, ids, codepages) &&
        checkArchive(catalogs, ids, codepages, discard))
        return SplitPlan{};
    // The fields that every part has as the whole set has them: the
    // compiler checks them first, so its message is about one of them.
    if (catalogs.size() > kArchiveFieldLimit ||
        codepages.size() - kBuiltinCodepages > kArchiveFieldLimit ||
        layout.languageNamesSize > kArchiveFieldLimit ||
        layout.codepageNamesSize > kArchiveFieldLimit) {
        checkArchive(catalogs, ids, codepages, diag);
        return std::nullopt;
    }
    Measures m = measure(catalogs, ids);
    if (std::optional<std::size_t> alone = idTooBigAlone(m, catalogs)) {
        // The archive of that ID alone: its message names the field.
        std::vector<std::uint32_t> partOfId(m.idRecord.size(), 1);
        partOfId[*alone] = 0;
        reportPart(planOf(std::move(m), catalogs, std::move(partOfId), 2), 0, catalogs, ids,
                   codepages, diag);
        return std::nullopt;
    }
    std::vector<std::uint32_t> partOfId = cutIntoRanges(m, catalogs, ids);
    const std::size_t parts =
        partOfId.empty() ? 1 : std::size_t{*std::max_element(partOfId.begin(), partOfId.end())} + 1;
    return planOf(std::move(m), catalogs, std::move(partOfId), parts);
}

std::vector<ArchiveRange> partRanges(const SplitPlan& plan) {
    std::vector<ArchiveRange> ranges(plan.parts);
    for (ArchiveRange& range : ranges)
        range.entries.resize(plan.partOfEntry.size());
    // Every part holds an ID, so an end of 0 marks a part not met yet.
    for (std::size_t i = 0; i < plan.partOfId.size(); ++i) {
        ArchiveRange& range = ranges[plan.partOfId[i]];
        if (range.endId == 0)
            range.firstId = i;
        range.endId = i + 1;
    }
    for (std::size_t c = 0; c < plan.partOfEntry.size(); ++c) {
        const std::vector<std::uint32_t>& entryParts = plan.partOfEntry[c];
        for (std::size_t e = 0; e < entryParts.size(); ++e) {
            EntryRange& entries = ranges[entryParts[e]].entries[c];
            if (entries.end == 0)
                entries.first = e;
            entries.end = e + 1;
        }
        if (c < plan.idOfEntry.size())
            for (ArchiveRange& range : ranges)
                range.entries[c].idPositions = plan.idOfEntry[c];
        // A part without entries in the language: an empty range where the
        // next part's entries start.
        std::size_t next = entryParts.size();
        for (std::size_t p = plan.parts; p-- > 0;) {
            EntryRange& entries = ranges[p].entries[c];
            if (entries.end == 0)
                entries.first = entries.end = next;
            next = entries.first;
        }
    }
    return ranges;
}

bool layOutSplit(const SplitPlan& plan, const CatalogList& catalogs, const MsgIdSet& ids,
                 const CodepageList& codepages, const WritePiece& sink, std::ostream& diag) {
    if (plan.parts == 1) {
        std::optional<ArchiveLayout> layout = checkArchive(catalogs, ids, codepages, diag);
        return layout && layOutArchive(*layout, catalogs, ids, codepages, sink);
    }
    // Each part is laid out straight from the set's own IDs and entries.
    for (const ArchiveRange& range : partRanges(plan)) {
        std::optional<ArchiveLayout> layout =
            checkArchiveRange(catalogs, ids, range, codepages, diag);
        if (!layout || !layOutArchiveRange(*layout, catalogs, ids, range, codepages, sink))
            return false;
    }
    return true;
}

} // namespace mkt::split
