// Reading codepage mapping files.
#pragma once

#include "codepage/CodepageMap.h"
#include "codepage/CodepageReadObserver.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace mkt {

// Reads the mapping file at path: 256 mapping lines "FIRST [SECOND]" for the
// byte values 0 to 255 in order, with empty and '#' lines skipped. Returns
// the map, named after the file's stem, or nothing after writing exactly one
// message (without line end) to diag. observer, when given, is told what
// becomes of each line.
std::unique_ptr<CodepageMap> readCodepageFile(const std::string& path, std::ostream& diag,
                                              CodepageReadObserver* observer = nullptr);

// The map name of a path: the file name after the last '/' or '\' up to its
// last '.'.
std::string codepageNameFromPath(std::string_view path);

// Scans line as the format "%d %d" does, into first and second; returns how
// many numbers were read (0, 1 or 2). A line whose first or second number
// lies outside the signed 32-bit range reads none: it is malformed. detail,
// when given, learns where the scan stopped and whether a number was too big.
int scanMappingLine(std::string_view line, std::int32_t& first, std::int32_t& second,
                    MappingScanDetail* detail = nullptr);

} // namespace mkt
