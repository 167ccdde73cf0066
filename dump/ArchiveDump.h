// The texts dumptranslations writes: a summary, a PO file, a mapping file.
#pragma once

#include "loader/TranslationArchive.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace mkt::dump {

// Languages with code, display name, charset and entry count; codepage map
// names; the message count. Strings are quoted, unusual bytes escaped.
std::string formatSummary(const loader::TranslationArchive& archive, std::string_view path);

// The language at index as a PO file that mktranslations, given it as
// CODE.po, reads back into the same catalog: same display name, charset and
// entries. Returns false, with the reason in error, when the language holds
// something no PO file can give the compiler.
// REQUIRES: language < archive.languageCount().
bool formatPo(const loader::TranslationArchive& archive, std::size_t language, std::string& out,
              std::string& error);

// The map as a codepage mapping file that reads back to the same 256 words.
std::string formatCodepage(const loader::CodepageTable& map);

// The code points that the translations of the language at index use, one
// "U+XXXX" line each (at least four upper-case hex digits), ascending: each
// byte decoded through the map of its charset (the word without bit 31, and
// U+FFFD for a value that is no Unicode scalar value), or the text decoded as
// UTF-8 when the charset is utf-8. Returns false, with the reason in error,
// when no map serves the charset or a utf-8 text is no UTF-8.
// REQUIRES: language < archive.languageCount().
bool formatGlyphs(const loader::TranslationArchive& archive, std::size_t language, std::string& out,
                  std::string& error);

} // namespace mkt::dump
