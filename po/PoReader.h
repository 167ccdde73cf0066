// Reading one gettext PO file into a language catalog.
#pragma once

#include "catalog/LanguageCatalog.h"
#include "catalog/MsgIdSet.h"
#include "po/PoLimits.h"
#include "po/PoReadObserver.h"

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace mkt {

// Reads the PO file at path into a new catalog named after the file's stem
// and adds the message ID of every entry it passes on to ids. Untranslated
// and fuzzy entries are dropped. Returns nothing, and prints nothing, when the
// file cannot be opened; otherwise a catalog, possibly without entries.
// Warnings (unsupported escapes, overlong entries) go to diag; observer, when
// given, is told every decision as it is made. A read that fails after the
// file was opened returns nothing after reporting, and takes back the IDs the
// file had added, so that ids is as it was. Once ids stops sorting, the run
// is refused whatever the entries hold and only headers are stored; with an
// observer every entry still is, in a catalog that stops keeping order.
std::unique_ptr<LanguageCatalog> readPoCatalog(const std::string& path, MsgIdSet& ids,
                                               std::ostream& diag,
                                               PoReadObserver* observer = nullptr);

// How a readPoCatalog call ended.
enum class PoReadStatus { Read, NotOpened, ReadFailed };

// readPoCatalog, telling the caller which way it ended.
std::unique_ptr<LanguageCatalog> readPoCatalog(const std::string& path, MsgIdSet& ids,
                                               std::ostream& diag, PoReadStatus& status,
                                               PoReadObserver* observer = nullptr);

// Reads the PO text bytes as readPoCatalog reads a file holding them; path
// only names the text (the catalog's code comes from it, and the messages
// name it), nothing is opened. Returns a catalog, possibly without entries.
std::unique_ptr<LanguageCatalog> readPoCatalog(std::string_view bytes, const std::string& path,
                                               MsgIdSet& ids, std::ostream& diag,
                                               PoReadObserver* observer = nullptr);

// Rewrites the NUL-terminated line in place into the unescaped content of its
// first quoted string and returns it. An unsupported escape is reported on
// diag and dropped.
char* unquotePoLine(char* line, std::ostream& diag);

// The language code of a PO path: the file name after the last '/' or '\'
// up to its first '.', at most kPoTextLimit characters.
std::string languageCodeFromPath(std::string_view path);

} // namespace mkt
