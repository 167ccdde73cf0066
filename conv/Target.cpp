/*
 * Turns a map's byte-to-character words into a Target that can also look up the byte of a
 * character.
 */
#include "conv/Target.h"

namespace mkt::conv {

std::unique_ptr<Target> targetFromWords(std::string name, const CodepageMap::Table& words) {
    auto target = std::make_unique<Target>();
    target->name = std::move(name);
    target->words = words;
    // Ascending order gives a character held twice its lowest byte.
    for (std::size_t b = 0x80; b < 256; ++b) {
        std::uint32_t word = words[b];
        // byteFor answers ASCII without the table, where key 0 marks a free slot.
        if (word == kUndefinedWord || (word & MKT_FORMAT_MAPPING_VALUE) < 0x80)
            continue;
        target->addByte(word & MKT_FORMAT_MAPPING_VALUE, static_cast<std::uint8_t>(b));
    }
    return target;
}

} // namespace mkt::conv
