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
    return entries_[static_cast<std::size_t>(index)].entry;
}

bool LanguageCatalog::find(std::string_view msgid, std::string_view msgctxt,
                           std::size_t& position) const {
    std::uint64_t key = keyPrefix(msgid);
    return binarySearch(
        entries_.size(),
        [&](std::size_t i) {
            const EntryRef& ref = entries_[i];
            if (ref.key != key)
                return compareKeys(key, ref.key);
            return compareToEntry(msgid, msgctxt, *ref.entry);
        },
        position);
}

void LanguageCatalog::insertEntry(std::string_view msgstr, std::string_view msgid,
                                  std::string_view msgctxt) {
    if (msgid.empty()) {
        applyHeader(msgstr);
        if (observer_)
            observer_->headerApplied(msgstr);
        return;
    }
    // Nothing would tell an empty translation from a missing one.
    if (msgstr.empty())
        return;
    std::size_t position;
    if (find(msgid, msgctxt, position)) {
        if (observer_)
            observer_->entryDuplicate(*entries_[position].entry);
        return;
    }
    if (!msgctxt.empty()) {
        // Redundant with the msgid's entry without context, which a loader
        // falls back to. A search finds it without walking the group.
        std::size_t lead;
        if (find(msgid, {}, lead) && *entries_[lead].entry->msgstr == msgstr) {
            if (observer_)
                observer_->entryRedundant(*entries_[lead].entry);
            return;
        }
    }
    insertAt(entries_, capacity_, kGrowthStep, position,
             EntryRef{keyPrefix(msgid), newEntry(msgstr, msgid, msgctxt)});
    if (observer_)
        observer_->entryStored(*entries_[position].entry);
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
    for (; read < entries_.size() && sameId(*entries_[read].entry, msgid); ++read) {
        CatalogEntry* entry = entries_[read].entry;
        if (*entry->msgstr != msgstr) {
            entries_[write++] = entries_[read];
            continue;
        }
        if (observer_)
            observer_->entryPurged(*entry);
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
