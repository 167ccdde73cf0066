// convtranslations: converts the translations of a PO file to an 8-bit charset.
#pragma once

#include <iosfwd>

namespace mkt::conv {

// Exit statuses: converted; something failed (a file that could not be
// converted or written leaves nothing written, neither its PO file nor its
// map, nor a --json document that could not be written on standard output;
// with -d DIR the other inputs still are written, and a line report that
// could not be written comes after every file was); wrong usage, before
// anything is read or written.
inline constexpr int kStatusConverted = 0;
inline constexpr int kStatusFailed = 1;
inline constexpr int kStatusUsage = 2;

// The whole command: options and input from argv, --help, --version and
// --json on out, diagnostics on err. Returns the exit status.
int runConvert(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace mkt::conv
