// The dumptranslations command: arguments, output and exit status.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace mkt::dump {

inline constexpr int kDumpSuccess = 0;
inline constexpr int kDumpFailure = 1; // a bad archive, an unknown language or map
inline constexpr int kDumpUsage = 2;   // arguments that make no command

// Runs the command on args (without the program name). What it dumps goes to
// out; a problem is one line on err.
int runDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace mkt::dump
