// The run of splittranslations: the compiler's reading of its arguments,
// then one archive when the set fits, else the joined parts of the split.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace mkt::split {

inline constexpr int kSplitWritten = 0;
inline constexpr int kSplitRefused = 1;
inline constexpr int kSplitUsage = 2;

// args are the command's arguments without the program's name. Only --help,
// --version and --parts write to out; the compiler's messages and the
// command's own go to err.
int runSplit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace mkt::split
