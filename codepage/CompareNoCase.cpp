// ASCII case-insensitive comparison of charset names.
#include "codepage/CompareNoCase.h"

#include "loader/AsciiCase.h"

namespace mkt {

int compareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int left = loader::lowerAscii(static_cast<unsigned char>(*a));
        int right = loader::lowerAscii(static_cast<unsigned char>(*b));
        // Equal NULs end the loop. When one string is shorter, its NUL differs from the other's
        // byte, so neither is read past its end.
        if (left != right || left == 0)
            return left - right;
    }
}

} // namespace mkt
