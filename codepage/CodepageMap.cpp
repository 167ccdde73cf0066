// Construction of codepage maps.
#include "codepage/CodepageMap.h"

namespace mkt {

CodepageMap::CodepageMap(std::string_view name) : name_(name), words_{} {
    // The identity words leave the high bit clear: byte 0xFF gives 0x000000FF, the same as "255 0"
    // in a file.
    for (std::uint32_t i = 0; i < words_.size(); ++i)
        words_[i] = i;
}

CodepageMap::CodepageMap(std::string_view name, const Table& words) : name_(name), words_(words) {}

} // namespace mkt
