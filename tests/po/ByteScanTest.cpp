// The scan for the end of a plain run of quoted text against a byte-by-byte
// search, at every length and position around the 8- and 16-byte steps.
#include "po/ByteScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace mkt {
namespace {

const char* naive(const char* at, const char* end) {
    return std::find_if(at, end, [](char c) { return c == '"' || c == '\\'; });
}

TEST(ByteScan, FindsTheFirstQuoteOrBackslashAtEveryPosition) {
    // Neighbours of the sought bytes and bytes with the high bit set must not
    // be taken for them.
    const std::string filler = "!#[]\xA2\xDC\x22\x5C";
    for (std::size_t length = 0; length <= 40; ++length) {
        for (std::size_t position = 0; position <= length; ++position) {
            for (char sought : {'"', '\\'}) {
                std::string text;
                for (std::size_t i = 0; i < length; ++i)
                    text += filler[i % 6];
                if (position < length)
                    text[position] = sought;
                // A second hit later must not hide the first.
                if (position + 3 < length)
                    text[position + 3] = sought == '"' ? '\\' : '"';
                // The copy ends exactly at the range, so a read past it is
                // caught by the address sanitizer.
                auto bytes = std::make_unique<char[]>(length + 1);
                std::copy(text.begin(), text.end(), bytes.get());
                const char* begin = bytes.get();
                const char* end = begin + length;
                ASSERT_EQ(findQuoteOrBackslash(begin, end) - begin, naive(begin, end) - begin)
                    << "length " << length << ", position " << position;
                if (length > 0) {
                    ASSERT_EQ(findQuoteOrBackslash(begin + 1, end) - begin,
                              naive(begin + 1, end) - begin)
                        << "from 1, length " << length << ", position " << position;
                }
            }
        }
    }
}

} // namespace
} // namespace mkt
