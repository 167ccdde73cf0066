// One stored translation: translation text, message ID and optional context.
#pragma once

#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>

namespace mkt {

// A plain record whose users read the fields directly. A field is absent
// exactly when the value given at creation was empty: an empty string is never
// stored, and an absent msgctxt means the entry has no context. The strings
// take their memory from memory, which the holder of the entry provides.
struct CatalogEntry {
    CatalogEntry(std::string_view translation, std::string_view messageId, std::string_view context,
                 std::pmr::memory_resource* memory = std::pmr::get_default_resource());

    std::optional<std::pmr::string> msgstr;
    std::optional<std::pmr::string> msgid;
    std::optional<std::pmr::string> msgctxt;
};

} // namespace mkt
