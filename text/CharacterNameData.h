// The tables of character names that generate_character_names.py writes into
// CharacterNameData.cpp; read by CharacterNames.cpp alone.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mkt::text::names {

// Names that end in their own code point, four or more hexadecimal digits
// ("CJK UNIFIED IDEOGRAPH-4E00"): prefix, then the digits. Ascending.
struct HexNamed {
    std::uint32_t first;
    std::uint32_t last;
    const char* prefix;
};
extern const HexNamed kHexNamed[];
extern const std::size_t kHexNamedCount;

// The Hangul syllables U+AC00 to U+D7A3: "HANGUL SYLLABLE " and the short
// names of their leading, vowel and trailing jamo.
inline constexpr std::uint32_t kHangulFirst = 0xAC00;
inline constexpr std::uint32_t kHangulCount = 11172;
inline constexpr std::uint32_t kHangulVowelCount = 21;
inline constexpr std::uint32_t kHangulTrailCount = 28;
extern const char* const kHangulLeads[];
extern const char* const kHangulVowels[];
extern const char* const kHangulTrails[];

// Every other name as word numbers into kWords, whose words each end in a
// zero byte (number n, from 1, is the n-th): a number below 128 in one byte,
// else in two with the high bit set on the first; a zero byte ends a name.
extern const char kWords[];
extern const std::size_t kWordCount;
extern const char kNameWords[];

// Runs of consecutive code points with names in kNameWords, ascending: the
// first's name starts at offset, the others follow in order.
struct NameBlock {
    std::uint32_t first;
    std::uint32_t count;
    std::uint32_t offset;
};
extern const NameBlock kBlocks[];
extern const std::size_t kBlockCount;

} // namespace mkt::text::names
