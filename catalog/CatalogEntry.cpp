// Construction of catalog entries: empty values become absent fields.
#include "catalog/CatalogEntry.h"

#include <cstring>

namespace mkt {

CatalogEntry::CatalogEntry(std::string_view translation, std::string_view messageId,
                           std::string_view context, std::pmr::memory_resource* memory) {
    // One block for the three copies, carved in field order.
    std::size_t total = translation.size() + messageId.size() + context.size();
    if (total == 0)
        return;
    char* at = static_cast<char*>(memory->allocate(total, 1));
    auto copy = [&](std::string_view value) {
        if (value.empty())
            return OptionalText();
        std::memcpy(at, value.data(), value.size());
        OptionalText text(std::string_view(at, value.size()));
        at += value.size();
        return text;
    };
    msgstr = copy(translation);
    msgid = copy(messageId);
    msgctxt = copy(context);
}

} // namespace mkt
