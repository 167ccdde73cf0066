// The archive's integers, most significant byte first: the one set of shifts
// that the writer and the tests' hand-made archives both lay bytes out by.
#pragma once

#include <cstdint>

namespace mkt {

// Stores the low 8, 16 or 32 bits of value at at, big-endian.
inline void storeU8(char* at, std::uint32_t value) {
    at[0] = static_cast<char>(value & 0xFFu);
}
inline void storeU16BE(char* at, std::uint32_t value) {
    storeU8(at, value >> 8);
    storeU8(at + 1, value);
}
inline void storeU32BE(char* at, std::uint32_t value) {
    storeU16BE(at, value >> 16);
    storeU16BE(at + 2, value);
}

} // namespace mkt
