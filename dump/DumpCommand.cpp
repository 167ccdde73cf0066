// Argument handling and the steps of one dumptranslations run.
#include "dump/DumpCommand.h"

#include "cli/HelpVersion.h"
#include "dump/ArchiveDump.h"
#include "loader/TranslationArchive.h"

#include <cassert>
#include <new>
#include <optional>
#include <ostream>

namespace mkt::dump {

namespace {

// Turns an argument list into one read-only dump of a translation archive and an exit status.
// runDump answers help and version requests first, then parseArguments fills a Command, and
// runCommand opens the archive and hands it to the function for the chosen mode. Those functions
// build their whole text before writing any of it, so a language or map that cannot be dumped
// leaves the output stream untouched. Problems go through one Reporter, whose return values double
// as the exit status. Positions are checked twice: for their syntax before the archive is opened,
// and against its counts afterwards.
constexpr char kUsage[] =
    "Usage: dumptranslations [OPTION] FILE\n"
    "Shows on standard output what the translation archive FILE holds.\n"
    "\n"
    "Without an option: a summary of its languages, message IDs and codepage maps.\n"
    "  --po CODE            the first language whose code is CODE, as a PO file\n"
    "  --po-index N         the language at position N of the summary, as a PO file\n"
    "  --codepage NAME      the first codepage map named NAME, as a mapping file\n"
    "  --codepage-index N   the map at position N of the summary, as a mapping file\n"
    "  --glyphs CODE        the code points that the translations of the first\n"
    "                       language whose code is CODE use, one U+XXXX per line\n"
    "  --help               this text\n"
    "  --version            the program's name and version\n"
    "\n"
    "Saved as CODE.po and NAME.cp, the dumps compile back with mktranslations into\n"
    "the same languages and maps. The built-in maps \"ascii\" and \"iso-8859-1\" are\n"
    "never in an archive.\n"
    "\n"
    "Exit status: 0 on success, 1 for an unreadable or invalid archive or an unknown\n"
    "language or map, 2 for wrong arguments.\n";

enum class Mode { Summary, PoByCode, PoByIndex, CodepageByName, CodepageByIndex, Glyphs };

// Stays in Summary mode with an empty selector when no mode option is given; path also prefixes
// the failure messages.
struct Command {
    Mode mode = Mode::Summary;
    std::string selector; // the code, name or position the option names
    std::string path;
};

// One line on err, naming the program.
class Reporter {
public:
    explicit Reporter(std::ostream& err) : err_(err) {}
    // Returns the status along with writing the line, so a caller can report and leave in one
    // return statement.
    int usage(const std::string& what) {
        err_ << "dumptranslations: " << what << " (see dumptranslations --help)\n";
        return kDumpUsage;
    }
    int failure(const std::string& path, const std::string& what) {
        err_ << "dumptranslations: " << path << ": " << what << "\n";
        return kDumpFailure;
    }

private:
    // Held by reference, so the stream must outlive the Reporter; runDump keeps both within one
    // call.
    std::ostream& err_;
};

// Options match as whole words: "--po=de" or a shortened "--code" gives nothing, and
// parseArguments then calls it unknown.
std::optional<Mode> modeOption(const std::string& arg) {
    if (arg == "--po")
        return Mode::PoByCode;
    if (arg == "--po-index")
        return Mode::PoByIndex;
    if (arg == "--codepage")
        return Mode::CodepageByName;
    if (arg == "--codepage-index")
        return Mode::CodepageByIndex;
    if (arg == "--glyphs")
        return Mode::Glyphs;
    return std::nullopt;
}

// A position given in decimal digits only.
std::optional<std::size_t> parseIndex(const std::string& text) {
    // Nine digits at most keep the value at or below 999999999, which fits even a 32-bit size_t,
    // so the loop below needs no overflow check.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    std::size_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // For "12" the value goes 0, 1, 12. Leading zeros are harmless: "007" is position 7.
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

// Fills command; returns an error text, or nothing when the arguments make a
// command.
std::optional<std::string> parseArguments(const std::vector<std::string>& args, Command& command) {
    // These flags, not empty strings, record what was seen, so an empty argument still counts as a
    // FILE or as an option's value.
    bool haveMode = false;
    bool optionsEnd = false;
    bool havePath = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The first "--" is dropped and everything after it is a FILE, even with a leading dash; a
        // second "--" is therefore itself a FILE name.
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
            continue;
        }
        // A lone "-" is too short to be an option and falls through to be taken as the path.
        if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            std::optional<Mode> mode = modeOption(arg);
            if (!mode)
                return "unknown option \"" + arg + "\"";
            if (haveMode)
                return "only one of --po, --po-index, --codepage, --codepage-index and --glyphs "
                       "may be given";
            if (i + 1 == args.size())
                return "option " + arg + " needs a value";
            command.mode = *mode;
            // The value is taken unseen, even when it begins with a dash, and the increment keeps
            // the loop from reading it again. For "--po de x.dat", i moves from 0 to 1 here and
            // the loop goes on with x.dat.
            command.selector = args[++i];
            haveMode = true;
            continue;
        }
        if (havePath)
            return "only one FILE may be given";
        command.path = arg;
        havePath = true;
    }
    if (!havePath)
        return "no FILE given";
    // Checked after the loop, so a missing FILE is reported before a bad position. dumpLanguage
    // and dumpCodepage rely on this check when they dereference parseIndex's result.
    if ((command.mode == Mode::PoByIndex || command.mode == Mode::CodepageByIndex) &&
        !parseIndex(command.selector))
        return "\"" + command.selector + "\" is not a position (decimal digits from 0)";
    return std::nullopt;
}

