// Entry order, duplicate, redundancy and purge rules of a language catalog.
#include "catalog/LanguageCatalog.h"

#include "catalog/HeaderField.h"
#include "catalog/SortedArray.h"
#include "loader/ArchiveFormat.h"

#include <algorithm>
#include <functional>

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

// The entry's part of its language's block in the archive.
std::size_t entrySize(const CatalogEntry& entry) {
    return format::kMessageIndexSize + format::stringRecordSize(entry.msgstr) +
           format::stringRecordSize(entry.msgctxt);
}

std::string_view contextOf(const CatalogEntry& entry) {
    return entry.msgctxt ? *entry.msgctxt : std::string_view();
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

std::size_t LanguageCatalog::blockSize() const {
    return format::kEntryCountSize + format::stringRecordSize(charsetName_) + entriesSize_;
}

std::size_t LanguageCatalog::EntryKeyHash::operator()(const EntryKey& key) const {
    std::size_t hash = std::hash<std::string_view>()(key.msgid);
    return hash ^ (std::hash<std::string_view>()(key.msgctxt) + 0x9E3779B97F4A7C15ull +
                   (hash << 6) + (hash >> 2));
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
    if (tallying_) {
        insertTallied(msgstr, msgid, msgctxt);
        return;
    }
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
    store(position, msgstr, msgid, msgctxt);
    if (msgctxt.empty())
        purgeRepeats(position, msgid, msgstr);
    if (blockSize() > sortLimit_)
        startTallying();
}

CatalogEntry* LanguageCatalog::store(std::size_t position, std::string_view msgstr,
                                     std::string_view msgid, std::string_view msgctxt) {
    CatalogEntry* entry = newEntry(msgstr, msgid, msgctxt);
    if (!tallying_) {
        insertAt(entries_, capacity_, kGrowthStep, position, EntryRef{keyPrefix(msgid), entry});
    } else {
        // Appended, and the array grows as vectors do: the fixed steps of the
        // sorted array would copy it over and over.
        entries_.push_back(EntryRef{keyPrefix(msgid), entry});
        if (entries_.size() > static_cast<std::size_t>(capacity_))
            capacity_ += kGrowthStep;
    }
    entriesSize_ += entrySize(*entry);
    if (observer_)
        observer_->entryStored(*entry);
    return entry;
}

void LanguageCatalog::release(CatalogEntry* entry) {
    if (observer_)
        observer_->entryPurged(*entry);
    entriesSize_ -= entrySize(*entry);
    // Release the entry's strings now; its slot serves the next entry.
    *entry = CatalogEntry({}, {}, {}, &memory_);
    removed_.push_back(entry);
}

[[gnu::cold]] void LanguageCatalog::startTallying() {
    tallying_ = true;
    positions_.reserve(2 * entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const CatalogEntry& entry = *entries_[i].entry;
        positions_.emplace(EntryKey{*entry.msgid, contextOf(entry)}, i);
    }
    // Entries ascend by msgid with the entry without context first, so a
    // context entry is an orphan when its group has no such entry.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        CatalogEntry* entry = entries_[i].entry;
        if (entry->msgctxt && !positions_.contains(EntryKey{*entry->msgid, {}}))
            orphans_[*entry->msgid].push_back(entry);
    }
}

[[gnu::cold]] void LanguageCatalog::insertTallied(std::string_view msgstr, std::string_view msgid,
                                                  std::string_view msgctxt) {
    if (auto found = positions_.find(EntryKey{msgid, msgctxt}); found != positions_.end()) {
        if (observer_)
            observer_->entryDuplicate(*entries_[found->second].entry);
        return;
    }
    if (!msgctxt.empty()) {
        auto lead = positions_.find(EntryKey{msgid, {}});
        if (lead != positions_.end() && *entries_[lead->second].entry->msgstr == msgstr) {
            if (observer_)
                observer_->entryRedundant(*entries_[lead->second].entry);
            return;
        }
    }
    std::size_t position = entries_.size();
    CatalogEntry* entry = store(position, msgstr, msgid, msgctxt);
    positions_.emplace(EntryKey{*entry->msgid, contextOf(*entry)}, position);
    if (!msgctxt.empty()) {
        if (!positions_.contains(EntryKey{msgid, {}}))
            orphans_[*entry->msgid].push_back(entry);
        return;
    }
    auto group = orphans_.find(msgid);
    if (group == orphans_.end())
        return;
    for (CatalogEntry* orphan : group->second) {
        if (*orphan->msgstr != msgstr)
            continue;
        // The last entry takes the purged one's place.
        auto purged = positions_.find(EntryKey{*orphan->msgid, contextOf(*orphan)});
        std::size_t at = purged->second;
        positions_.erase(purged);
        if (at + 1 != entries_.size()) {
            entries_[at] = entries_.back();
            const CatalogEntry& moved = *entries_[at].entry;
            positions_[EntryKey{*moved.msgid, contextOf(moved)}] = at;
        }
        entries_.pop_back();
        release(orphan);
    }
    orphans_.erase(group);
}

void LanguageCatalog::endInput() {
    if (!tallying_ || blockSize() > sortLimit_)
        return;
    std::sort(entries_.begin(), entries_.end(), [](const EntryRef& a, const EntryRef& b) {
        if (a.key != b.key)
            return a.key < b.key;
        return compareToEntry(*a.entry->msgid, contextOf(*a.entry), *b.entry) < 0;
    });
    positions_.clear();
    orphans_.clear();
    tallying_ = false;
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
        release(entry);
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
