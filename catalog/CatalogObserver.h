// What LanguageCatalog::insertEntry decides, for tools that explain it.
#pragma once

#include "catalog/CatalogEntry.h"

#include <string_view>

namespace mkt {

// Told by a catalog that has one attached what became of each insertion. The
// entries passed are the catalog's own, valid during the call only. Like the
// readers' observers, the one exception to plain classes without virtuals
// (see PoReadObserver).
class CatalogObserver {
public:
    virtual ~CatalogObserver() = default;

    // An entry with an empty msgid: the header fields were read from text.
    virtual void headerApplied(std::string_view /*text*/) {}
    // The new entry was stored.
    virtual void entryStored(const CatalogEntry& /*entry*/) {}
    // Dropped: kept has the same msgid and context and stays as it is.
    virtual void entryDuplicate(const CatalogEntry& /*kept*/) {}
    // Dropped: its translation equals that of lead, its msgid's entry
    // without context.
    virtual void entryRedundant(const CatalogEntry& /*lead*/) {}
    // The entry without context just stored removes removed, a context entry
    // of the same msgid and translation; called before it is released.
    virtual void entryPurged(const CatalogEntry& /*removed*/) {}
};

} // namespace mkt
