// JSON strings of arbitrary bytes, written the same way by every companion.
//
// Well-formed UTF-8 is written as it is, except '"', '\' and the control
// characters (\n, \t, \r, \b, \f by name, the others and DEL as \u00XX). A
// byte that is not part of well-formed UTF-8 is written as the lone low
// surrogate \udcXX, XX being its value in hex (0x80 to 0xFF); a reader gets
// the bytes back by decoding those surrogates to the byte they stand for
// (Python: json.loads(s).encode("utf-8", "surrogateescape")). The document
// itself stays valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace mkt::text {

// Appends bytes as one JSON string, quotes included.
void appendJsonString(std::string& out, std::string_view bytes);

// The same as a new string.
std::string jsonString(std::string_view bytes);

} // namespace mkt::text
