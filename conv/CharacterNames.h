// The Unicode names of the characters that convtranslations' messages name.
#pragma once

#include <cstdint>
#include <string_view>

namespace mkt {

// The name of codePoint ("RIGHT SINGLE QUOTATION MARK"), or empty when the
// generated table does not hold it.
std::string_view characterName(std::uint32_t codePoint);

} // namespace mkt
