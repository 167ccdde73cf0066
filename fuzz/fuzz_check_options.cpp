// Fuzzes checktranslations' command line and configuration files. The input
// holds argument lines (split at line feeds and NUL bytes), then, after the
// first "#@@cfg\n", a configuration file; with one, it is written as
// check.cfg and "--config check.cfg" comes first. Reading the options must
// never crash; a refusal is a usage error whose every line is a message of
// checktranslations (and the command then ends with status 2 before reading
// any argument); what is accepted holds only values in range, and its
// arguments are the lines that are no options, in order.
#include "check/CheckRun.h"

#include "fuzz/FuzzSupport.h"
#include "fuzz/Invariants.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using mkt::fuzz::check;
using mkt::fuzz::createScratchDir;
using mkt::fuzz::InScratchDir;
using mkt::fuzz::removeFile;
using mkt::fuzz::writeFile;
namespace run = mkt::check;

constexpr std::string_view kSeparator = "#@@cfg\n";

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at == text.size() || text[at] == '\n' || text[at] == '\0') {
            if (at > start || at < text.size())
                lines.emplace_back(text.substr(start, at - start));
            start = at + 1;
        }
    }
    return lines;
}

// Every line of err is one of checktranslations' own.
void checkMessages(const std::string& err) {
    check(!err.empty(), "a refusal says why");
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        check(line.starts_with("checktranslations: "), "a refusal's lines are messages");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    createScratchDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    InScratchDir inScratch;
    std::vector<std::string> args;
    std::size_t split = input.find(kSeparator);
    if (split != std::string_view::npos) {
        writeFile("check.cfg", input.substr(split + kSeparator.size()));
        args = {"--config", "check.cfg"};
        input = input.substr(0, split);
    } else {
        removeFile("check.cfg");
    }
    for (std::string& line : splitLines(input))
        args.push_back(std::move(line));

    std::ostringstream err;
    std::optional<run::CommandLine> line = run::parseCommandLine(args, err);
    if (!line) {
        checkMessages(err.str());
        // The command refuses alike, as wrong usage, with its usage text.
        std::vector<const char*> argv{"checktranslations"};
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        std::ostringstream out;
        std::ostringstream commandErr;
        int status = run::runCheck(static_cast<int>(argv.size()), argv.data(), out, commandErr);
        check(status == run::kStatusUsage, "a refused command line is a usage error");
        check(out.str().empty(), "a refusal writes no report");
        check(commandErr.str().starts_with(err.str()), "the command gives the same messages");
        return 0;
    }
    check(err.str().empty(), "an accepted command line says nothing");
    if (line->options.minComplete)
        check(std::isfinite(*line->options.minComplete) && *line->options.minComplete >= 0 &&
                  *line->options.minComplete <= 100,
              "--min-complete is a percentage");
    if (line->options.po.maxLength)
        check(*line->options.po.maxLength <= std::numeric_limits<std::uint32_t>::max(),
              "--max-length is in range");
    // The arguments are the lines that are no options, in order: each one
    // stands among the lines given.
    std::size_t next = 0;
    for (const std::string& argument : line->arguments) {
        while (next < args.size() && args[next] != argument)
            ++next;
        check(next < args.size(), "every argument is a line given, in order");
        ++next;
    }
    return 0;
}
