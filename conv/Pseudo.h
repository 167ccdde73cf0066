// Pseudo-localisation inside a target charset: a catalog whose translations
// are its message IDs in accented look-alikes that the target map (and the
// font, when one is given) holds, lengthened and bracketed, with every format
// directive, escape and markup tag kept as it is.
#pragma once

#include "conv/ConvOptions.h"
#include "conv/Resources.h"
#include "conv/Target.h"
#include "fonts/Font.h"

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace mkt::conv {

struct PseudoSettings {
    const Target& target;
    const fonts::ByteMetrics* font = nullptr; // null: any byte of the map serves
    unsigned expand = kDefaultExpand;         // percent of the text's letters and spaces
    std::string charset;                      // the header's charset=; empty: the target's name
};

// The pseudo-translation of text (a message ID as the reader decodes it),
// in the target's bytes. Directives (%s, %1$d, %(name)s, %%, Qt's %1),
// {placeholders}, <tags> and &entities; stay byte for byte, so do line feeds,
// tabs and other ASCII that is no letter; a letter becomes the first of its
// look-alikes that the target (and the font) holds, or stays. The text
// between the leading and trailing white space is bracketed ("[", "]") and
// padded with "~" after a space by expand percent of its other characters;
// maxLength, an entry's max-length:N flag, takes padding and then brackets
// away to fit.
std::string pseudoText(std::string_view text, const PseudoSettings& settings,
                       std::optional<std::size_t> maxLength = std::nullopt);

// The pseudo catalog of a PO or POT file's text for the language code: a
// header of its own (Language, the target's charset, two plural forms), then
// every entry but obsolete ones with its comments (fuzzy flags and previous
// msgids left out) and ID lines as they are, and its msgstr (msgstr[0] and
// msgstr[1] from msgid and msgid_plural) made by pseudoText. An entry whose
// ID bytes the target leaves undefined is left out (those bytes must stay
// for the lookup, and the target's file cannot hold them) and counted in
// leftOut.
std::string pseudoCatalog(std::string_view input, std::string_view code,
                          const PseudoSettings& settings, std::size_t* leftOut = nullptr);

// convtranslations --pseudo CODE INPUT -o OUTPUT.po: returns the exit status.
int runPseudo(const Options& options, Resources& resources, std::ostream& out, std::ostream& err);

} // namespace mkt::conv
