// The PO files of a run as a mod over a base archive (--base): what each
// entry overrides, where a lookup still takes the base's entry, what the
// mod adds, and the charsets a loader would refuse.
#pragma once

#include "catalog/LanguageCatalog.h"
#include "check/PoCheck.h"
#include "check/Report.h"

#include <string>
#include <vector>

namespace mkt::check {

// A catalog of the run as the mod's archive holds it: the argument it came
// from, the line of its charset, the msgid line of each entry by its
// position in the catalog, and its plural entries kept as one form.
struct ModCatalog {
    const LanguageCatalog* catalog = nullptr;
    InputReport* input = nullptr;
    long charsetLine = 0;
    std::vector<long> entryLines;
    std::vector<PluralEntry> plurals;
};

// Opens the archive at bases[0] with the loader, each later one a layer over
// it, and reports on mods, in argument order, with the loader's layer rules;
// a base that does not load is an error of report.base, named by bases[0].
void checkAgainstBase(const std::vector<std::string>& bases, const std::vector<ModCatalog>& mods,
                      CheckReport& report);

} // namespace mkt::check
