// The "translations.dat" archive and its writer.
//
// The byte layout, its magic, version and field sizes are written once, in
// loader/ArchiveFormat.h, which the loader reads archives by as well.
#pragma once

#include "catalog/LanguageCatalog.h"
#include "catalog/MsgIdSet.h"
#include "codepage/BuiltinCodepages.h"
#include "codepage/CodepageMap.h"
#include "loader/ArchiveFormat.h"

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

void putU8(std::string& out, std::uint32_t value);
void putU16BE(std::string& out, std::uint32_t value);
void putU32BE(std::string& out, std::uint32_t value);

// Appends the string record of text (nothing passed means absent).
// REQUIRES: text is shorter than 65535 bytes, so its length field fits.
void putString(std::string& out, std::optional<std::string_view> text);

// Bytes putString writes: 2 for an absent string, its length plus 3 otherwise.
std::size_t stringRecordSize(std::optional<std::string_view> text);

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

// Lays out the whole archive. Every count and size is checked against its
// 16-bit field first; at the first that does not fit, one message goes to diag
// and nothing is returned.
std::optional<std::string> buildArchive(const CatalogList& catalogs, const MsgIdSet& ids,
                                        const CodepageList& codepages, std::ostream& diag);

// Builds the archive and puts it into "translations.dat" in the current
// working directory, atomically. Returns false after one message on diag when
// a limit is exceeded or the file cannot be written; the old file then stays.
bool writeArchive(const CatalogList& catalogs, const MsgIdSet& ids, const CodepageList& codepages,
                  std::ostream& diag);

} // namespace mkt
