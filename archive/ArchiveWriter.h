// The "translations.dat" archive and its writer.
//
// The byte layout, its magic, version and field sizes are written once, in
// loader/mkt_format.h, which the C loader reads archives by as well; this
// writer takes them from loader/ArchiveFormat.h, their C++ names.
#pragma once

#include "catalog/LanguageCatalog.h"
#include "catalog/MsgIdSet.h"
#include "codepage/BuiltinCodepages.h"
#include "codepage/CodepageMap.h"
#include "loader/ArchiveFormat.h"
#include "platform/ReplaceFile.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mkt {

inline constexpr char kArchiveFileName[] = "translations.dat";
inline constexpr std::uint32_t kArchiveFieldLimit = format::kFieldLimit;

// Every size of the header, computed before anything is laid out.
struct ArchiveLayout {
    std::size_t languageNamesSize = 0;
    std::size_t codepageNamesSize = 0;
    std::size_t messageBlockSize = format::kMessageCountSize;
    std::vector<std::size_t> languageBlockSizes; // in catalog order
    std::size_t total = 0;                       // bytes of the whole file
};

// A range of the set that one archive holds: the IDs at positions
// [firstId, endId) and, per catalog in order, the entries at [first, end),
// which are exactly the entries whose msgids those IDs are. The archive of a
// range is the archive of those IDs and entries alone, its message indices
// counted from firstId. REQUIRES, for a range short of the whole set: the
// set and the catalogs keep order.
struct EntryRange {
    std::size_t first = 0;
    std::size_t end = 0;
    // The set position of each of the catalog's entries' msgid, by entry
    // index, when the caller knows them; when empty, one walk over the
    // range's IDs finds them.
    std::span<const std::uint32_t> idPositions;
};
struct ArchiveRange {
    std::size_t firstId = 0;
    std::size_t endId = 0;
    std::vector<EntryRange> entries; // per catalog
};

// The range of every ID and every entry: the whole set.
ArchiveRange wholeRange(const CatalogList& catalogs, const MsgIdSet& ids);

// The sizes the archive of these inputs has, limits aside.
ArchiveLayout measureArchive(const CatalogList& catalogs, const MsgIdSet& ids,
                             const CodepageList& codepages);

// The sizes of the archive of these inputs once every count and size is
// checked against its 16-bit field; at the first that does not fit, one
// message goes to diag and nothing is returned.
std::optional<ArchiveLayout> checkArchive(const CatalogList& catalogs, const MsgIdSet& ids,
                                          const CodepageList& codepages, std::ostream& diag);

// Lays out the archive that checkArchive measured as layout, in pieces to
// sink; false when the sink failed on a piece.
bool layOutArchive(const ArchiveLayout& layout, const CatalogList& catalogs, const MsgIdSet& ids,
                   const CodepageList& codepages, const WritePiece& sink);

// checkArchive and layOutArchive for the archive of a range of the set,
// which reads the range's IDs and entries where the set keeps them: the same
// bytes and message as for a set of those IDs and entries alone.
std::optional<ArchiveLayout> checkArchiveRange(const CatalogList& catalogs, const MsgIdSet& ids,
                                               const ArchiveRange& range,
                                               const CodepageList& codepages, std::ostream& diag);
bool layOutArchiveRange(const ArchiveLayout& layout, const CatalogList& catalogs,
                        const MsgIdSet& ids, const ArchiveRange& range,
                        const CodepageList& codepages, const WritePiece& sink);

// Checks the archive and puts it into "translations.dat" in the current
// working directory, atomically. Returns false after one message on diag when
// a limit is exceeded or the file cannot be written; the old file then stays.
bool writeArchive(const CatalogList& catalogs, const MsgIdSet& ids, const CodepageList& codepages,
                  std::ostream& diag);

} // namespace mkt
