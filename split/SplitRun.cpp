// Options of splittranslations and the steps of one run.
#include "split/SplitRun.h"

#include "archive/ArchiveWriter.h"
#include "cli/HelpVersion.h"
#include "codepage/BuiltinCodepages.h"
#include "driver/Run.h"
#include "platform/ReplaceFile.h"
#include "split/SplitPlan.h"

#include <optional>
#include <ostream>

#ifndef MKT_VERSION_STRING
#define MKT_VERSION_STRING "unknown"
#endif

namespace mkt::split {

namespace {

// The default file name, the options and the exit codes are spelled out by hand here, so a change
// to Command, parseArguments or the kSplit constants has to be repeated in this text.
constexpr char kUsage[] =
    "Usage: splittranslations [OPTION]... FILE...\n"
    "Compiles PO catalogs (*.po) and codepage maps (*.cp) as mktranslations does. A\n"
    "set that fits one archive gives the archive mktranslations writes; a larger one\n"
    "is cut by message ID into the fewest archives that each fit, written one after\n"
    "another into one joined file, which the loader reads as one archive.\n"
    "\n"
    "  -o, --output FILE   write FILE instead of translations.dat in the current\n"
    "                      folder (atomically: readers see the old or the new file)\n"
    "      --parts         print the number of archives the set needs (1 when it\n"
    "                      fits one) and write nothing\n"
    "      --help          this text\n"
    "      --version       the program's name and version\n"
    "      --              every later argument is a file\n"
    "\n"
    "FILE arguments are read as mktranslations reads them: by the last two\n"
    "characters of the name (po or cp, in any case); others are ignored.\n"
    "\n"
    "Exit status: 0 when the file was written (or --parts answered), 1 when the set\n"
    "is refused or the file cannot be written, 2 for wrong arguments.\n";

struct Command {
    std::string output = kArchiveFileName;
    bool countOnly = false;
    std::vector<std::string> files;
};

// Returns the exit code so that the caller can report and leave in one statement.
int usage(std::ostream& err, const std::string& what) {
    err << "splittranslations: " << what << " (see splittranslations --help)\n";
    return kSplitUsage;
}

// Fills command; returns an error text, or nothing when the arguments make one.
std::optional<std::string> parseArguments(const std::vector<std::string>& args, Command& command) {
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument count as files. optionsEnd is tested first, so a second
        // "--" is a file too.
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            command.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "-o" || arg == "--output") {
            if (i + 1 == args.size())
                return "option " + arg + " needs a value";
            // The next argument is taken whatever it looks like: "-o --parts" names a file called
            // --parts. When the option is repeated, the last value stays.
            command.output = args[++i];
            if (command.output.empty())
                return "option " + arg + " needs a file name, not an empty one";
        } else if (arg.rfind("--output=", 0) == 0) {
            // 9 is the length of "--output=".
            command.output = arg.substr(9);
            if (command.output.empty())
                return "option --output needs a file name, not an empty one";
        } else if (arg == "--parts") {
            command.countOnly = true;
        } else {
            return "unknown option \"" + arg + "\"";
        }
    }
    return std::nullopt;
}

// Reads, checks and plans before any output is touched, so a set refused in one of these steps
// leaves the old file alone.
int runCommand(const Command& command, std::ostream& out, std::ostream& err) {
    // The compiler's reading: argv[0] stands for the program.
    std::vector<const char*> argv{"splittranslations"};
    // argv borrows the characters of command.files, which must stay unchanged while it is in use.
    for (const std::string& file : command.files)
        argv.push_back(file.c_str());
    CodepageList codepages = builtinCodepages();
    MsgIdSet ids;
    CatalogList catalogs;
    const int argc = static_cast<int>(argv.size());
    if (!readArguments(argc, argv.data(), codepages, ids, catalogs, err))
        return kSplitRefused;
    if (!checkCharsets(catalogs, codepages, err))
        return kSplitRefused;
    err.flush();
    std::optional<SplitPlan> plan = planSplit(catalogs, ids, codepages, err);
    if (!plan)
        return kSplitRefused;
    // Answered before replaceFile, so --parts leaves the output file alone even when -o names one.
    if (command.countOnly) {
        out << plan->parts << "\n";
        // The flush brings a failed write to light while the exit status can still tell of it;
        // without it the number could be lost under status 0.
        if (out.flush())
            return kSplitWritten;
        err << "splittranslations: cannot write to standard output\n";
        return kSplitRefused;
    }
    // A part that does not fit after all has said so on err; the write
    // failed then, and the old file stays.
    bool laidOut = true;
    // Every part goes through the same write function in part order, which puts the archives back
    // to back in one file under a single replacement.
    if (!replaceFile(command.output, [&](const WritePiece& write) {
            laidOut = layOutSplit(*plan, catalogs, ids, codepages, write, err);
            return laidOut;
        })) {
        if (laidOut)
            err << "ERROR: Could not write file \"" << command.output << "\"!\n";
        return kSplitRefused;
    }
    return kSplitWritten;
}

} // namespace

// Help and version are answered before parseArguments runs, because it has no case for them and
// would call them unknown options.
int runSplit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    switch (answerHelpOrVersion(args, "splittranslations", kUsage, out, err)) {
    case HelpVersion::Written:
        return kSplitWritten;
    case HelpVersion::OutputFailed:
        return kSplitRefused;
    case HelpVersion::NotAsked:
        break;
    }
    Command command;
    // command may be half filled when a problem comes back; it is dropped unused.
    if (std::optional<std::string> problem = parseArguments(args, command))
        return usage(err, *problem);
    return runCommand(command, out, err);
}

} // namespace mkt::split
