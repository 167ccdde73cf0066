// Two hexadecimal digits for a byte, as dumptranslations and
// checktranslations show bytes in their output.
#pragma once

#include <string>

namespace mkt::text {

enum class HexCase { Upper, Lower };

// Appends the byte's two digits, high nibble first, to out.
inline void appendHexDigits(std::string& out, unsigned char byte, HexCase letters) {
    const char* digits = letters == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    out += digits[byte >> 4];
    out += digits[byte & 15];
}

} // namespace mkt::text
