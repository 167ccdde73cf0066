// Construction of catalog entries: empty values become absent fields.
#include "catalog/CatalogEntry.h"

namespace mkt {

namespace {
std::optional<std::string> presentUnlessEmpty(std::string_view value) {
    if (value.empty())
        return std::nullopt;
    return std::string(value);
}
} // namespace

CatalogEntry::CatalogEntry(std::string_view translation, std::string_view messageId,
                           std::string_view context)
    : msgstr(presentUnlessEmpty(translation)), msgid(presentUnlessEmpty(messageId)),
      msgctxt(presentUnlessEmpty(context)) {}

} // namespace mkt
