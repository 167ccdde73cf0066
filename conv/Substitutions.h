// The typographic fallbacks of --substitute and a project's own table.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>

namespace mkt {

// Each character to its replacement text (UTF-8, possibly empty: dropped).
using SubstitutionTable = std::map<std::uint32_t, std::string>;

// The built-in table: quotation marks, dashes, ellipsis, spaces, invisible
// characters and a few symbols, each to ASCII.
SubstitutionTable builtinSubstitutions();

// Reads a project table into table, adding to and overriding what it holds.
// Each line that is neither empty nor starts with '#' is "FROM TO": FROM is a
// character or U+XXXX, then one space or tab, then TO, the rest of the line
// (nothing: the character is dropped); TO holds no control byte but a tab.
// The file is a regular file of at most kSubstitutionTableLimit bytes. False
// after reporting a line that reads otherwise, as FILE:LINE: error, or a file
// that cannot be read.
inline constexpr std::uintmax_t kSubstitutionTableLimit = 1024 * 1024;

bool readSubstitutions(const std::string& path, SubstitutionTable& table, std::ostream& diag);

} // namespace mkt
