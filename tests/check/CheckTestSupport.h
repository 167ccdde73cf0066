// Running the built checktranslations on small files in a fresh folder.
#pragma once

#include "tests/support/TestSupport.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace mkt::test {

// A file to put into the folder: its name and bytes.
using FileText = std::pair<std::string, std::string>;

// Runs the built checktranslations with args in directory.
inline RunResult runChecker(const std::filesystem::path& directory,
                            const std::vector<std::string>& args) {
    std::vector<std::string> argv{MKT_CHECK_EXECUTABLE};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(MKT_CHECK_EXECUTABLE, argv, RunOptions{directory, {}, {}});
}

// Runs checktranslations with args in a fresh folder holding files.
inline RunResult runCheck(const std::vector<FileText>& files,
                          const std::vector<std::string>& args) {
    TempDir dir;
    for (const auto& [name, text] : files)
        writeFile(dir / name, text);
    return runChecker(dir.path(), args);
}

// The diagnostic lines of a text report, without the size notes, the
// summaries and the total: what a fixture is about.
inline std::string diagnosticLines(const std::string& report) {
    std::istringstream in(report);
    std::string line;
    std::string kept;
    while (std::getline(in, line))
        if (line.ends_with("]") && !line.ends_with("[archive-size]"))
            kept += line + "\n";
    return kept;
}

} // namespace mkt::test
