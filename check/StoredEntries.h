// What the check keeps of each entry a catalog stores, found by its address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mkt {
struct CatalogEntry;
}

namespace mkt::check {

// An open-addressing table from an entry's address to its line and whether
// it is a plural; one slot array instead of a node per entry. Invariant:
// the slots' count is a power of two, at most half of them are taken, and
// every taken slot is reached from its home slot by linear probing without
// crossing a free one (erasing shifts the slots behind back).
class StoredEntries {
public:
    struct Stored {
        long line = 0;
        bool plural = false;
        std::uint32_t measured = kNotMeasured; // index into the measured entries
    };
    static constexpr std::uint32_t kNotMeasured = 0xFFFFFFFFu;

    StoredEntries() = default;
    StoredEntries(const StoredEntries&) = delete;
    StoredEntries& operator=(const StoredEntries&) = delete;

    // Records entry, replacing what an earlier entry at the same address
    // left.
    void assign(const CatalogEntry* entry, Stored stored) {
        if ((count_ + 1) * 2 > slots_.size())
            grow();
        Slot& slot = slots_[probe(entry)];
        if (slot.entry == nullptr)
            ++count_;
        slot = Slot{entry, stored};
    }

    // The record of entry, or null when none stands.
    const Stored* find(const CatalogEntry* entry) const {
        if (slots_.empty())
            return nullptr;
        const Slot& slot = slots_[probe(entry)];
        return slot.entry == nullptr ? nullptr : &slot.stored;
    }

    // Drops the record of entry, if any.
    void erase(const CatalogEntry* entry) {
        if (slots_.empty())
            return;
        std::size_t mask = slots_.size() - 1;
        std::size_t hole = probe(entry);
        if (slots_[hole].entry == nullptr)
            return;
        --count_;
        // Move back every later slot of the run whose home does not lie
        // strictly between the hole and it.
        for (std::size_t at = (hole + 1) & mask; slots_[at].entry != nullptr;
             at = (at + 1) & mask) {
            std::size_t home = homeOf(slots_[at].entry);
            if (((at - home) & mask) >= ((at - hole) & mask)) {
                slots_[hole] = slots_[at];
                hole = at;
            }
        }
        slots_[hole] = Slot{};
    }

private:
    struct Slot {
        const CatalogEntry* entry = nullptr;
        Stored stored;
    };

    std::size_t homeOf(const CatalogEntry* entry) const {
        auto bits = reinterpret_cast<std::uintptr_t>(entry);
        std::uint64_t mixed = static_cast<std::uint64_t>(bits) * 0x9E3779B97F4A7C15u;
        return static_cast<std::size_t>(mixed >> 32) & (slots_.size() - 1);
    }

    // The slot that holds entry, or the free slot where it would go.
    std::size_t probe(const CatalogEntry* entry) const {
        std::size_t mask = slots_.size() - 1;
        std::size_t at = homeOf(entry);
        while (slots_[at].entry != nullptr && slots_[at].entry != entry)
            at = (at + 1) & mask;
        return at;
    }

    void grow() {
        std::vector<Slot> old(slots_.empty() ? 1024 : slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.entry != nullptr)
                slots_[probe(slot.entry)] = slot;
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

} // namespace mkt::check
