// Cutting a set of catalogs that one archive cannot hold into parts that
// each can: the parts are ranges of the sorted message IDs, each filled in
// byte order while every 16-bit field still holds with the next ID, which
// gives the fewest parts of any cut into ranges. A reader joins such parts
// by putting their IDs one after another. Every part holds every language
// and every map; a set that fits is one part, the compiler's archive.
#pragma once

#include "archive/ArchiveWriter.h"
#include "catalog/LanguageCatalog.h"
#include "catalog/MsgIdSet.h"
#include "codepage/CodepageMap.h"
#include "platform/ReplaceFile.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <vector>

namespace mkt::split {

// The sizes of one part's fields that depend on the cut.
struct PartSizes {
    std::size_t messageCount = 0;
    std::size_t messageBlockSize = 0;
    std::vector<std::size_t> entryCounts; // in catalog order
    std::vector<std::size_t> blockSizes;  // in catalog order
};

struct SplitPlan {
    std::size_t parts = 1;
    // The part of the ID at each position of the set, and of each entry of
    // each catalog (in entry order); empty when the set is one part.
    std::vector<std::uint32_t> partOfId;
    std::vector<std::vector<std::uint32_t>> partOfEntry;
    // The position in the set of each entry's msgid, per catalog in entry
    // order; empty when the set is one part.
    std::vector<std::vector<std::uint32_t>> idOfEntry;
    // The sizes of each part; empty when the set is one part.
    std::vector<PartSizes> sizes;
};

// The plan for the set: one part when the compiler would write it, else the
// fewest parts. Reads every entry, in whatever order the set and the
// catalogs keep. When no number of parts makes every part fit, the
// compiler's own message for the limit that stays exceeded goes to diag and
// nothing is returned.
std::optional<SplitPlan> planSplit(const CatalogList& catalogs, const MsgIdSet& ids,
                                   const CodepageList& codepages, std::ostream& diag);

// The range of the set that each part holds, in part order.
// REQUIRES: the set and the catalogs keep order, so that every part's IDs
// and each language's entries of them follow one another.
std::vector<ArchiveRange> partRanges(const SplitPlan& plan);

// Lays out the output of the plan into sink: the compiler's archive for one
// part, else each part's archive in part order. False when the sink failed
// or a part did not fit after all (the compiler's message then goes to diag).
bool layOutSplit(const SplitPlan& plan, const CatalogList& catalogs, const MsgIdSet& ids,
                 const CodepageList& codepages, const WritePiece& sink, std::ostream& diag);

} // namespace mkt::split
