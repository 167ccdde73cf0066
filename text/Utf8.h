// UTF-8 as every companion meets it: well-formed sequences, decoding, encoding,
// and the charset names that mean it.
#pragma once

#include "loader/AsciiCase.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mkt::text {

// The length of the well-formed UTF-8 sequence that starts at text[at] (1 for
// ASCII), or 0 when none does: no overlong forms, no surrogates, nothing
// beyond U+10FFFF.
inline std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
    auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80)
        return 1;
    std::size_t length = c >= 0xC2 && c <= 0xDF   ? 2
                         : c >= 0xE0 && c <= 0xEF ? 3
                         : c >= 0xF0 && c <= 0xF4 ? 4
                                                  : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80)
            return 0;
    auto next = static_cast<unsigned char>(text[at + 1]);
    if ((c == 0xE0 && next < 0xA0) || (c == 0xED && next >= 0xA0) || (c == 0xF0 && next < 0x90) ||
        (c == 0xF4 && next >= 0x90))
        return 0;
    return length;
}

// True for a Unicode scalar value: at most U+10FFFF and no surrogate.
inline bool isScalarValue(std::uint32_t code) {
    return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// Decodes the well-formed sequence at text[at] into code and returns its
// length in bytes, or returns 0 (code untouched) when none starts there.
// REQUIRES: at < text.size().
inline std::size_t decodeUtf8(std::string_view text, std::size_t at, std::uint32_t& code) {
    std::size_t length = utf8SequenceLength(text, at);
    if (length == 0)
        return 0;
    auto lead = static_cast<unsigned char>(text[at]);
    std::uint32_t value = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k)
        value = (value << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3Fu);
    code = value;
    return length;
}

// Calls add(code point) for each well-formed sequence of text; a byte that
// begins none is skipped (the encoding check reports it).
template <typename Add> void decodeUtf8(std::string_view text, Add add) {
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t code = 0;
        std::size_t length = decodeUtf8(text, at, code);
        if (length == 0) {
            ++at;
            continue;
        }
        add(code);
        at += length;
    }
}

// Appends code (at most U+10FFFF) as UTF-8.
inline void appendUtf8(std::string& out, std::uint32_t code) {
    auto put = [&](std::uint32_t byte) { out += static_cast<char>(byte); };
    if (code < 0x80) {
        put(code);
    } else if (code < 0x800) {
        put(0xC0 | (code >> 6));
        put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        put(0xE0 | (code >> 12));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    } else {
        put(0xF0 | ((code >> 18) & 0x07));
        put(0x80 | ((code >> 12) & 0x3F));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    }
}

// True for the charset names "UTF-8" and "UTF8", case of A to Z aside.
inline bool isUtf8Charset(std::string_view charset) {
    return loader::equalNoCase(charset, "utf-8") || loader::equalNoCase(charset, "utf8");
}

} // namespace mkt::text
