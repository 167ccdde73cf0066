// A map made for the characters of one file (--to custom), and the text of
// a mapping file that names every byte.
#pragma once

#include "codepage/CodepageMap.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mkt::conv {

// A map for exactly the characters given: ASCII below 128 (controls flagged
// as in the shipped maps), then the characters in code-point order.
CodepageMap::Table customWords(const std::vector<std::uint32_t>& characters);

// The text of a mapping file for words, one line per byte naming it.
std::string mapFileText(std::string_view description, const CodepageMap::Table& words);

} // namespace mkt::conv
