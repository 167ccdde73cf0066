// The Unicode names of characters, as the companions' messages name them.
#pragma once

#include <cstdint>
#include <string>

namespace mkt::text {

// The Unicode name of codePoint ("RIGHT SINGLE QUOTATION MARK", "CJK UNIFIED
// IDEOGRAPH-4E00"), or empty for a code point without one (controls, private
// use, unassigned).
std::string characterName(std::uint32_t codePoint);

// "U+2019", "U+1D45B": "U+" and at least four hexadecimal digits, upper case.
std::string codePointText(std::uint32_t codePoint);

// "U+2019 RIGHT SINGLE QUOTATION MARK", or "U+E000" without a known name.
std::string describeCharacter(std::uint32_t codePoint);

} // namespace mkt::text
