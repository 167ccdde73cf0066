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

// Entry order of two references.
bool refBefore(const auto& a, const auto& b) {
    if (a.key != b.key)
        return a.key < b.key;
    return compareToEntry(*a.entry->msgid, contextOf(*a.entry), *b.entry) < 0;
}

} // namespace

LanguageCatalog::LanguageCatalog(std::string_view code) : code_(code), displayName_(code) {}

const CatalogEntry* LanguageCatalog::entryAt(std::int32_t index) const {
    if (index < 0 || index >= entryCount())
        return nullptr;
    settle();
    return entries_[static_cast<std::size_t>(index)].entry;
}

void LanguageCatalog::settle() const {
    if (tallying_ || (pending_.empty() && purgedRefs_ == 0))
        return;
    if (purgedRefs_ != 0) {
        auto purged = [this](const EntryRef& ref) {
            if (ref.entry->msgid)
                return false;
            removed_.push_back(ref.entry);
            return true;
        };
        std::erase_if(entries_, purged);
        std::erase_if(pending_, purged);
        purgedRefs_ = 0;
    }
    // Entries that came in order (a sorted catalog, a split's part) need no
    // sort; the test stops at the first pair out of order.
    if (!std::is_sorted(pending_.begin(), pending_.end(), refBefore<EntryRef, EntryRef>))
        std::sort(pending_.begin(), pending_.end(), refBefore<EntryRef, EntryRef>);
    // The array's own room grows as the model's does, by whole steps.
    if (entries_.capacity() < static_cast<std::size_t>(capacity_))
        entries_.reserve(static_cast<std::size_t>(capacity_));
    auto sorted = static_cast<std::ptrdiff_t>(entries_.size());
    entries_.insert(entries_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    std::inplace_merge(entries_.begin(), entries_.begin() + sorted, entries_.end(),
                       refBefore<EntryRef, EntryRef>);
}

std::size_t LanguageCatalog::emptyBlockSize() const {
    return format::kEntryCountSize + format::stringRecordSize(charsetName_);
}

std::size_t LanguageCatalog::blockSize() const {
    return emptyBlockSize() + entriesSize_;
}

std::size_t LanguageCatalog::entryBlockSize(const CatalogEntry& entry) {
    return format::kMessageIndexSize + format::stringRecordSize(entry.msgstr) +
           format::stringRecordSize(entry.msgctxt);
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
    reserveSlots((tallying_ ? entries_.size() : arrivals_.size()) + 1);
    std::uint64_t idHash = hashText(msgid);
    std::uint64_t hash = hashKey(idHash, msgctxt);
    std::size_t slot = slotOf(msgid, msgctxt, hash);
    if (index_[slot].item != kEmptySlot) {
        if (observer_)
            observer_->entryDuplicate(indexed(index_[slot].item));
        return;
    }
    bool hasLead = false;
    if (!msgctxt.empty()) {
        // Redundant with the msgid's entry without context, which a loader
        // falls back to.
        const Slot& lead = index_[slotOf(msgid, {}, idHash)];
        if (lead.item != kEmptySlot) {
            const CatalogEntry& leadEntry = indexed(lead.item);
            if (*leadEntry.msgstr == msgstr) {
                if (observer_)
                    observer_->entryRedundant(leadEntry);
                return;
            }
            hasLead = true;
        }
    }
    CatalogEntry* entry = store(slot, hash, msgstr, msgid, msgctxt);
    if (!msgctxt.empty()) {
        if (!hasLead)
            orphans_[HashedId{*entry->msgid, idHash}].push_back(entry);
    } else {
        purgeRepeats(msgid, idHash, msgstr);
    }
    if (!tallying_ && blockSize() > sortLimit_)
        startTallying();
}

CatalogEntry* LanguageCatalog::store(std::size_t slot, std::uint64_t hash, std::string_view msgstr,
                                     std::string_view msgid, std::string_view msgctxt) {
    CatalogEntry* entry = newEntry(msgstr, msgid, msgctxt);
    EntryRef ref{keyPrefix(msgid), entry};
    if (!tallying_) {
        index_[slot] =
            Slot{static_cast<std::uint32_t>(arrivals_.size()), static_cast<std::uint32_t>(hash)};
        arrivals_.push_back(entry);
        pending_.push_back(ref);
    } else {
        index_[slot] =
            Slot{static_cast<std::uint32_t>(entries_.size()), static_cast<std::uint32_t>(hash)};
        entries_.push_back(ref);
    }
    ++count_;
    if (count_ > static_cast<std::size_t>(capacity_))
        capacity_ += kGrowthStep;
    entriesSize_ += entryBlockSize(*entry);
    if (observer_)
        observer_->entryStored(*entry);
    return entry;
}

void LanguageCatalog::release(CatalogEntry* entry) {
    if (observer_)
        observer_->entryPurged(*entry);
    entriesSize_ -= entryBlockSize(*entry);
    --count_;
    // Release the entry's strings now. While tallying its slot serves the
    // next entry; while sorting its reference, marked by the absent msgid,
    // waits for the next settle().
    *entry = CatalogEntry({}, {}, {}, &memory_);
    if (tallying_)
        removed_.push_back(entry);
    else
        ++purgedRefs_;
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
        const CatalogEntry& entry = indexed(s.item);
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

void LanguageCatalog::rebuildIndex() {
    index_.assign(index_.size(), Slot{});
    reserveSlots(entries_.size() + 1);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const CatalogEntry& entry = *entries_[i].entry;
        std::uint64_t hash = hashKey(entry);
        index_[slotOf(entry)] =
            Slot{static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(hash)};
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

// Out of line: inlined into the reader's commit, the tally switch costs the
// common path's registers and instructions.
[[gnu::cold, gnu::noinline]] void LanguageCatalog::startTallying() {
    settle();
    tallying_ = true;
    // Numbered by position from now on.
    arrivals_ = {};
    rebuildIndex();
    // Orphans stored so far are heard of in entry order when purged, later
    // ones in the order they come.
    for (auto& [msgid, group] : orphans_)
        std::sort(group.begin(), group.end(), [](const CatalogEntry* a, const CatalogEntry* b) {
            return compareBytes(*a->msgctxt, *b->msgctxt) < 0;
        });
}

void LanguageCatalog::purgeRepeats(std::string_view msgid, std::uint64_t idHash,
                                   std::string_view msgstr) {
    if (orphans_.empty())
        return;
    auto group = orphans_.find(HashedId{msgid, idHash});
    if (group == orphans_.end())
        return;
    std::vector<CatalogEntry*>& orphans = group->second;
    if (!tallying_)
        std::sort(orphans.begin(), orphans.end(), [](const CatalogEntry* a, const CatalogEntry* b) {
            return compareBytes(*a->msgctxt, *b->msgctxt) < 0;
        });
    for (CatalogEntry* orphan : orphans) {
        if (*orphan->msgstr != msgstr)
            continue;
        std::size_t purged = slotOf(*orphan);
        std::size_t at = index_[purged].item;
        eraseSlot(purged);
        if (tallying_) {
            // The last entry takes the purged one's place.
            if (at + 1 != entries_.size()) {
                entries_[at] = entries_.back();
                index_[slotOf(*entries_[at].entry)].item = static_cast<std::uint32_t>(at);
            }
            entries_.pop_back();
        }
        release(orphan);
    }
    orphans_.erase(group);
}

void LanguageCatalog::endInput() {
    if (!tallying_) {
        settle();
        return;
    }
    if (blockSize() > sortLimit_)
        return;
    std::sort(entries_.begin(), entries_.end(), refBefore<EntryRef, EntryRef>);
    tallying_ = false;
    arrivals_.clear();
    for (const EntryRef& ref : entries_)
        arrivals_.push_back(ref.entry);
    rebuildIndex();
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

std::unique_ptr<LanguageCatalog> LanguageCatalog::namesOf(const LanguageCatalog& other) {
    auto catalog = std::make_unique<LanguageCatalog>(other.code_);
    catalog->displayName_ = other.displayName_;
    catalog->charsetName_ = other.charsetName_;
    return catalog;
}

void LanguageCatalog::applyHeader(std::string_view header) {
    PoHeaderFields fields = readHeaderFields(header);
    if (fields.displayName)
        displayName_ = std::move(*fields.displayName);
    if (fields.charset)
        charsetName_ = std::move(*fields.charset);
}

} // namespace mkt
