// The run sequence of mktranslations.
#pragma once

#include "catalog/LanguageCatalog.h"
#include "catalog/MsgIdSet.h"
#include "codepage/CodepageMap.h"

#include <iosfwd>

namespace mkt {

inline constexpr int kStatusSuccess = 0;
inline constexpr int kStatusFailure = -1;

// Reads every PO and codepage file named in argv[1..argc-1], checks that each
// language's charset has a map, and writes "translations.dat" into the current
// working directory. Messages go to diag. Returns 0 when the archive was
// written, -1 when a PO file could not be read to its end, a charset has no
// map or the archive cannot be written.
int runCompiler(int argc, const char* const* argv, std::ostream& diag);

// The steps of that run, for a companion that reads its arguments exactly as
// the compiler does. readArguments reads each of argv[1..argc-1] by the last
// two characters of its name into codepages (after the built-in ones the
// caller put there), ids and catalogs, and returns false when a PO file
// could not be read to its end; checkCharsets reports the first catalog, in
// argument order, whose charset no map names.
bool readArguments(int argc, const char* const* argv, CodepageList& codepages, MsgIdSet& ids,
                   CatalogList& catalogs, std::ostream& diag);
bool checkCharsets(const CatalogList& catalogs, const CodepageList& codepages, std::ostream& diag);

} // namespace mkt
