// The run of checktranslations.
#pragma once

#include "check/Report.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace mkt::check {

inline constexpr int kStatusClean = 0;
inline constexpr int kStatusErrors = 1;
inline constexpr int kStatusUsage = 2;

// Reads every argument as mktranslations would, through its own readers and
// catalog, and reports what the build leaves out, changes or refuses.
// Writes no archive.
CheckReport checkArguments(const std::vector<std::string>& arguments);

// The command: options, then checkArguments; the report goes to out, usage
// errors to err. Returns the exit status; 1 also when out fails.
int runCheck(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace mkt::check
