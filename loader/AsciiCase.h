// ASCII case folding: only the letters A to Z fold, so that charset names
// match the same way whatever the locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace mkt::loader {

// The byte with A to Z lower-cased; every other byte as it is.
constexpr unsigned char lowerAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// True when a and b are equal once the ASCII letters A to Z are lower-cased;
// no other byte is folded. This is how charsets are matched to maps.
inline bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(static_cast<unsigned char>(a[i])) !=
            lowerAscii(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace mkt::loader
