// Entry order, duplicate, redundancy and purge rules of a language catalog.
#include "catalog/LanguageCatalog.h"

#include "catalog/HashText.h"
#include "catalog/HeaderField.h"
#include "catalog/SortedArray.h"
#include "loader/ArchiveFormat.h"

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

// The entry's part of its language's block in the archive.
std::size_t entrySize(const CatalogEntry& entry) {
    return format::kMessageIndexSize + format::stringRecordSize(entry.msgstr) +
           format::stringRecordSize(entry.msgctxt);
}

std::string_view contextOf(const CatalogEntry& entry) {
    return entry.msgctxt ? *entry.msgctxt : std::string_view();
}

// The index's hash of (msgid, context) from that of msgid: without context,
// the msgid's own, so that a context entry finds its lead with the same hash.
std::uint64_t hashKey(std::uint64_t idHash, std::string_view msgctxt) {
    if (msgctxt.empty())
        return idHash;
    return idHash ^ (hashText(msgctxt) + kHashMultiplier + (idHash << 6) + (idHash >> 2));
}

std::uint64_t hashKey(const CatalogEntry& entry) {
    return hashKey(hashText(*entry.msgid), contextOf(entry));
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

std::size_t LanguageCatalog::slotOf(std::string_view msgid, std::string_view msgctxt,
                                    std::uint64_t hash) const {
    std::size_t mask = index_.size() - 1;
    auto low = static_cast<std::uint32_t>(hash);
    for (std::size_t slot = low & mask;; slot = (slot + 1) & mask) {
        const Slot& s = index_[slot];
        if (s.item == kEmptySlot)
            return slot;
        if (s.hash != low)
            continue;
        const CatalogEntry& entry = *entries_[s.item].entry;
        if (*entry.msgid == msgid && contextOf(entry) == msgctxt)
            return slot;
    }
}

std::size_t LanguageCatalog::slotOf(const CatalogEntry& entry) const {
    return slotOf(*entry.msgid, contextOf(entry), hashKey(entry));
}

void LanguageCatalog::reserveSlots(std::size_t keys) {
    if (2 * keys <= index_.size())
        return;
    std::size_t size = index_.empty() ? 256 : index_.size();
    while (2 * keys > size)
        size *= 2;
    std::vector<Slot> old(size);
    old.swap(index_);
    std::size_t mask = size - 1;
    for (const Slot& s : old) {
        if (s.item == kEmptySlot)
            continue;
        std::size_t slot = s.hash & mask;
        while (index_[slot].item != kEmptySlot)
            slot = (slot + 1) & mask;
        index_[slot] = s;
    }
}

void LanguageCatalog::eraseSlot(std::size_t slot) {
    std::size_t mask = index_.size() - 1;
    std::size_t hole = slot;
    for (std::size_t next = (hole + 1) & mask; index_[next].item != kEmptySlot;
         next = (next + 1) & mask) {
        // The key at next may fill the hole when the hole lies between its
        // home slot and next.
        std::size_t home = index_[next].hash & mask;
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            index_[hole] = index_[next];
            hole = next;
        }
    }
    index_[hole] = Slot{};
}

// Out of line, as is insertTallied: inlined into the reader's commit, the
// tally path costs the sorted path's registers and instructions.
[[gnu::cold, gnu::noinline]] void LanguageCatalog::startTallying() {
    tallying_ = true;
    reserveSlots(entries_.size() + 1);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::uint64_t hash = hashKey(*entries_[i].entry);
        index_[slotOf(*entries_[i].entry)] =
            Slot{static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(hash)};
    }
    // A context entry is an orphan when its msgid has no entry without
    // context.
    for (const EntryRef& ref : entries_) {
        CatalogEntry* entry = ref.entry;
        if (entry->msgctxt &&
            index_[slotOf(*entry->msgid, {}, hashText(*entry->msgid))].item == kEmptySlot)
            orphans_[*entry->msgid].push_back(entry);
    }
}

[[gnu::cold, gnu::noinline]] void LanguageCatalog::insertTallied(std::string_view msgstr,
                                                                 std::string_view msgid,
                                                                 std::string_view msgctxt) {
    reserveSlots(entries_.size() + 1);
    std::uint64_t idHash = hashText(msgid);
    std::uint64_t hash = hashKey(idHash, msgctxt);
    std::size_t slot = slotOf(msgid, msgctxt, hash);
    if (index_[slot].item != kEmptySlot) {
        if (observer_)
            observer_->entryDuplicate(*entries_[index_[slot].item].entry);
        return;
    }
    bool hasLead = false;
    if (!msgctxt.empty()) {
        const Slot& lead = index_[slotOf(msgid, {}, idHash)];
        if (lead.item != kEmptySlot) {
            const CatalogEntry& leadEntry = *entries_[lead.item].entry;
            if (*leadEntry.msgstr == msgstr) {
                if (observer_)
                    observer_->entryRedundant(leadEntry);
                return;
            }
            hasLead = true;
        }
    }
    std::size_t position = entries_.size();
    CatalogEntry* entry = store(position, msgstr, msgid, msgctxt);
    index_[slot] = Slot{static_cast<std::uint32_t>(position), static_cast<std::uint32_t>(hash)};
    if (!msgctxt.empty()) {
        if (!hasLead)
            orphans_[*entry->msgid].push_back(entry);
        return;
    }
    if (orphans_.empty())
        return;
    auto group = orphans_.find(msgid);
    if (group == orphans_.end())
        return;
    for (CatalogEntry* orphan : group->second) {
        if (*orphan->msgstr != msgstr)
            continue;
        // The last entry takes the purged one's place.
        std::size_t purged = slotOf(*orphan);
        std::size_t at = index_[purged].item;
        eraseSlot(purged);
        if (at + 1 != entries_.size()) {
            entries_[at] = entries_.back();
            index_[slotOf(*entries_[at].entry)].item = static_cast<std::uint32_t>(at);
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
    index_ = {};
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
