// Reading codepage mapping files.
#pragma once

#include "codepage/CodepageMap.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace mkt {

// Characters of a line that the codepage reader keeps; the rest of a longer
// line is skipped unread.
inline constexpr std::size_t kCodepageLineLimit = 1023;

// Reads the mapping file at path: 256 mapping lines "FIRST [SECOND]" for the
// byte values 0 to 255 in order, with empty and '#' lines skipped. A line is
// seen by its first kCodepageLineLimit characters only. Returns the map,
// named after the file's stem, or nothing after writing exactly one message
// (without line end) to diag.
std::unique_ptr<CodepageMap> readCodepageFile(const std::string& path, std::ostream& diag);

// The map name of a path: the file name after the last '/' or '\' up to its
// last '.'.
std::string codepageNameFromPath(std::string_view path);

// Scans line as the format "%d %d" does, into first and second; returns how
// many numbers were read (0, 1 or 2). A line whose first or second number
// lies outside the signed 32-bit range reads none: it is malformed.
int scanMappingLine(std::string_view line, std::int32_t& first, std::int32_t& second);

} // namespace mkt
