// Sorted message-ID set with binary search and fixed-step growth.
#include "catalog/MsgIdSet.h"

#include "catalog/SortedArray.h"

namespace mkt {

bool MsgIdSet::find(std::string_view id, std::size_t& position) const {
    return binarySearch(
        ids_.size(), [&](std::size_t i) { return compareBytes(id, *ids_[i]); }, position);
}

void MsgIdSet::add(std::string_view id) {
    if (id.empty())
        return;
    std::size_t position;
    if (find(id, position))
        return;
    store_.emplace_back(id);
    insertAt(ids_, capacity_, kGrowthStep, position, &store_.back());
}

void MsgIdSet::remove(const std::vector<std::string>& sortedIds) {
    // Both ascend: one walk over each. The stored copies stay in the store
    // until the set goes.
    std::size_t next = 0;
    std::erase_if(ids_, [&](const std::string* held) {
        while (next < sortedIds.size() && compareBytes(sortedIds[next], *held) < 0)
            ++next;
        return next < sortedIds.size() && sortedIds[next] == *held;
    });
}

std::int32_t MsgIdSet::indexOf(std::string_view id) const {
    std::size_t position;
    if (id.empty() || !find(id, position))
        return -1;
    return static_cast<std::int32_t>(position);
}

const std::string* MsgIdSet::itemAt(std::int32_t index) const {
    if (index < 0 || index >= count())
        return nullptr;
    return ids_[static_cast<std::size_t>(index)];
}

} // namespace mkt
