// --visual-order and --shape on a PO file: every kept msgstr line of text put
// into the order it is drawn in, left to right, with format directives,
// escapes and markup kept whole and readable.
#pragma once

#include "conv/Bidi.h"
#include "conv/Judge.h"
#include "conv/SourceLine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mkt::conv {

// The languages written right to left, by ISO 639 code: Arabic, Aramaic,
// Central Kurdish, Divehi, Persian, Hebrew (and its old code iw), Kashmiri,
// N'Ko, Pashto, Sindhi, Syriac, Uyghur, Urdu, Yiddish (and ji). The CMake
// function's VISUAL_ORDER keyword holds the same list.
inline constexpr std::array<std::string_view, 16> kRightToLeftLanguages = {
    "ar", "arc", "ckb", "dv", "fa",  "he", "iw", "ji",
    "ks", "nqo", "ps",  "sd", "syr", "ug", "ur", "yi"};

// True when the language of code ("ar", "fa_IR", "ur-PK", "he@x") is one of
// kRightToLeftLanguages.
bool isRightToLeftLanguage(std::string_view code);

// The paragraph direction of a language's lines: the one given, else
// right-to-left for a right-to-left language and from the first strong
// character for the others.
ParagraphDirection paragraphFor(std::string_view code, std::optional<ParagraphDirection> given);

// "ltr", "rtl", "auto"; nothing for another word.
std::optional<ParagraphDirection> parseParagraph(std::string_view word);

// The [begin, end) spans of a line of characters that are kept whole, in
// their own order: format directives (C and Python "%" conversions with
// "%(name)s", "%1$s" and "%%", Qt "%1" and "%L1", Python "{name}", "{{" and
// "}}", shell "$VAR", "${VAR}" and "$1"), markup tags ("<b>", "</a>",
// "<br/>") and entities ("&amp;", "&#x202B;").
std::vector<std::pair<std::size_t, std::size_t>>
keptWholeSpans(const std::vector<std::uint32_t>& line);

struct VisualSettings {
    ParagraphDirection direction = ParagraphDirection::Rtl;
    bool shape = false;
};

// The strings (the text between a line's first and last quote, escaped as
// in the file) of one field's lines, each line of text in them put into
// visual order. Each string keeps the share of a line of text it held, so
// the file keeps its lines. Nothing when the library failed.
std::optional<std::vector<std::string>> visualStrings(const std::vector<std::string_view>& strings,
                                                      const VisualSettings& settings);

// One text of UTF-8 characters (no PO escapes), each line in visual order.
// Nothing when the library failed.
std::optional<std::string> visualText(std::string_view text, const VisualSettings& settings);

// The file with the strings of every kept translation (judge's KeptText
// lines) in visual order, every other byte as it was. Nothing when the
// library failed.
std::optional<std::string> visualOrderText(const std::vector<SourceLine>& lines, const Judge& judge,
                                           const VisualSettings& settings);

} // namespace mkt::conv
