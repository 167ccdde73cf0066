// Reading the fields of a PO header text.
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

// What a catalog takes from its PO header: the display name from
// "Language:", the charset name from "charset="; nothing for a field that is
// missing or empty, which leaves the catalog's own value.
struct PoHeaderFields {
    std::optional<std::string> displayName;
    std::optional<std::string> charset;
};
PoHeaderFields readHeaderFields(std::string_view header);

} // namespace mkt
