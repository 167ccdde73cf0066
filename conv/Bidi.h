// Right-to-left text for engines that draw bytes left to right: one line of
// text put into visual order by the Unicode Bidirectional Algorithm, with
// mirrored brackets and, on request, Arabic letters in their contextual
// presentation forms. FriBidi does the work where the build found it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mkt::conv {

enum class ParagraphDirection { Ltr, Rtl, Auto };

struct VisualLine {
    // Left to right as drawn: mirrored where the level is right-to-left,
    // shaped on request. Characters that reordering removes (embedding and
    // override controls, boundary neutrals) and the places a lam-alef
    // ligature frees are left out.
    std::vector<std::uint32_t> text;
    std::vector<std::size_t> order; // per character of text: its logical index
    int paragraphLevel = 0;         // 0 left-to-right, 1 right-to-left
};

// Why visual order is not available in this build, or nothing.
std::optional<std::string> bidiUnavailable();

// True when the line holds a strong right-to-left character or a control
// that opens right-to-left text: the only lines that reordering changes.
bool hasRightToLeft(const std::vector<std::uint32_t>& line);

// The line (no paragraph separator inside) in visual order; nothing when
// the build has no FriBidi or it failed.
std::optional<VisualLine> reorderLine(const std::vector<std::uint32_t>& line,
                                      ParagraphDirection direction, bool shape);

} // namespace mkt::conv