// Serves both PO modes: each branch yields an index below languageCount() or returns a failure,
// which is the precondition formatPo states.
int dumpLanguage(const loader::TranslationArchive& archive, const Command& command,
                 std::ostream& out, Reporter& report) {
    std::optional<std::size_t> index;
    if (command.mode == Mode::PoByCode) {
        index = archive.findLanguage(command.selector);
        if (!index)
            return report.failure(command.path,
                                  "no language with the code \"" + command.selector + "\"");
    } else {
        index = parseIndex(command.selector);
        assert(index && "parseArguments lets through only positions for --po-index");
        // Positions start at 0, so with 3 languages 0 to 2 pass and 3 is refused.
        if (*index >= archive.languageCount())
            return report.failure(command.path, "no language at position " + command.selector +
                                                    "; the archive has " +
                                                    std::to_string(archive.languageCount()));
    }
    // The PO text is collected here first because formatPo can still refuse the language; nothing
    // is written until it has succeeded.
    std::string text;
    std::string error;
    if (!formatPo(archive, *index, text, error))
        return report.failure(command.path, "language " + std::to_string(*index) +
                                                " cannot be written as a PO file: " + error);
    out << text;
    return kDumpSuccess;
}

int dumpCodepage(const loader::TranslationArchive& archive, const Command& command,
                 std::ostream& out, Reporter& report) {
    std::optional<std::size_t> index;
    if (command.mode == Mode::CodepageByName) {
        // The loop stops once index is set, so among maps of the same name the lowest position
        // wins. The comparison is exact, including case.
        for (std::size_t i = 0; i < archive.codepageCount() && !index; ++i)
            if (archive.codepage(i).name() == command.selector)
                index = i;
        if (!index) {
            std::string what = "no codepage map named \"" + command.selector + "\"";
            // Reached after the archive itself has no such map. The hint ignores case, unlike the
            // search above, so "ASCII" gets it too.
            if (loader::equalNoCase(command.selector, "ascii") ||
                loader::equalNoCase(command.selector, "iso-8859-1"))
                what += "; the built-in maps ascii and iso-8859-1 are never in an archive";
            return report.failure(command.path, what);
        }
    } else {
        index = parseIndex(command.selector);
        assert(index && "parseArguments lets through only positions for --codepage-index");
        if (*index >= archive.codepageCount())
            return report.failure(command.path, "no codepage map at position " + command.selector +
                                                    "; the archive has " +
                                                    std::to_string(archive.codepageCount()));
    }
    out << formatCodepage(archive.codepage(*index));
    return kDumpSuccess;
}

// Unlike the PO and codepage dumps this has no form by position, so the selector is always a
// language code here.
int dumpGlyphs(const loader::TranslationArchive& archive, const Command& command, std::ostream& out,
               Reporter& report) {
    std::optional<std::size_t> index = archive.findLanguage(command.selector);
    if (!index)
        return report.failure(command.path,
                              "no language with the code \"" + command.selector + "\"");
    std::string text;
    std::string error;
    if (!formatGlyphs(archive, *index, text, error))
        return report.failure(command.path, "language " + std::to_string(*index) + ": " + error);
    out << text;
    return kDumpSuccess;
}

// Declared ahead because runDump calls it before its definition, which stands in the reopened
// unnamed namespace below.
int runCommand(const Command& command, std::ostream& out, Reporter& report);

} // namespace

int runDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Reporter report(err);
    // Comes before parseArguments, which knows neither --help nor --version and would demand a
    // FILE.
    switch (answerHelpOrVersion(args, "dumptranslations", kUsage, out, err)) {
    case HelpVersion::Written:
        return kDumpSuccess;
    case HelpVersion::OutputFailed:
        return kDumpFailure;
    case HelpVersion::NotAsked:
        break;
    }
    Command command;
    if (std::optional<std::string> problem = parseArguments(args, command))
        return report.usage(*problem);

    // Whatever fails, memory included, ends in one line and status 1.
    try {
        // bad_alloc derives from std::exception, so its handler has to stand first to give the
        // plain "out of memory" text.
        return runCommand(command, out, report);
    } catch (const std::bad_alloc&) {
        return report.failure(command.path, "out of memory");
    } catch (const std::exception& e) {
        return report.failure(command.path, e.what());
    }
}

namespace {

int runCommand(const Command& command, std::ostream& out, Reporter& report) {
    loader::LoadError error;
    std::unique_ptr<loader::TranslationArchive> archive =
        loader::TranslationArchive::open(command.path, error);
    // A null archive means that opening failed, with the reason in error; the dump functions below
    // take a reference and need a loaded one.
    if (!archive)
        return report.failure(command.path, error.message());

    int status = kDumpSuccess;
    switch (command.mode) {
    case Mode::Summary:
        out << formatSummary(*archive, command.path);
        break;
    case Mode::PoByCode:
    case Mode::PoByIndex:
        status = dumpLanguage(*archive, command, out, report);
        break;
    case Mode::CodepageByName:
    case Mode::CodepageByIndex:
        status = dumpCodepage(*archive, command, out, report);
        break;
    case Mode::Glyphs:
        status = dumpGlyphs(*archive, command, out, report);
        break;
    }
    // Stream errors stick, so this one test after the flush also catches a write that failed
    // earlier. Without it a full disk or closed pipe could still end in status 0. A run that has
    // already failed keeps its own status and message.
    if (status == kDumpSuccess && !out.flush())
        return report.failure(command.path, "cannot write to standard output");
    return status;
}

} // namespace

} // namespace mkt::dump
