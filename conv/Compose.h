// Translations brought to NFC before they are mapped: a decomposed letter
// (e + COMBINING OGONEK) finds the byte of its precomposed form.
#pragma once

#include "conv/Converter.h"
#include "conv/Judge.h"

#include <cstddef>

namespace mkt::conv {

// What composition changed.
struct Composed {
    std::size_t lines = 0; // translation lines rewritten
    std::size_t marks = 0; // characters fewer after composing
};

// Brings the string of every msgstr line of UTF-8 input (kept or not, header lines
// excepted) to NFC, as judge tells the lines; message IDs, contexts,
// comments and headers stay byte for byte. input's bytes and lines are
// replaced only where a line changed; line numbers stay.
Composed composeTranslations(Input& input, const Judge& judge);

} // namespace mkt::conv
