/*
 * Creates the map shelf and the substitution table on first request and hands out the same objects
 * afterwards. A failed table read is remembered with its messages, so later calls repeat them
 * without reading again.
 */
#include "conv/Resources.h"

#include <sstream>

namespace mkt::conv {

MapShelf& Resources::shelf() {
    if (!shelf_)
        shelf_.emplace(options_.codepages ? *options_.codepages : defaultCodepageFolder(),
                       options_.maps);
    return *shelf_;
}

const SubstitutionTable* Resources::substitutions(std::string& errors) {
    if (!tableLoaded_) {
        tableLoaded_ = true;
        // The built-in table goes in first, since assigning it replaces everything table_ holds.
        if (options_.substitute)
            table_ = builtinSubstitutions();
        if (options_.substitutions) {
            std::ostringstream diag;
            tableRead_ = readSubstitutions(*options_.substitutions, table_, diag);
            tableErrors_ = diag.str();
        }
    }
    if (!tableRead_) {
        errors += tableErrors_;
        return nullptr;
    }
    return &table_;
}

} // namespace mkt::conv
