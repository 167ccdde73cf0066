// The hash of the catalog's hash indexes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace mkt {

inline constexpr std::uint64_t kHashMultiplier = 0x9E3779B97F4A7C15ull;

// A fast 64-bit hash of a text, eight bytes at a time. Always inlined: a
// call costs the ID set's add() about a tenth of its instructions.
[[gnu::always_inline]] inline std::uint64_t hashText(std::string_view text) {
    std::uint64_t hash = text.size() * kHashMultiplier;
    const char* at = text.data();
    std::size_t left = text.size();
    auto mix = [&](std::uint64_t word) {
        hash ^= word;
        hash *= kHashMultiplier;
        hash ^= hash >> 29;
    };
    for (; left >= 8; left -= 8, at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        mix(word);
    }
    if (left > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, left);
        mix(word);
    }
    return hash * kHashMultiplier;
}

} // namespace mkt
