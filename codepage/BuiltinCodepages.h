// The built-in maps every codepage list starts with, and how a charset finds
// its map.
#pragma once

#include "codepage/CodepageMap.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mkt {

// The names of the two built-in identity maps, in list order. They serve the
// charset check but are never written into the archive.
inline constexpr std::array<std::string_view, 2> kBuiltinCodepageNames = {"ascii", "iso-8859-1"};

// How many maps a codepage list holds before the first one read from a file.
inline constexpr std::size_t kBuiltinCodepages = kBuiltinCodepageNames.size();

// A list holding the built-in maps alone.
CodepageList builtinCodepages();

// The position of the first map in codepages whose name equals charset, case
// of A to Z aside; nothing when no map serves it.
std::optional<std::size_t> findCodepageFor(const std::string& charset,
                                           const CodepageList& codepages);

} // namespace mkt
