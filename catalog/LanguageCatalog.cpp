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
    int order = msgid.compare(*entry.msgid);
    if (order != 0)
        return order;
    bool newHasContext = !msgctxt.empty();
    bool storedHasContext = entry.msgctxt.has_value();
    if (!newHasContext)
        return storedHasContext ? -1 : 0;
    if (!storedHasContext)
        return 1;
    return msgctxt.compare(*entry.msgctxt);
}

bool sameId(const CatalogEntry& entry, std::string_view msgid) {
    return *entry.msgid == msgid;
}

} // namespace

LanguageCatalog::LanguageCatalog(std::string_view code) : code_(code), displayName_(code) {}

const CatalogEntry* LanguageCatalog::entryAt(std::int32_t index) const {
    if (index < 0 || index >= entryCount())
        return nullptr;
    return entries_[static_cast<std::size_t>(index)].get();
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
    insertAt(entries_, capacity_, kGrowthStep, position,
             std::make_unique<CatalogEntry>(msgstr, msgid, msgctxt));
    if (msgctxt.empty())
        purgeRepeats(position, msgid, msgstr);
}

void LanguageCatalog::purgeRepeats(std::size_t position, std::string_view msgid,
                                   std::string_view msgstr) {
    std::size_t write = position + 1;
    std::size_t read = position + 1;
    for (; read < entries_.size() && sameId(*entries_[read], msgid); ++read) {
        if (*entries_[read]->msgstr == msgstr)
            entries_[read].reset();
        else
            entries_[write++] = std::move(entries_[read]);
    }
    if (write == read)
        return;
    std::move(entries_.begin() + static_cast<std::ptrdiff_t>(read), entries_.end(),
              entries_.begin() + static_cast<std::ptrdiff_t>(write));
    entries_.resize(entries_.size() - (read - write));
}

void LanguageCatalog::applyHeader(std::string_view header) {
    if (auto language = extractHeaderField(header, "Language:"))
        displayName_ = std::move(*language);
    if (auto charset = extractHeaderField(header, "charset="))
        charsetName_ = std::move(*charset);
}

} // namespace mkt
