/*
 * Builds the 256-word table of a map made for given characters, and writes such a table out as
 * mapping file text with a comment naming each byte.
 */
#include "conv/MapFile.h"

#include "conv/Target.h"
#include "loader/mkt_format.h"
#include "text/CharacterNames.h"

#include <cstdio>

namespace mkt::conv {

std::string mapFileText(std::string_view description, const CodepageMap::Table& words) {
    std::string text = "# ";
    text += description;
    text += "\n# Written by convtranslations. Each line: the Unicode code point (-1: the byte\n"
            "# value itself), then 1 for a control code, which sets the word's high bit,\n"
            "# else 0. A byte that the map leaves undefined reads 65533 1.\n#\n";
    char line[64];
    for (std::size_t b = 0; b < 256; ++b) {
        std::uint32_t word = words[b];
        std::uint32_t codePoint = word & MKT_FORMAT_MAPPING_VALUE;
        unsigned flag = (word & MKT_FORMAT_MAPPING_FLAG) ? 1u : 0u;
        // Tested on the whole word, before the value and flag are used separately, so an undefined
        // byte gets no character description.
        if (word == kUndefinedWord) {
            std::snprintf(line, sizeof line, "65533 1 # 0x%02X undefined\n",
                          static_cast<unsigned>(b));
            text += line;
            continue;
        }
        // Byte 0x41 mapped to itself gives "-1 0 # 0x41 "; byte 0x80 holding code point 1040 gives
        // "1040 0 # 0x80 ".
        if (codePoint == b)
            std::snprintf(line, sizeof line, "-1 %u # 0x%02X ", flag, static_cast<unsigned>(b));
        else
            std::snprintf(line, sizeof line, "%u %u # 0x%02X ", static_cast<unsigned>(codePoint),
                          flag, static_cast<unsigned>(b));
        text += line;
        text += flag ? text::describeCharacter(codePoint).substr(0, 6) + " control"
                     : text::describeCharacter(codePoint);
        text += '\n';
    }
    return text;
}

// Takes at most 128 characters, a limit the caller must keep because the count is not checked
// here. They get bytes in the order given: three characters fill 0x80 to 0x82, and 0x83 to 0xFF
// become undefined.
CodepageMap::Table customWords(const std::vector<std::uint32_t>& characters) {
    CodepageMap::Table words{};
    for (std::uint32_t b = 0; b < 0x80; ++b)
        words[b] = b < 0x20 || b == 0x7F ? (b | MKT_FORMAT_MAPPING_FLAG) : b;
    std::size_t next = 0x80;
    for (std::uint32_t c : characters)
        words[next++] = c;
    for (; next < 256; ++next)
        words[next] = kUndefinedWord;
    return words;
}

} // namespace mkt::conv
