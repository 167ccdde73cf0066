// Entry order, duplicate, redundancy and purge rules of a language catalog.
#include "catalog/LanguageCatalog.h"

#include "catalog/HeaderField.h"
#include "catalog/SortedArray.h"

#include <algorithm>

namespace mkt {

namespace {

// Order of a new (msgid, context) against a stored entry: negative when the
// new one sorts first, 0 for a duplicate. An empty context is no context, and
// the entry without context leads its msgid's group.
int compareToEntry(std::string_view msgid, std::string_view msgctxt, const CatalogEntry& entry) {
    int order = compareBytes(msgid, *entry.msgid);
    if (order != 0)
        return order;
    bool newHasContext = !msgctxt.empty();
    bool storedHasContext = entry.msgctxt.has_value();
    if (!newHasContext)
        return storedHasContext ? -1 : 0;
    if (!storedHasContext)
        return 1;
    return compareBytes(msgctxt, *entry.msgctxt);
}

bool sameId(const CatalogEntry& entry, std::string_view msgid) {
    return *entry.msgid == msgid;
}

} // namespace

LanguageCatalog::LanguageCatalog(std::string_view code) : code_(code), displayName_(code) {}

const CatalogEntry* LanguageCatalog::entryAt(std::int32_t index) const {
    if (index < 0 || index >= entryCount())
        return nullptr;
    return entries_[static_cast<std::size_t>(index)];
}

bool LanguageCatalog::find(std::string_view msgid, std::string_view msgctxt,
                           std::size_t& position) const {
    return binarySearch(
        entries_.size(),
        [&](std::size_t i) { return compareToEntry(msgid, msgctxt, *entries_[i]); }, position);
}

void LanguageCatalog::insertEntry(std::string_view msgstr, std::string_view msgid,
                                  std::string_view msgctxt) {
    if (msgid.empty()) {
        applyHeader(msgstr);
        return;
    }
    // Nothing would tell an empty translation from a missing one.
    if (msgstr.empty())
        return;
    std::size_t position;
    if (find(msgid, msgctxt, position))
        return;
    if (!msgctxt.empty()) {
        // Redundant with the msgid's entry without context, which a loader
        // falls back to. A search finds it without walking the group.
        std::size_t lead;
        if (find(msgid, {}, lead) && *entries_[lead]->msgstr == msgstr)
            return;
    }
    insertAt(entries_, capacity_, kGrowthStep, position, newEntry(msgstr, msgid, msgctxt));
    if (msgctxt.empty())
        purgeRepeats(position, msgid, msgstr);
}

CatalogEntry* LanguageCatalog::newEntry(std::string_view msgstr, std::string_view msgid,
                                        std::string_view msgctxt) {
    if (removed_.empty())
        return &store_.emplace_back(msgstr, msgid, msgctxt, &memory_);
    CatalogEntry* slot = removed_.back();
    removed_.pop_back();
    *slot = CatalogEntry(msgstr, msgid, msgctxt, &memory_);
    return slot;
}

void LanguageCatalog::purgeRepeats(std::size_t position, std::string_view msgid,
                                   std::string_view msgstr) {
    std::size_t write = position + 1;
    std::size_t read = position + 1;
    for (; read < entries_.size() && sameId(*entries_[read], msgid); ++read) {
        CatalogEntry* entry = entries_[read];
        if (*entry->msgstr != msgstr) {
            entries_[write++] = entry;
            continue;
        }
        // Release the entry's strings now; its slot serves the next entry.
        *entry = CatalogEntry({}, {}, {}, &memory_);
        removed_.push_back(entry);
    }
    if (write == read)
        return;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(write),
                   entries_.begin() + static_cast<std::ptrdiff_t>(read));
}

void LanguageCatalog::applyHeader(std::string_view header) {
    PoHeaderFields fields = readHeaderFields(header);
    if (fields.displayName)
        displayName_ = std::move(*fields.displayName);
    if (fields.charset)
        charsetName_ = std::move(*fields.charset);
}

} // namespace mkt
