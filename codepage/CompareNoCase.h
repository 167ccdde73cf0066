// ASCII case-insensitive comparison of charset names.
#pragma once

namespace mkt {

// 0 when a and b are equal apart from the case of A to Z; otherwise the
// difference of the first pair of lower-cased bytes that differ, as unsigned
// values (negative when a sorts first). The terminating NULs take part.
int compareNoCase(const char* a, const char* b);

} // namespace mkt
