// The run of checktranslations.
#pragma once

#include "check/Diagnostic.h"
#include "check/PoCheck.h"
#include "check/Report.h"
#include "check/WidthCheck.h"
#include "loader/ArchiveFormat.h"

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace mkt::check {

inline constexpr int kStatusClean = 0;
inline constexpr int kStatusErrors = 1;
inline constexpr int kStatusUsage = 2;

// --charset, --substitute and --fallback: each UTF-8 PO file is judged as
// convtranslations with the same options would convert it.
struct ConversionOptions {
    std::string charset; // auto, custom or a map's name
    bool substitute = false;
    std::string fallback = "error"; // utf-8, skip or error
};

// What a run asks beyond the arguments.
struct CheckOptions {
    PoCheckOptions po;
    std::optional<double> minComplete; // percent
    SeverityPolicy policy;
    bool characterSets = true; // each language's code points, for the JSON document
    // The message ID block past which the ID set and the catalogs stop
    // keeping order, as in the compiler's run; the report is the same at any
    // limit, which the tests show with a run that keeps order throughout.
    std::size_t sortLimit = format::kFieldLimit;
    // --font and --max-width: the fonts languages are drawn with, and the
    // width for entries without a max-width flag.
    std::vector<FontChoice> fonts;
    std::optional<fonts::WidthLimit> maxWidth;
    std::optional<ConversionOptions> conversion;
    // --base: the archive the PO files are a mod over; given more than once,
    // the base and the layers over it that lie below this mod.
    std::vector<std::string> bases;
    // --split: a set past the limits of one archive is judged as the parts
    // that splittranslations cuts it into, each against the limits.
    bool split = false;
};

// Reads every argument as mktranslations would, through its own readers and
// catalog, and reports what the build leaves out, changes or refuses, with
// the policy's severities. Writes no archive.
CheckReport checkArguments(const std::vector<std::string>& arguments,
                           const CheckOptions& options = {});

// What a command line asks for.
struct CommandLine {
    CheckOptions options;
    ReportFormat format = ReportFormat::Text;
    bool quiet = false;
    bool brief = false;
    bool werror = false;
    bool statistics = false;
    bool listCodes = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> arguments; // the files, in order
};

// Reads the options of args (the program name left out) and the settings of
// the --config files they name; nothing, after a message on err, when the
// usage is wrong.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                            std::ostream& err);

// The command: options, then checkArguments; the report goes to out, usage
// errors to err. Returns the exit status; 1 also when out fails.
int runCheck(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace mkt::check
