// The run sequence of mktranslations.
#pragma once

#include <iosfwd>

namespace mkt {

inline constexpr int kStatusSuccess = 0;
inline constexpr int kStatusFailure = -1;

// Reads every PO and codepage file named in argv[1..argc-1], checks that each
// language's charset has a map, and writes "translations.dat" into the current
// working directory. Messages go to diag. Returns 0 when the archive was
// written, -1 when a PO file could not be read to its end, a charset has no
// map or the archive cannot be written.
int runCompiler(int argc, const char* const* argv, std::ostream& diag);

} // namespace mkt
