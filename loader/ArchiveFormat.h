// The facts of the "translations.dat" format for C++: each constant is
// defined from the macro of mkt_format.h, their one home, which also gives
// the layout in a comment. docs/archive-format.md is the same in prose.
#pragma once

#include "mkt_format.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace mkt::format {

inline constexpr std::size_t kU8Size = MKT_FORMAT_U8_SIZE;
inline constexpr std::size_t kU16Size = MKT_FORMAT_U16_SIZE;
inline constexpr std::size_t kU32Size = MKT_FORMAT_U32_SIZE;

// Every count, size, message index and string length field is a u16.
inline constexpr std::uint32_t kFieldLimit = MKT_FORMAT_FIELD_LIMIT;

inline constexpr std::string_view kMagic = MKT_FORMAT_MAGIC;
inline constexpr std::uint8_t kVersion = MKT_FORMAT_VERSION;
static_assert(kMagic.size() == MKT_FORMAT_MAGIC_SIZE);

// The fixed header, field by field.
inline constexpr std::size_t kMagicOffset = 0;
inline constexpr std::size_t kVersionOffset = MKT_FORMAT_VERSION_OFFSET;
inline constexpr std::size_t kLanguageCountOffset = MKT_FORMAT_LANGUAGE_COUNT_OFFSET;
inline constexpr std::size_t kCodepageCountOffset = MKT_FORMAT_CODEPAGE_COUNT_OFFSET;
inline constexpr std::size_t kLanguageNamesSizeOffset = MKT_FORMAT_LANGUAGE_NAMES_SIZE_OFFSET;
inline constexpr std::size_t kCodepageNamesSizeOffset = MKT_FORMAT_CODEPAGE_NAMES_SIZE_OFFSET;
inline constexpr std::size_t kMessageBlockSizeOffset = MKT_FORMAT_MESSAGE_BLOCK_SIZE_OFFSET;
inline constexpr std::size_t kHeaderSize = MKT_FORMAT_HEADER_SIZE;
// The fields follow one another without a gap.
static_assert(kVersionOffset == kMagicOffset + kMagic.size());
static_assert(kLanguageCountOffset == kVersionOffset + kU8Size);
static_assert(kCodepageCountOffset == kLanguageCountOffset + kU16Size);
static_assert(kLanguageNamesSizeOffset == kCodepageCountOffset + kU16Size);
static_assert(kCodepageNamesSizeOffset == kLanguageNamesSizeOffset + kU16Size);
static_assert(kMessageBlockSizeOffset == kCodepageNamesSizeOffset + kU16Size);
static_assert(kHeaderSize == kMessageBlockSizeOffset + kU16Size);

// A string record: the length field, then the bytes and their zero byte.
inline constexpr std::size_t kStringLengthSize = MKT_FORMAT_STRING_LENGTH_SIZE;
inline constexpr std::size_t kAbsentStringRecordSize = kStringLengthSize;
constexpr std::size_t stringRecordSize(std::optional<std::string_view> text) {
    return text ? kStringLengthSize + text->size() + 1 : kAbsentStringRecordSize;
}

// The message block starts with its u16 count; a language block with its
// u16 entry count, and each entry with its u16 message index.
inline constexpr std::size_t kMessageCountSize = MKT_FORMAT_MESSAGE_COUNT_SIZE;
inline constexpr std::size_t kEntryCountSize = MKT_FORMAT_ENTRY_COUNT_SIZE;
inline constexpr std::size_t kMessageIndexSize = MKT_FORMAT_MESSAGE_INDEX_SIZE;

inline constexpr std::size_t kCodepageWords = MKT_FORMAT_CODEPAGE_WORDS;
inline constexpr std::size_t kCodepageBlockSize = MKT_FORMAT_CODEPAGE_BLOCK_SIZE;
static_assert(kCodepageBlockSize == kCodepageWords * kU32Size);

// A mapping word: the author's flag in bit 31, the value in the rest.
inline constexpr std::uint32_t kMappingFlag = MKT_FORMAT_MAPPING_FLAG;
inline constexpr std::uint32_t kMappingValue = MKT_FORMAT_MAPPING_VALUE;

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

} // namespace mkt::format
