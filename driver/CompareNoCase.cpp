// ASCII case folding for charset names and argument endings.
#include "driver/CompareNoCase.h"

#include <cstring>

namespace mkt {

namespace {
// Compares C strings byte by byte with only A to Z folded, whatever the locale; bytes from 0x80 on
// count as positive values and must match exactly.
int lowered(const char* text) {
    int c = static_cast<unsigned char>(*text);
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}
} // namespace

int compareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int left = lowered(a);
        int right = lowered(b);
        // Equal zeros end the loop with 0; a string that ends first gives its 0 against a larger
        // byte, hence a negative result.
        if (left != right || left == 0)
            return left - right;
    }
}

ArgumentKind classifyArgument(const char* argument) {
    std::size_t length = std::strlen(argument);
    if (length < 2)
        return ArgumentKind::Ignored;
    const char* ending = argument + length - 2;
    if (compareNoCase(ending, "po") == 0)
        return ArgumentKind::PoFile;
    if (compareNoCase(ending, "cp") == 0)
        return ArgumentKind::CodepageFile;
    return ArgumentKind::Ignored;
}

} // namespace mkt
