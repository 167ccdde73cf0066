// The fixed limits of the PO reader, for the reader and for the programs that
// must write PO files it takes back.
#pragma once

#include <cstddef>

namespace mkt {

// Characters a line is handled by, a field holds and a language code keeps.
inline constexpr std::size_t kPoTextLimit = 1023;

} // namespace mkt
