// A fuzzy header entry, read as msgfmt reads it: its charset, Language and
// Plural-Forms count, so convtranslations writes it without the flag.
#pragma once

#include "conv/Converter.h"

namespace mkt::conv {

// Takes the fuzzy flag off the flag lines of the file's first entry when
// that entry is a header (msgid ""): each such "#," line keeps its other
// flags ("#, fuzzy, c-format" becomes "#, c-format", "#, fuzzy" becomes
// "#,"), so no line is added or removed. Returns the number of the first
// line changed, 0 when none (input unchanged).
long unfuzzHeader(Input& input);

} // namespace mkt::conv
