// The "translations.dat" archive and its writer.
//
// All numbers are unsigned big-endian; nothing is aligned or padded.
//   string record : u16 length (bytes + 1, 0 when absent), bytes, one zero byte
//   header        : "TRANSLATIONS", u8 version 3, u16 languages L,
//                   u16 codepage maps M, u16 language-names size,
//                   u16 codepage-names size, u16 message block size,
//                   L x u16 language block size
//   language names: L x (code record, display name record)
//   codepage names: M x name record
//   message block : u16 N, N x message ID record (sorted; index = position)
//   language block: u16 E, charset record,
//                   E x (u16 message index, translation record, context record)
//   codepage block: M x 256 x u32 mapping word
#pragma once

#include "catalog/LanguageCatalog.h"
#include "catalog/MsgIdSet.h"
#include "codepage/CodepageMap.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mkt {

inline constexpr char kArchiveFileName[] = "translations.dat";
inline constexpr std::uint32_t kArchiveFieldLimit = 65535;
// The built-in maps at the front of the codepage list are never written.
inline constexpr std::size_t kBuiltinCodepages = 2;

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
    std::size_t messageBlockSize = 2;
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
