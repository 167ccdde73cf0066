// Running the built convtranslations on the shipped maps, for the tests of conv/.
#pragma once

#include "tests/support/TestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace mkt::test {

inline const std::string kConvMaps = MKT_SOURCE_DIR "/codepage/maps";

// convtranslations --codepages (the shipped maps) args, run in dir.
inline RunResult runConv(const std::filesystem::path& dir, std::vector<std::string> args) {
    args.insert(args.begin(), {MKT_CONV_EXECUTABLE, "--codepages", kConvMaps});
    RunOptions options;
    options.workingDirectory = dir;
    return runProgram(MKT_CONV_EXECUTABLE, args, options);
}

} // namespace mkt::test
