// The Unicode names of characters, as the companions' messages name them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mkt::text {

// The name of codePoint ("RIGHT SINGLE QUOTATION MARK"), or empty when the
// generated table does not hold it.
std::string_view characterName(std::uint32_t codePoint);

// "U+2019 RIGHT SINGLE QUOTATION MARK", or "U+E000" without a known name.
std::string describeCharacter(std::uint32_t codePoint);

} // namespace mkt::text
