// Construction of catalog entries: empty values become absent fields.
#include "catalog/CatalogEntry.h"

namespace mkt {

namespace {
std::optional<std::pmr::string> presentUnlessEmpty(std::string_view value,
                                                   std::pmr::memory_resource* memory) {
    if (value.empty())
        return std::nullopt;
    return std::optional<std::pmr::string>(std::in_place, value, memory);
}
} // namespace

CatalogEntry::CatalogEntry(std::string_view translation, std::string_view messageId,
                           std::string_view context, std::pmr::memory_resource* memory)
    : msgstr(presentUnlessEmpty(translation, memory)), msgid(presentUnlessEmpty(messageId, memory)),
      msgctxt(presentUnlessEmpty(context, memory)) {}

} // namespace mkt
