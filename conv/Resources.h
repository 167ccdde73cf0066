// What the files of one command line share.
#pragma once

#include "conv/ConvOptions.h"
#include "conv/MapShelf.h"
#include "conv/Substitutions.h"

#include <optional>
#include <string>

namespace mkt::conv {

// What the files of one command line share, each loaded when a file first
// needs it and at most once a process: the folder of maps (found from the
// executable's place only when --codepages is not given), the maps read from
// it, and the substitution table.
class Resources {
public:
    explicit Resources(const Options& options) : options_(options) {}

    MapShelf& shelf();

    // The built-in table (--substitute) with the project's (--substitutions)
    // over it; nothing after adding the table reader's messages to errors.
    const SubstitutionTable* substitutions(std::string& errors);

private:
    const Options& options_;
    std::optional<MapShelf> shelf_;
    bool tableLoaded_ = false;
    bool tableRead_ = true;
    SubstitutionTable table_;
    std::string tableErrors_;
};

} // namespace mkt::conv
