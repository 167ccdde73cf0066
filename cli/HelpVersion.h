// --help and --version of the companion commands, which answer them before
// reading any other argument.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace mkt {

enum class HelpVersion {
    NotAsked,     // neither comes before "--"
    Written,      // the usage or the version is on out
    OutputFailed, // out failed, which err says
};

// The first --help or --version among args before "--": writes usage, or
// "PROGRAM (mktranslations) VERSION", to out and flushes it.
HelpVersion answerHelpOrVersion(const std::vector<std::string>& args, std::string_view program,
                                std::string_view usage, std::ostream& out, std::ostream& err);

} // namespace mkt
