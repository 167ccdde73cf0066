// Finding the bytes that end a plain run of quoted PO text, many at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mkt {

namespace detail {

// Bit 7 of each byte of word that equals the byte repeated in pattern; on
// little-endian machines the lowest set bit marks the first such byte.
inline std::uint64_t bytesEqual(std::uint64_t word, std::uint64_t pattern) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    std::uint64_t x = word ^ pattern;
    return (x - kOnes) & ~x & kHighs;
}

} // namespace detail

// The first double quote or backslash in [at, end), or end. Reads no byte
// outside the range.
inline const char* findQuoteOrBackslash(const char* at, const char* end) {
#if defined(__SSE2__)
    if (end - at >= 16) {
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        auto hits = [&](const char* from) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            __m128i found =
                _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash));
            return static_cast<unsigned>(_mm_movemask_epi8(found));
        };
        for (; end - at >= 16; at += 16)
            if (unsigned mask = hits(at))
                return at + std::countr_zero(mask);
        if (at == end)
            return end;
        // The last 16 bytes, of which the first were looked at already.
        const char* last = end - 16;
        unsigned mask = hits(last) >> (at - last);
        return mask ? at + std::countr_zero(mask) : end;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - at >= 8; at += 8) {
            std::uint64_t word;
            std::memcpy(&word, at, 8);
            std::uint64_t found = detail::bytesEqual(word, 0x2222222222222222ull) |
                                  detail::bytesEqual(word, 0x5C5C5C5C5C5C5C5Cull);
            if (found)
                return at + std::countr_zero(found) / 8;
        }
    }
    for (; at < end; ++at)
        if (*at == '"' || *at == '\\')
            return at;
    return end;
}

} // namespace mkt
