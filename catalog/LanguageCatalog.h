// The translations of one language, kept in entry order.
#pragma once

#include "catalog/CatalogEntry.h"
#include "catalog/CatalogObserver.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mkt {

// Entries ascend by msgid; within one msgid the entry without context comes
// first, then the entries with a context by ascending context. No two entries
// share msgid and context, no msgid is empty, and no context entry repeats the
// translation of its msgid's entry without context. The sorted entry array
// holds references to entries that the catalog keeps in a store of stable
// addresses; it grows by 100 slots at a time and never shrinks, and inserting
// and removing move references, never the entries.
//
// A hash index over (msgid, context) decides duplicates, redundant entries
// and purges in input order, so an insertion costs no search of the array: a
// new reference waits in an unsorted buffer, and a purged one is marked, until
// the catalog is next read, when the buffer is sorted and merged into the
// array. Any input order so costs time linear in the entries, apart from the
// sorts. A read may so change the catalog's private state: reads from several
// threads at once are safe only after endInput().
class LanguageCatalog {
public:
    static constexpr std::int32_t kGrowthStep = 100;

    // The display name starts as a copy of code, the charset name empty.
    explicit LanguageCatalog(std::string_view code);
    LanguageCatalog(const LanguageCatalog&) = delete;
    LanguageCatalog& operator=(const LanguageCatalog&) = delete;

    // Stores a translation unless it is a duplicate of a stored (msgid,
    // context) or redundant with the msgid's entry without context; an entry
    // without context purges the context entries that repeat its translation.
    // An empty msgid is the PO header: its "Language:" and "charset=" fields
    // replace the display name and charset name, and nothing is stored. An
    // empty msgctxt means no context; an empty msgstr stores nothing.
    void insertEntry(std::string_view msgstr, std::string_view msgid, std::string_view msgctxt);

    // A catalog without entries that bears other's code, display name and
    // charset name, as though it had read the same headers.
    static std::unique_ptr<LanguageCatalog> namesOf(const LanguageCatalog& other);

    const std::string& code() const { return code_; }
    const std::string& displayName() const { return displayName_; }
    const std::string& charsetName() const { return charsetName_; }

    std::int32_t entryCount() const { return static_cast<std::int32_t>(count_); }
    std::int32_t capacity() const { return capacity_; }

    // The entry at index, owned by the catalog; null when out of range.
    const CatalogEntry* entryAt(std::int32_t index) const;

    // Tells observer what each later insertEntry decides; null for nobody.
    void setObserver(CatalogObserver* observer) { observer_ = observer; }

    // Bytes of the archive's block for this language: the entry count, the
    // charset's string record, and per entry a message index and the string
    // records of its translation and context.
    std::size_t blockSize() const;
    // The block's bytes without entries, and those of one entry in it.
    std::size_t emptyBlockSize() const;
    static std::size_t entryBlockSize(const CatalogEntry& entry);

    // A catalog whose block can never fit is refused whatever its order.
    // From the insertEntry that takes blockSize() past limit on, the catalog
    // stops keeping order: duplicates, redundant entries and purges are
    // decided as before, through hash indexes, so that entryCount(),
    // blockSize() and the entries themselves stay exact, while entryAt()
    // follows no order and an observer hears of purges in the order the
    // purged entries came. Purges can bring the block back within limit:
    // endInput() then puts the entries in order again.
    void stopSortingBeyond(std::size_t limit) { sortLimit_ = limit; }
    bool sorted() const { return !tallying_; }

    // Stops keeping order from the next insertEntry on, as passing the limit
    // does, whatever the block's size: for a run that is refused anyway but
    // reports on every entry. endInput() sorts a block that fits.
    void stopSorting() {
        if (!tallying_)
            startTallying();
    }

    // Called once every entry is inserted: a catalog that stopped keeping
    // order but whose block fits again is sorted, exactly as though it had
    // never stopped.
    void endInput();

private:
    void applyHeader(std::string_view header);

    // Merges the buffered references into the sorted array and drops the
    // purged ones; nothing to do while tallying.
    void settle() const;

