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

// Checks the archive and puts it into "translations.dat" in the current
// working directory, atomically. Returns false after one message on diag when
// a limit is exceeded or the file cannot be written; the old file then stays.
bool writeArchive(const CatalogList& catalogs, const MsgIdSet& ids, const CodepageList& codepages,
                  std::ostream& diag);

} // namespace mkt
