// The run's one sorted set of message IDs, shared by all languages.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace mkt {

// Distinct, non-empty IDs in strictly ascending byte-wise order. The position
// of an ID is the number by which the archive refers to it; it is stable only
// while no add() takes place. The sorted array holds references to the IDs,
// which the set keeps in a store of stable addresses; the array grows by 100
// slots at a time, and an insertion moves references, never the strings.
class MsgIdSet {
public:
    static constexpr std::int32_t kGrowthStep = 100;

    MsgIdSet() = default;
    MsgIdSet(const MsgIdSet&) = delete;
    MsgIdSet& operator=(const MsgIdSet&) = delete;

    // Stores a copy of id unless it is empty or already held. An absent ID is
    // passed as an empty view: both are ignored alike.
    void add(std::string_view id);

    // Takes the IDs of sortedIds, which ascend in the set's order, out of
    // the set where they are held, in one pass; the positions of the others
    // move down. For a reader that must take back what it added.
    void remove(const std::vector<std::string>& sortedIds);

    // Position of id, or -1 when id is empty or not held.
    std::int32_t indexOf(std::string_view id) const;

    std::int32_t count() const { return static_cast<std::int32_t>(ids_.size()); }
    std::int32_t capacity() const { return capacity_; }

    // The ID at index, owned by the set; null when index is out of range.
    const std::string* itemAt(std::int32_t index) const;

private:
    // Binary search: true and the position when found, else false and the
    // insertion point.
    bool find(std::string_view id, std::size_t& position) const;

    std::deque<std::string> store_; // owns every ID, in the order added
    std::vector<const std::string*> ids_;
    std::int32_t capacity_ = 0;
};

} // namespace mkt
