// Classifying command-line arguments by their ending.
#include "driver/ArgumentKind.h"

#include "driver/CompareNoCase.h"

#include <cstring>

namespace mkt {

// Sorts an argument by its last two characters alone, in either case and with no dot required, so
// "de.PO" is a PO file and anything under two characters is ignored.
ArgumentKind classifyArgument(const char* argument) {
    std::size_t length = std::strlen(argument);
    if (length < 2)
        return ArgumentKind::Ignored;
    const char* ending = argument + length - 2;
    if (compareNoCase(ending, "po") == 0)
        return ArgumentKind::PoFile;
    if (compareNoCase(ending, "cp") == 0)
        return ArgumentKind::CodepageFile;
    return ArgumentKind::Ignored;
}

} // namespace mkt
