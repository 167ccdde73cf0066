// UTF-8 by the rules of RFC 3629: shortest form only, no surrogates.
#include "conv/Utf8.h"

#include "conv/CharacterNames.h"

#include <cstdio>

namespace mkt {

// Works on bytes, not characters: in UTF-8 the bytes of a character beyond ASCII are all 0x80 or
// more, so none is mistaken for a control.
std::size_t findUnwritableControl(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at)
        if (static_cast<unsigned char>(text[at]) < 0x20 && text[at] != '\t')
            return at;
    return std::string_view::npos;
}

// The lead byte gives the length and the top bits, and each continuation byte adds six more. E2 80
// 99 starts with 2, becomes 0x80, then 0x2019, and returns 3. On 0 codePoint is left as it was.
std::size_t decodeUtf8(std::string_view text, std::size_t at, std::uint32_t& codePoint) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    std::uint8_t lead = byte(at);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    std::size_t length;
    std::uint32_t value;
    std::uint32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // Checked before the loop, which would otherwise read past the end of text.
    if (text.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        std::uint8_t next = byte(at + i);
        if ((next & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3Fu);
    }
    // The lead ranges alone let some bad forms through: E0 80 80 gives 0, below 0x800, and ED A0
    // 80 gives the surrogate 0xD800.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    codePoint = value;
    return length;
}

// c is not checked, so the caller passes a valid code point; a surrogate would come out as three
// bytes that decodeUtf8 refuses. 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string describeCharacter(std::uint32_t codePoint) {
    // "U+" and at least four hexadecimal digits, upper case.
    char code[16];
    std::size_t digits = 4;
    // 0x2019 keeps four digits, 0x1F600 takes five. The bound of 8 keeps the shift below 32 bits
    // and the text within code.
    while (digits < 8 && (codePoint >> (4 * digits)) != 0)
        ++digits;
    code[0] = 'U';
    code[1] = '+';
    for (std::size_t i = 0; i < digits; ++i)
        code[2 + i] = "0123456789ABCDEF"[(codePoint >> (4 * (digits - 1 - i))) & 0xF];
    code[2 + digits] = '\0';
    std::string text = code;
    std::string_view name = characterName(codePoint);
    bool ideograph = (codePoint >= 0x3400 && codePoint <= 0x4DBF) ||
                     (codePoint >= 0x4E00 && codePoint <= 0x9FFF);
    if (ideograph) {
        text += " CJK UNIFIED IDEOGRAPH-";
        // The digits without "U+" complete the name, as in "U+4E2D CJK UNIFIED IDEOGRAPH-4E2D".
        text += code + 2;
    } else if (!name.empty()) {
        text += ' ';
        text += name;
    }
    return text;
}

} // namespace mkt
