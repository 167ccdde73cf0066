// A charset that text is converted into: a map's words and the byte of each
// character it holds.
#pragma once

#include "codepage/CodepageMap.h"
#include "loader/mkt_format.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace mkt::conv {

// The word of a byte that a map leaves undefined.
inline constexpr std::uint32_t kUndefinedWord = MKT_FORMAT_MAPPING_FLAG | 0xFFFDu;

struct Target {
    std::string name; // the map's name, as charset= will say
    CodepageMap::Table words{};
    bool universal = false; // --to custom while gathering: every character fits

    std::optional<std::uint8_t> byteFor(std::uint32_t codePoint) const {
        if (codePoint < 0x80)
            return static_cast<std::uint8_t>(codePoint);
        for (std::size_t slot = slotOf(codePoint);; slot = (slot + 1) % kSlots) {
            if (keys_[slot] == codePoint)
                return bytes_[slot];
            if (keys_[slot] == 0)
                return std::nullopt;
        }
    }

    // Gives codePoint (beyond ASCII) the byte, unless an earlier byte has it.
    void addByte(std::uint32_t codePoint, std::uint8_t byte) {
        std::size_t slot = slotOf(codePoint);
        while (keys_[slot] != 0 && keys_[slot] != codePoint)
            slot = (slot + 1) % kSlots;
        if (keys_[slot] == 0) {
            keys_[slot] = codePoint;
            bytes_[slot] = byte;
        }
    }

private:
    // Code point to its first byte, open addressing: at most 128 of the 256
    // slots are taken, so a probe ends soon.
    static constexpr std::size_t kSlots = 256;
    static std::size_t slotOf(std::uint32_t codePoint) { return (codePoint * 0x9E3779B1u) >> 24; }
    std::array<std::uint32_t, kSlots> keys_{}; // 0: a free slot
    std::array<std::uint8_t, kSlots> bytes_{};
};

// The target named name for the words of a map.
std::unique_ptr<Target> targetFromWords(std::string name, const CodepageMap::Table& words);

} // namespace mkt::conv
