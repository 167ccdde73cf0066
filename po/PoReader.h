// Reading one gettext PO file into a language catalog.
#pragma once

#include "catalog/LanguageCatalog.h"
#include "catalog/MsgIdSet.h"
#include "po/PoReadObserver.h"

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace mkt {

// Characters a line is handled by, a field holds and a language code keeps.
inline constexpr std::size_t kPoTextLimit = 1023;

// Reads the PO file at path into a new catalog named after the file's stem
// and adds the message ID of every entry it passes on to ids. Untranslated
// and fuzzy entries are dropped. Returns nothing, and prints nothing, when the
// file cannot be opened; otherwise a catalog, possibly without entries.
// Warnings (unsupported escapes, overlong entries) go to diag; observer, when
// given, is told every decision as it is made.
std::unique_ptr<LanguageCatalog> readPoCatalog(const std::string& path, MsgIdSet& ids,
                                               std::ostream& diag,
                                               PoReadObserver* observer = nullptr);

// Rewrites the NUL-terminated line in place into the unescaped content of its
// first quoted string and returns it. An unsupported escape is reported on
// diag and dropped.
char* unquotePoLine(char* line, std::ostream& diag);

// The language code of a PO path: the file name after the last '/' or '\'
// up to its first '.', at most kPoTextLimit characters.
std::string languageCodeFromPath(std::string_view path);

} // namespace mkt
