// The companions' hexadecimal digits live in text/HexDigits.h; the loader
// uses none. This header only keeps the old names for the files of dump/ and
// check/ that still include it here, and goes once they include text/.
#pragma once

#include "text/HexDigits.h"

namespace mkt::loader {

using text::appendHexDigits;
using text::HexCase;

} // namespace mkt::loader
