// Reading codepage mapping files.
#pragma once

#include "codepage/CodepageMap.h"
#include "codepage/CodepageReadObserver.h"

#include <cstddef>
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
// (without line end) to diag. observer, when given, is told what becomes of
// each line.
std::unique_ptr<CodepageMap> readCodepageFile(const std::string& path, std::ostream& diag,
                                              CodepageReadObserver* observer = nullptr);

// The map name of a path: the file name after the last '/' or '\' up to its
// last '.'.
std::string codepageNameFromPath(std::string_view path);

} // namespace mkt
