// Classifying command-line arguments by their ending.
#include "cli/ArgumentKind.h"

#include "loader/AsciiCase.h"

#include <string_view>

namespace mkt {

ArgumentKind classifyArgument(const char* argument) {
    std::string_view whole(argument);
    // Without this guard, size() - 2 would wrap round for a shorter argument and substr would
    // throw.
    if (whole.size() < 2)
        return ArgumentKind::Ignored;
    // No dot is asked for: "repo" counts as a PO file just as "de.PO" does.
    std::string_view ending = whole.substr(whole.size() - 2);
    if (loader::equalNoCase(ending, "po"))
        return ArgumentKind::PoFile;
    if (loader::equalNoCase(ending, "cp"))
        return ArgumentKind::CodepageFile;
    return ArgumentKind::Ignored;
}

} // namespace mkt
