// Canonical composition of UTF-8 text (NFC), and the spelling of a letter as
// a base letter and combining marks, from the tables of Python's
// unicodedata (CompositionData.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mkt::text {

// The canonical combining class of codePoint (0 for a starter).
std::uint8_t combiningClass(std::uint32_t codePoint);

// The full canonical decomposition of codePoint, appended to out in
// canonical order (codePoint itself when it has none).
void decompose(std::uint32_t codePoint, std::vector<std::uint32_t>& out);

// The primary composite of first followed by second, Hangul by rule.
std::optional<std::uint32_t> compose(std::uint32_t first, std::uint32_t second);

// The UTF-8 text in NFC, or nothing when it is NFC already or is no valid
// UTF-8 (left as it is). The character right after a backslash starts an
// escape of PO text, so no mark is composed into it. marks is the number of
// characters fewer that the result holds.
std::optional<std::string> toNfc(std::string_view text, std::size_t& marks);

// codePoint written as a character that holds accepts, followed by the
// fewest combining marks that holds accepts, canonically equivalent;
// empty when there is no such spelling or codePoint decomposes into nothing
// else.
std::vector<std::uint32_t> spellWithMarks(std::uint32_t codePoint,
                                          const std::function<bool(std::uint32_t)>& holds);

} // namespace mkt::text
