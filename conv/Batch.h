// -d DIR: many inputs converted in one process.
#pragma once

#include "conv/ConvOptions.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace mkt::conv {

// -d DIR: each input converted into DIR under its own file name, as one run
// with -o DIR/NAME would convert it, one after the other; the maps and the
// substitution table are read once for all. The whole command line is
// checked first, so that wrong usage converts nothing. The status is the
// worst of the files'.
int runBatch(Options options, const std::vector<std::string>& inputs, std::ostream& out,
             std::ostream& err);

} // namespace mkt::conv
