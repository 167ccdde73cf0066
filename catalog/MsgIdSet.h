// The run's one sorted set of message IDs, shared by all languages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace mkt {

// Distinct, non-empty IDs in strictly ascending byte-wise order. The position
// of an ID is the number by which the archive refers to it; it is stable only
// while no add() takes place. The sorted array holds references to the IDs,
// which the set keeps in a store of stable addresses; the array grows by 100
// slots at a time, and an insertion moves references, never the strings. A
// hash index beside the array answers whether an ID is held, so an ID that
// another language already brought costs no search. A new ID's reference
// waits in an unsorted buffer until the set is next read, when the buffer is
// sorted and merged into the array: any input order costs linear time apart
// from the sorts. Reads from several threads at once are safe once a read
// has merged the buffer.
class MsgIdSet {
public:
    static constexpr std::int32_t kGrowthStep = 100;

    MsgIdSet() = default;
    MsgIdSet(const MsgIdSet&) = delete;
    MsgIdSet& operator=(const MsgIdSet&) = delete;

    // Stores a copy of id unless it is empty or already held. An absent ID is
    // passed as an empty view: both are ignored alike.
    void add(std::string_view id);

    // Takes back every ID added since the set held count of them, as though
    // they had never been added. For a reader that must undo what it added.
    void truncate(std::int32_t count);

    // Position of id, or -1 when id is empty or not held.
    std::int32_t indexOf(std::string_view id) const;

    std::int32_t count() const { return static_cast<std::int32_t>(count_); }
    std::int32_t capacity() const { return capacity_; }

    // The ID at index, owned by the set; null when index is out of range.
    const std::string* itemAt(std::int32_t index) const {
        if (index < 0 || index >= count())
            return nullptr;
        auto at = static_cast<std::size_t>(index);
        if (tallying_)
            return &store_[at];
        settle();
        return ids_[at].id;
    }

    // Bytes of the archive's message block for the IDs held: a 2-byte count
    // and a string record (length + 3 bytes) per ID.
    std::size_t messageBlockSize() const { return blockSize_; }

    // A run whose message block can never fit refuses to write whatever its
    // entries hold. From the add() that takes messageBlockSize() past limit
    // on, the set stops keeping order: new IDs are only tallied, so that
    // count(), messageBlockSize() and the IDs themselves stay exact, while
    // positions, itemAt() and indexOf() follow the order in which the IDs
    // came, not the sorted one.
    void stopSortingBeyond(std::size_t limit) { sortLimit_ = limit; }
    std::size_t sortLimit() const { return sortLimit_; }
    bool sorted() const { return !tallying_; }

private:
    // Binary search: true and the position when found, else false and the
    // insertion point.
    bool find(std::string_view id, std::size_t& position) const;

    // Merges the buffered references into the sorted array.
    void settle() const {
        if (!pending_.empty())
            mergePending();
    }
    void mergePending() const;

    // The hash-index slot of id: the one holding it, or the empty one where
    // it would go.
    std::size_t slotOf(std::string_view id, std::uint64_t hash) const;
    void growIndex();

    static constexpr std::uint32_t kEmptySlot = std::numeric_limits<std::uint32_t>::max();
    struct Slot {
        std::uint32_t item = kEmptySlot; // position in store_
        std::uint32_t check = 0;         // high bits of the ID's hash
    };

    std::deque<std::string> store_; // owns every ID, in the order added
    std::size_t count_ = 0;         // store_.size(), which a deque computes
    // A reference in the sorted array, with the key prefix of its ID.
    struct IdRef {
        std::uint64_t key;
        const std::string* id;
    };
    mutable std::vector<IdRef> ids_;
    mutable std::vector<IdRef> pending_; // added since the last settle(), unsorted
    std::int32_t capacity_ = 0;
    std::vector<Slot> index_; // open addressing, a power of two in size
    std::size_t blockSize_ = 2;
    std::size_t sortLimit_ = std::numeric_limits<std::size_t>::max();
    bool tallying_ = false;
};

} // namespace mkt
