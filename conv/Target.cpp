#include "conv/Target.h"

namespace mkt::conv {

std::unique_ptr<Target> targetFromWords(std::string name, const CodepageMap::Table& words) {
    auto target = std::make_unique<Target>();
    target->name = std::move(name);
    target->words = words;
    for (std::size_t b = 0x80; b < 256; ++b) {
        std::uint32_t word = words[b];
        if (word == kUndefinedWord || (word & 0x7FFFFFFFu) < 0x80)
            continue;
        target->addByte(word & 0x7FFFFFFFu, static_cast<std::uint8_t>(b));
    }
    return target;
}

} // namespace mkt::conv
