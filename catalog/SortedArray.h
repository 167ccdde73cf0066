// Search shared by the catalog's sorted arrays of references.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace mkt {

// Byte-wise order of two texts on unsigned byte values, a prefix first: the
// sign of a.compare(b). Most comparisons of a search differ at the first
// byte, which is tested before the general comparison is called.
inline int compareBytes(std::string_view a, std::string_view b) {
    if (!a.empty() && !b.empty() && a[0] != b[0])
        return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]) ? -1 : 1;
    return a.compare(b);
}

// The first eight bytes of a text as one number, missing bytes as zero: where
// the keys of two texts differ, they order the texts as compareBytes does (a
// text shorter than eight bytes pads with zeros, which sort first), so a
// search compares keys stored beside its references and follows a reference
// only when they are equal.
inline std::uint64_t keyPrefix(std::string_view text) {
    std::uint64_t key = 0;
    if (!text.empty())
        std::memcpy(&key, text.data(), text.size() < 8 ? text.size() : 8);
    if constexpr (std::endian::native == std::endian::little)
        key = __builtin_bswap64(key);
    return key;
}

// The order of two keys as a sign, for a key that differs from stored.
inline int compareKeys(std::uint64_t key, std::uint64_t stored) {
    return key < stored ? -1 : 1;
}

// Binary search over count sorted items; order(i) compares the sought item
// with item i (negative: it sorts before). True and the item's position when
// found, else false and the insertion point: the number of items before it.
template <typename Order> bool binarySearch(std::size_t count, Order order, std::size_t& position) {
    std::size_t low = 0;
    std::size_t high = count;
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        int result = order(middle);
        if (result == 0) {
            position = middle;
            return true;
        }
        if (result < 0)
            high = middle;
        else
            low = middle + 1;
    }
    position = low;
    return false;
}

} // namespace mkt
