// The codepage list a run starts with, and how a charset finds its map.
#pragma once

#include "codepage/CodepageMap.h"

#include <cstddef>
#include <optional>
#include <string>

namespace mkt {

// The two built-in identity maps, "ascii" then "iso-8859-1": they serve the
// charset check but are never written into the archive.
CodepageList builtinCodepages();

// The position of the first map in codepages whose name equals charset, case
// of A to Z aside; nothing when no map serves it.
std::optional<std::size_t> findCodepageFor(const std::string& charset,
                                           const CodepageList& codepages);

} // namespace mkt
