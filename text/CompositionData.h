// The tables that generate_composition.py writes into CompositionData.cpp;
// read by Composition.cpp alone. Each is ascending by its first member.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mkt::text::composition {

// Code points first..last have the canonical combining class ccc (not 0).
struct CombiningRun {
    std::uint32_t first;
    std::uint32_t last;
    std::uint8_t ccc;
};
extern const CombiningRun kCombiningRuns[];
extern const std::size_t kCombiningRunCount;

// The canonical decomposition of a character, one level: first, then
// second (0 for a decomposition into one character).
struct Decomposition {
    std::uint32_t codePoint;
    std::uint32_t first;
    std::uint32_t second;
};
extern const Decomposition kDecompositions[];
extern const std::size_t kDecompositionCount;

// A primary composite: what first followed by second composes to.
struct Composite {
    std::uint32_t first;
    std::uint32_t second;
    std::uint32_t codePoint;
};
extern const Composite kComposites[];
extern const std::size_t kCompositeCount;

} // namespace mkt::text::composition
