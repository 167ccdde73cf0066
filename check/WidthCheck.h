// The font checks of checktranslations: each kept translation drawn in its
// language's font, against a width (max-width) and for glyphs the font lacks
// (missing-glyph).
#pragma once

#include "catalog/LanguageCatalog.h"
#include "check/PoCheck.h"
#include "check/Report.h"
#include "fonts/Font.h"
#include "fonts/Measure.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mkt::check {

// A --font option: the font of one language, or of every language when
// language is empty.
struct FontChoice {
    std::string language;
    std::string path;
    std::shared_ptr<const fonts::Font> font;
};

// The font of language: the last --font CODE=FILE for its code, else the
// last --font FILE; null without either.
const FontChoice* fontFor(const std::vector<FontChoice>& fonts, std::string_view language);

// What one language is drawn with.
struct FontView {
    const FontChoice& choice;
    const fonts::ByteMetrics& metrics;
    const fonts::CodePoints& codePoints; // of the language's charset map
    std::optional<fonts::WidthLimit> defaultLimit;
};

// Checks the entries that a PO input kept, reporting into input with
// columns found in the file's lines, and counts its bytes without glyph.
void checkWidths(InputReport& input, const std::vector<MeasuredEntry>& entries,
                 const FontView& font);

// Where the byte at offset of the msgstr whose keyword stands at line lies
// in a PO file of lines (lines[0] is line 1, without line ends): the line
// and the byte column from 1, reading the strings as the PO reader does;
// the keyword's line with column 0 when the offset lies beyond them.
std::pair<long, std::size_t> locateInMsgstr(const std::vector<std::string_view>& lines, long line,
                                            std::size_t offset);
// The same with the lines given by lineAt (from 1; nothing past the end).
std::pair<long, std::size_t>
locateInMsgstr(const std::function<std::optional<std::string_view>(long)>& lineAt, long line,
               std::size_t offset);

} // namespace mkt::check
