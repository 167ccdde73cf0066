// What a command-line argument names, for mktranslations and
// checktranslations alike: a PO catalog, a codepage file or nothing the run
// reads.
#pragma once

namespace mkt {

enum class ArgumentKind { PoFile, CodepageFile, Ignored };

// Decided by the last two characters alone: "po" or "cp" in any case.
ArgumentKind classifyArgument(const char* argument);

} // namespace mkt
