// Sorted message-ID set with binary search and fixed-step growth.
#include "catalog/MsgIdSet.h"

#include "catalog/HashText.h"
#include "catalog/SortedArray.h"

#include <algorithm>
#include <cstring>

namespace mkt {

bool MsgIdSet::find(std::string_view id, std::size_t& position) const {
    std::uint64_t key = keyPrefix(id);
    return binarySearch(
        ids_.size(),
        [&](std::size_t i) {
            const IdRef& ref = ids_[i];
            return ref.key != key ? compareKeys(key, ref.key) : compareBytes(id, *ref.id);
        },
        position);
}

std::size_t MsgIdSet::slotOf(std::string_view id, std::uint64_t hash) const {
    std::size_t mask = index_.size() - 1;
    auto check = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
        const Slot& s = index_[slot];
        if (s.item == kEmptySlot || (s.check == check && store_[s.item] == id))
            return slot;
    }
}

void MsgIdSet::growIndex() {
    std::vector<Slot> old;
    old.swap(index_);
    index_.resize(old.empty() ? 1024 : 2 * old.size());
    for (const Slot& s : old) {
        if (s.item == kEmptySlot)
            continue;
        std::size_t mask = index_.size() - 1;
        std::size_t slot = static_cast<std::size_t>(hashText(store_[s.item])) & mask;
        while (index_[slot].item != kEmptySlot)
            slot = (slot + 1) & mask;
        index_[slot] = s;
    }
}

void MsgIdSet::add(std::string_view id) {
    if (id.empty())
        return;
    // At most half full, so that a probe ends soon.
    if (2 * (count_ + 1) > index_.size())
        growIndex();
    std::uint64_t hash = hashText(id);
    std::size_t slot = slotOf(id, hash);
    if (index_[slot].item != kEmptySlot)
        return;
    index_[slot] = Slot{static_cast<std::uint32_t>(count_), static_cast<std::uint32_t>(hash >> 32)};
    store_.emplace_back(id);
    ++count_;
    blockSize_ += id.size() + 3;
    if (tallying_)
        return;
    pending_.push_back(IdRef{keyPrefix(id), &store_.back()});
    if (count_ > static_cast<std::size_t>(capacity_))
        capacity_ += kGrowthStep;
    if (blockSize_ > sortLimit_) {
        tallying_ = true;
        // Positions follow the store from now on.
        ids_ = {};
        pending_ = {};
    }
}

namespace {

bool idBefore(const auto& a, const auto& b) {
    if (a.key != b.key)
        return a.key < b.key;
    return compareBytes(*a.id, *b.id) < 0;
}

} // namespace

void MsgIdSet::mergePending() const {
    // IDs that came in order need no sort.
    if (!std::is_sorted(pending_.begin(), pending_.end(), idBefore<IdRef, IdRef>))
        std::sort(pending_.begin(), pending_.end(), idBefore<IdRef, IdRef>);
    if (ids_.capacity() < static_cast<std::size_t>(capacity_))
        ids_.reserve(static_cast<std::size_t>(capacity_));
    auto sorted = static_cast<std::ptrdiff_t>(ids_.size());
    ids_.insert(ids_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    std::inplace_merge(ids_.begin(), ids_.begin() + sorted, ids_.end(), idBefore<IdRef, IdRef>);
}

void MsgIdSet::truncate(std::int32_t count) {
    if (count < 0 || count >= this->count())
        return;
    // Only a failed read takes this path, so the set is simply built again
    // from the IDs that stay, in the order they came: it is then what it would
    // be had the others never been added, its tally mode included.
    std::deque<std::string> old;
    old.swap(store_);
    old.resize(static_cast<std::size_t>(count));
    count_ = 0;
    ids_.clear();
    pending_.clear();
    index_.clear();
    blockSize_ = 2;
    tallying_ = false;
    for (std::string& id : old)
        add(id);
}

std::int32_t MsgIdSet::indexOf(std::string_view id) const {
    if (id.empty())
        return -1;
    if (tallying_) {
        if (index_.empty())
            return -1;
        const Slot& s = index_[slotOf(id, hashText(id))];
        return s.item == kEmptySlot ? -1 : static_cast<std::int32_t>(s.item);
    }
    settle();
    std::size_t position;
    if (!find(id, position))
        return -1;
    return static_cast<std::int32_t>(position);
}

} // namespace mkt
