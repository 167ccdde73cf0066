/*
 * Turns one line of code points from logical into visual order with GNU FriBidi. The steps build
 * on each other: character types and brackets give the embedding levels, shaping changes the text
 * by those levels, and reordering comes last. Without the library the same functions are stubs, so
 * callers build either way and can learn the reason from bidiUnavailable.
 */
#include "conv/Bidi.h"

#ifdef MKT_HAVE_FRIBIDI
#include <fribidi.h>
#endif

namespace mkt::conv {

#ifdef MKT_HAVE_FRIBIDI

std::optional<std::string> bidiUnavailable() {
    return std::nullopt;
}

// One strong right-to-left character, or one explicit right-to-left embedding, override or
// isolate, is enough.
bool hasRightToLeft(const std::vector<std::uint32_t>& line) {
    for (std::uint32_t codePoint : line) {
        FriBidiCharType type = fribidi_get_bidi_type(codePoint);
        if (type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL || type == FRIBIDI_TYPE_RLE ||
            type == FRIBIDI_TYPE_RLO || type == FRIBIDI_TYPE_RLI)
            return true;
    }
    return false;
}

// The result's text and order run in parallel: order[v] is the index in line of the character
// shown at v. Both can be shorter than line. Nothing is returned when the library fails.
std::optional<VisualLine> reorderLine(const std::vector<std::uint32_t>& line,
                                      ParagraphDirection direction, bool shape) {
    VisualLine result;
    if (line.empty()) {
        result.paragraphLevel = direction == ParagraphDirection::Rtl ? 1 : 0;
        return result;
    }
    auto length = static_cast<FriBidiStrIndex>(line.size());
    std::vector<FriBidiChar> text(line.begin(), line.end());
    std::vector<FriBidiCharType> types(line.size());
    std::vector<FriBidiBracketType> brackets(line.size());
    std::vector<FriBidiLevel> levels(line.size());
    fribidi_get_bidi_types(text.data(), length, types.data());
    fribidi_get_bracket_types(text.data(), length, types.data(), brackets.data());
    // ON leaves the direction to the text; the call below replaces base with the direction it
    // resolved, which the reordering and paragraphLevel then use.
    FriBidiParType base = direction == ParagraphDirection::Ltr   ? FRIBIDI_PAR_LTR
                          : direction == ParagraphDirection::Rtl ? FRIBIDI_PAR_RTL
                                                                 : FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &base,
                                            levels.data()) == 0)
        return std::nullopt;
    // Shaping reads the logical order: joining looks at neighbours, and the
    // ligature takes the place of its two letters.
    if (shape) {
        std::vector<FriBidiJoiningType> joining(line.size());
        fribidi_get_joining_types(text.data(), length, joining.data());
        // The joining types are the starting values that fribidi_join_arabic turns into letter
        // forms in place.
        std::vector<FriBidiArabicProp> properties(joining.begin(), joining.end());
        fribidi_join_arabic(types.data(), length, levels.data(), properties.data());
        fribidi_shape(FRIBIDI_FLAG_SHAPE_MIRRORING | FRIBIDI_FLAGS_ARABIC, levels.data(), length,
                      properties.data(), text.data());
    } else {
        fribidi_shape(FRIBIDI_FLAG_SHAPE_MIRRORING, levels.data(), length, nullptr, text.data());
    }
    // Starts as the identity and is permuted along with the text: three Hebrew letters turn 0, 1,
    // 2 into 2, 1, 0.
    std::vector<FriBidiStrIndex> map(line.size());
    for (std::size_t i = 0; i < map.size(); ++i)
        map[i] = static_cast<FriBidiStrIndex>(i);
    // No flag: combining marks stay where the algorithm puts them.
    if (fribidi_reorder_line(0, types.data(), length, 0, base, levels.data(), text.data(),
                             map.data()) == 0)
        return std::nullopt;
    result.paragraphLevel = FRIBIDI_IS_RTL(base) ? 1 : 0;
    for (std::size_t v = 0; v < text.size(); ++v) {
        // types was not reordered, so it must be read by the logical index and not by v.
        auto logical = static_cast<std::size_t>(map[v]);
        if (FRIBIDI_IS_EXPLICIT_OR_BN(types[logical]))
            continue;
        // A ligature leaves a fill character in the place of its second letter, which is not to be
        // drawn.
        if (shape && text[v] == FRIBIDI_CHAR_FILL)
            continue;
        result.text.push_back(text[v]);
        result.order.push_back(logical);
    }
    return result;
}

#else

std::optional<std::string> bidiUnavailable() {
    return std::string("--visual-order and --shape are unavailable: convtranslations was built "
                       "without GNU FriBidi (install libfribidi-dev and configure again)");
}

bool hasRightToLeft(const std::vector<std::uint32_t>&) {
    return false;
}

// Looks the same as a library failure to the caller; bidiUnavailable tells the two apart.
std::optional<VisualLine> reorderLine(const std::vector<std::uint32_t>&, ParagraphDirection, bool) {
    return std::nullopt;
}

#endif

} // namespace mkt::conv
