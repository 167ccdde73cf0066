// Sorted message-ID set with binary search and fixed-step growth.
#include "catalog/MsgIdSet.h"

#include "catalog/GrowableArray.h"

namespace mkt {

bool MsgIdSet::find(std::string_view id, std::size_t& position) const {
    std::size_t low = 0;
    std::size_t high = ids_.size();
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        int order = id.compare(*ids_[middle]);
        if (order == 0) {
            position = middle;
            return true;
        }
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    position = low;
    return false;
}

void MsgIdSet::add(std::string_view id) {
    if (id.empty())
        return;
    std::size_t position;
    if (find(id, position))
        return;
    insertAt(ids_, capacity_, kGrowthStep, position, std::make_unique<const std::string>(id));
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
    return ids_[static_cast<std::size_t>(index)].get();
}

} // namespace mkt
