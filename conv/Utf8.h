// Decoding and encoding UTF-8, for convtranslations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mkt {

// Decodes the character at text[at] into codePoint and returns its length in
// bytes; returns 0 for an invalid sequence (overlong, surrogate, above
// U+10FFFF, a stray or missing continuation byte). REQUIRES: at < text.size().
std::size_t decodeUtf8(std::string_view text, std::size_t at, std::uint32_t& codePoint);

// Appends the UTF-8 bytes of codePoint to out.
void appendUtf8(std::string& out, std::uint32_t codePoint);

// The place of the first control byte (0x00-0x1F) other than a tab in text,
// which a PO string cannot hold (a tab is written as \t), or npos.
std::size_t findUnwritableControl(std::string_view text);

// "U+2019 RIGHT SINGLE QUOTATION MARK", or "U+E000" without a known name.
std::string describeCharacter(std::uint32_t codePoint);

} // namespace mkt
