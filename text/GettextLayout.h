// The language of a PO file kept in gettext's layout,
// .../<code>/LC_MESSAGES/<domain>.po, as mktranslations_add_archive() reads
// it: the file name is the domain there, not the language. Shared by
// convtranslations -d and checktranslations.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mkt::text {

// <code> of a path .../<code>/LC_MESSAGES/<file>, else nothing.
std::optional<std::string> gettextLanguageCode(std::string_view path);

} // namespace mkt::text
