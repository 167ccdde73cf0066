// Each language's name in its own language, from CLDR, for --display-name auto.
#pragma once

#include <optional>
#include <string_view>

namespace mkt {

// The UTF-8 endonym of a CLDR locale code, lower case with '_' between its
// parts ("pt_br"); nothing for a code the table does not hold.
std::optional<std::string_view> findEndonym(std::string_view code);

} // namespace mkt
