// A character as messages name it: its code and, where known, its name.
#include "text/CharacterNames.h"

namespace mkt::text {

std::string describeCharacter(std::uint32_t codePoint) {
    // "U+" and at least four hexadecimal digits, upper case.
    char code[16];
    std::size_t digits = 4;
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
        text += code + 2;
    } else if (!name.empty()) {
        text += ' ';
        text += name;
    }
    return text;
}

} // namespace mkt::text
