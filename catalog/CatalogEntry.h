// One stored translation: translation text, message ID and optional context.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mkt {

// A plain record whose users read the fields directly. A field is absent
// exactly when the value given at creation was empty: an empty string is never
// stored, and an absent msgctxt means the entry has no context.
struct CatalogEntry {
    CatalogEntry(std::string_view translation, std::string_view messageId,
                 std::string_view context);

    std::optional<std::string> msgstr;
    std::optional<std::string> msgid;
    std::optional<std::string> msgctxt;
};

} // namespace mkt
