// convtranslations' command line: its options, their parse and the
// checks of wrong usage.
#pragma once

#include "conv/Bidi.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace mkt::conv {

// The lengthening of --pseudo when --expand does not say: 30 % more.
inline constexpr unsigned kDefaultExpand = 30;

struct Options {
    std::string input;
    std::string output;
    std::optional<std::string> outputDir; // -d: one run per input, in one process
    std::string to;
    std::optional<std::string> codepages;
    std::vector<std::string> maps;
    bool substitute = false;
    std::optional<std::string> substitutions;
    std::optional<std::string> cpOut;
    std::optional<std::string> displayName;
    bool json = false;
    bool quiet = false;
    bool plurals = false;
    // Right-to-left text: lines in visual order, Arabic shaped (--shape
    // implies --visual-order), the paragraph direction when given.
    bool visualOrder = false;
    bool shape = false;
    std::optional<ParagraphDirection> paragraph;
    // --pseudo CODE: a pseudo-translation for CODE instead of a conversion,
    // lengthened by --expand percent, in glyphs that --font has.
    std::optional<std::string> pseudo;
    unsigned expand = kDefaultExpand;
    std::optional<std::string> font;
    std::string fallback = "error"; // --to auto past every map: utf-8, skip or error
};

// The command line as given.
struct CommandLine {
    Options options;
    std::vector<std::string> inputs;
    bool help = false;
    bool version = false;
    bool listCodes = false;
};

// The --help text.
extern const char kUsage[];

// Parses argv; nothing after reporting wrong usage on err.
std::optional<CommandLine> parseCommandLine(int argc, const char* const* argv, std::ostream& err);

// Reports wrong usage on err; returns the usage status.
int usageError(std::ostream& err, const std::string& text);

// What is wrong with --map and --cp-out, if anything.
std::optional<std::string> mapOptionProblem(const Options& options);

// What is wrong with the output of one file, if anything.
std::optional<std::string> outputProblem(const Options& options);

} // namespace mkt::conv
