// Charset names: the shipped maps, their aliases, and the order --to auto tries.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mkt {

// The names of the shipped maps (every codepage/maps/NAME.cp the build
// found), in the order that --to auto tries them after a language's own list.
std::span<const std::string_view> shippedMapNames();

// The map name for a charset name or one of its common aliases, ASCII case
// aside ("CP1251" and "windows-1251" give "windows-1251", "latin2" gives
// "iso-8859-2"); any other name comes back in lower case.
std::string canonicalCharsetName(std::string_view charset);

// text with the ASCII letters A to Z lower-cased and every other byte as it
// is, as charset and map names are compared.
std::string lowerAscii(std::string_view text);

// The maps that --to auto tries first for a language code ("pl", "pt_BR",
// "sr@latin": the part before '_', '-', '@' or '.' decides), best first; empty
// for a language without a list of its own.
std::vector<std::string_view> preferredMapsFor(std::string_view languageCode);

} // namespace mkt
