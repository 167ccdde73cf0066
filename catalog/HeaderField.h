// Reading one field of a PO header text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mkt {

// The value after the first occurrence of key anywhere in text: leading
// spaces, tabs, CR, VT and FF skipped, running up to the next line feed or the
// end, nothing trimmed at its end. Nothing when key is missing or the value is
// empty.
std::optional<std::string> extractHeaderField(std::string_view text, std::string_view key);

} // namespace mkt