    // Purges the context entries of msgid whose translation equals msgstr,
    // once its entry without context is stored: in context order while
    // sorting, in the order they came while tallying.
    void purgeRepeats(std::string_view msgid, std::uint64_t idHash, std::string_view msgstr);

    std::string code_;
    std::string charsetName_;
    std::string displayName_;
    // Creates an entry in the store, in the slot of a removed one if any.
    CatalogEntry* newEntry(std::string_view msgstr, std::string_view msgid,
                           std::string_view msgctxt);

    // The entries' strings are carved from blocks that the catalog releases
    // with itself; a removed entry's strings leave their bytes there.
    std::pmr::monotonic_buffer_resource memory_;
    std::pmr::deque<CatalogEntry> store_{&memory_}; // owns every entry
    // Store slots of removed entries, released; a slot purged while sorting
    // joins them when its reference leaves the array.
    mutable std::vector<CatalogEntry*> removed_;
    // A reference in the sorted array, with the key prefix of its msgid.
    struct EntryRef {
        std::uint64_t key;
        CatalogEntry* entry;
    };
    // In entry order, unless tallying; while sorting, references to purged
    // entries (an absent msgid) stay until the next settle().
    mutable std::vector<EntryRef> entries_;
    mutable std::vector<EntryRef> pending_; // stored since the last settle(), unsorted
    mutable std::size_t purgedRefs_ = 0;    // purged references not yet dropped
    std::vector<CatalogEntry*> arrivals_;   // while sorting: entries by number, for the index
    std::size_t count_ = 0;                 // entries stored and not purged
    std::int32_t capacity_ = 0;
    CatalogObserver* observer_ = nullptr;
    std::size_t entriesSize_ = 0; // the entries' part of blockSize()
    std::size_t sortLimit_ = std::numeric_limits<std::size_t>::max();
    bool tallying_ = false;

    // Each stored (msgid, context), by open addressing with linear probing,
    // at most half full and a power of two in size; and the context entries
    // of each msgid that has no entry without context yet, which such an
    // entry may purge when it comes.
    static constexpr std::uint32_t kEmptySlot = std::numeric_limits<std::uint32_t>::max();
    struct Slot {
        // While sorting, the entry's number in arrivals_; while tallying, its
        // position in entries_.
        std::uint32_t item = kEmptySlot;
        std::uint32_t hash = 0; // low bits of the key's hash
    };
    std::vector<Slot> index_;
    // A msgid with the hash the index already computed for it.
    struct HashedId {
        std::string_view id;
        std::uint64_t hash;
        bool operator==(const HashedId& other) const { return id == other.id; }
    };
    struct HashedIdHash {
        std::size_t operator()(const HashedId& key) const { return key.hash; }
    };
    std::unordered_map<HashedId, std::vector<CatalogEntry*>, HashedIdHash> orphans_;

    // The index slot of (msgid, msgctxt): the one holding it, or the empty
    // one where it would go.
    std::size_t slotOf(std::string_view msgid, std::string_view msgctxt, std::uint64_t hash) const;
    std::size_t slotOf(const CatalogEntry& entry) const;
    const CatalogEntry& indexed(std::uint32_t item) const {
        return tallying_ ? *entries_[item].entry : *arrivals_[item];
    }
    // Makes room for keys keys in all, at most half of the slots.
    void reserveSlots(std::size_t keys);
    // Indexes every entry of entries_ afresh, as the mode in force numbers it.
    void rebuildIndex();
    // Empties slot, moving back the keys that probed past it.
    void eraseSlot(std::size_t slot);

    void startTallying();
    // Creates and stores an entry; its slot in the index is given.
    CatalogEntry* store(std::size_t slot, std::uint64_t hash, std::string_view msgstr,
                        std::string_view msgid, std::string_view msgctxt);
    void release(CatalogEntry* entry);
};

// The driver's catalog list, in argument order.
using CatalogList = std::vector<std::unique_ptr<LanguageCatalog>>;

} // namespace mkt
