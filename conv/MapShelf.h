// Where the maps are found, and each map read once a process.
#pragma once

#include "conv/Target.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mkt::conv {

// The folder of the installed maps, found from the executable's own place,
// else the maps of the source tree it was built from.
std::string defaultCodepageFolder();

class MapShelf {
public:
    MapShelf(std::string folder, std::vector<std::string> files)
        : folder_(std::move(folder)), files_(std::move(files)) {}

    const std::string& folder() const { return folder_; }

    // The map of a charset name or alias; nothing after a note in why when
    // there is none or it cannot be read.
    const Target* find(std::string_view charset, std::string& why);

private:
    std::unique_ptr<Target> load(std::string_view charset, std::string& why) const;
    std::unique_ptr<Target> read(const std::string& path, std::string& why) const;

    std::string folder_;
    std::vector<std::string> files_;
    // Each map read once a process: --to auto tries them in two rounds.
    std::map<std::string, std::unique_ptr<Target>> cache_;
    std::map<std::string, std::string> failures_;
};

} // namespace mkt::conv
