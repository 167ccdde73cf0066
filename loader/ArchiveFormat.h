// The facts of the "translations.dat" format, named once for its writer, its
// readers and the tests that build archives by hand. Standard library only;
// docs/archive-format.md is the same in prose.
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
// The file ends with the last codepage block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace mkt::format {

inline constexpr std::size_t kU8Size = 1;
inline constexpr std::size_t kU16Size = 2;
inline constexpr std::size_t kU32Size = 4;

// Every count, size, message index and string length field is a u16.
inline constexpr std::uint32_t kFieldLimit = 65535;

inline constexpr std::string_view kMagic = "TRANSLATIONS";
inline constexpr std::uint8_t kVersion = 3;

// The fixed header, field by field.
inline constexpr std::size_t kMagicOffset = 0;
inline constexpr std::size_t kVersionOffset = kMagicOffset + kMagic.size();
inline constexpr std::size_t kLanguageCountOffset = kVersionOffset + kU8Size;
inline constexpr std::size_t kCodepageCountOffset = kLanguageCountOffset + kU16Size;
inline constexpr std::size_t kLanguageNamesSizeOffset = kCodepageCountOffset + kU16Size;
inline constexpr std::size_t kCodepageNamesSizeOffset = kLanguageNamesSizeOffset + kU16Size;
inline constexpr std::size_t kMessageBlockSizeOffset = kCodepageNamesSizeOffset + kU16Size;
inline constexpr std::size_t kHeaderSize = kMessageBlockSizeOffset + kU16Size;
static_assert(kHeaderSize == 23);

// The directory of language block sizes follows the fixed header.
constexpr std::size_t languageBlockSizeOffset(std::size_t language) {
    return kHeaderSize + kU16Size * language;
}
constexpr std::size_t directoryEnd(std::size_t languageCount) {
    return languageBlockSizeOffset(languageCount);
}

// A string record: the length field, then the bytes and their zero byte.
inline constexpr std::size_t kAbsentStringRecordSize = kU16Size;
constexpr std::size_t stringRecordSize(std::optional<std::string_view> text) {
    return text ? kU16Size + text->size() + 1 : kAbsentStringRecordSize;
}

// The message block starts with its u16 count; a language block with its
// u16 entry count, and each entry with its u16 message index.
inline constexpr std::size_t kMessageCountSize = kU16Size;
inline constexpr std::size_t kEntryCountSize = kU16Size;
inline constexpr std::size_t kMessageIndexSize = kU16Size;

inline constexpr std::size_t kCodepageWords = 256;
inline constexpr std::size_t kCodepageBlockSize = kCodepageWords * kU32Size;

// What the header says about the lengths of the blocks.
struct HeaderSizes {
    std::uint64_t languageCount = 0;
    std::uint64_t codepageCount = 0;
    std::uint64_t languageNamesSize = 0;
    std::uint64_t codepageNamesSize = 0;
    std::uint64_t messageBlockSize = 0;
    std::uint64_t languageBlocksSize = 0; // the sum of the directory's sizes
};

// The exact length of a file with these sizes. In 64 bits: the largest
// archive does not fit a 32-bit size.
constexpr std::uint64_t archiveLength(const HeaderSizes& sizes) {
    return kHeaderSize + kU16Size * sizes.languageCount + sizes.languageNamesSize +
           sizes.codepageNamesSize + sizes.messageBlockSize + sizes.languageBlocksSize +
           kCodepageBlockSize * sizes.codepageCount;
}

// The longest file the header's 16-bit fields can describe.
inline constexpr std::uint64_t kLargestArchive =
    archiveLength(HeaderSizes{kFieldLimit, kFieldLimit, kFieldLimit, kFieldLimit, kFieldLimit,
                              std::uint64_t{kFieldLimit} * kFieldLimit});

// The u16 at offset of bytes. REQUIRES: offset + 2 <= bytes.size().
constexpr std::uint16_t readU16BE(std::string_view bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) << 8 |
                                      static_cast<unsigned char>(bytes[offset + 1]));
}

} // namespace mkt::format
