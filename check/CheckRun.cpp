// Options, reading every argument under observation, the charset check and
// the archive's limits.
#include "check/CheckRun.h"

#include "archive/ArchiveWriter.h"
#include "check/CodepageCheck.h"
#include "check/PoCheck.h"
#include "cli/ArgumentKind.h"
#include "codepage/BuiltinCodepages.h"
#include "codepage/CodepageReader.h"
#include "codepage/CompareNoCase.h"
#include "po/PoReader.h"

#include <algorithm>
#include <ostream>

#ifndef MKT_VERSION_STRING
#define MKT_VERSION_STRING "unknown"
#endif

namespace mkt::check {

namespace {

constexpr char kUsage[] =
    "Usage: checktranslations [OPTIONS] [--] ARG...\n"
    "Tells, with file and line, what mktranslations makes of the same arguments:\n"
    "which translations the archive leaves out or changes and why, which lines\n"
    "read otherwise than they look, and whether the archive fits its limits.\n"
    "Arguments ending in \"po\" (any case) are PO files, in \"cp\" codepage files;\n"
    "others are ignored, as mktranslations does. Nothing is written.\n"
    "\n"
    "Options, recognised only before \"--\":\n"
    "  --json     one JSON document with every diagnostic and the counts\n"
    "  --quiet    errors and warnings only: no notes, no summaries\n"
    "  --werror   warnings count as errors for the exit status\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "Exit status: 0 when nothing is an error, 1 when something is, 2 for wrong\n"
    "usage. Diagnostics: FILE:LINE[:COL]: error|warning|note: TEXT [CODE].\n";

// Charsets of more than one byte per character, which an 8-bit map cannot
// mean as such.
bool isMultibyte(std::string_view charset) {
    std::string name;
    for (char c : charset)
        name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    for (std::string_view prefix : {"utf-", "utf8", "ucs-", "iso-2022-", "euc-"})
        if (name.starts_with(prefix))
            return true;
    for (std::string_view exact :
         {"gb2312", "gbk", "gb18030", "big5", "big5-hkscs", "shift_jis", "sjis", "cp932", "cp936",
          "cp949", "cp950", "johab", "uhc", "euckr", "eucjp"})
        if (name == exact)
            return true;
    return false;
}

// The bytes of the ID records of the message block, its count aside.
std::size_t messageIdBytes(const MsgIdSet& ids) {
    return ids.messageBlockSize() - format::kMessageCountSize;
}

// A size against the 16-bit limit: a note, a warning above 90 %, an error
// beyond. Returns false when it does not fit.
bool reportSize(DiagnosticList& list, const std::string& what, std::size_t value,
                std::string_view unit, const std::string& beyond = {}) {
    std::size_t permille = value * 1000 / kArchiveFieldLimit;
    std::string message = what + ": " + std::to_string(value) + " " + std::string(unit) +
                          " of at most " + std::to_string(kArchiveFieldLimit) + " (" +
                          std::to_string(permille / 10) + "." + std::to_string(permille % 10) +
                          " %)";
    if (value > kArchiveFieldLimit) {
        list.add(0, 0, "over-limit", message + ": mktranslations refuses the archive" + beyond);
        return false;
    }
    if (value * 10 > kArchiveFieldLimit * 9)
        list.add(0, 0, "near-limit", message);
    else if (unit == "bytes")
        list.add(0, 0, "archive-size", message);
    return true;
}

class Checker {
public:
    CheckReport run(const std::vector<std::string>& arguments) {
        codepages_ = builtinCodepages();
        for (const std::string& argument : arguments)
            readArgument(argument);
        pluralNotes();
        checkRepeats();
        checkCharsets();
        checkLimits();
        for (InputReport& input : report_.inputs)
            input.diagnostics.sort();
        return std::move(report_);
    }

private:
    void readArgument(const std::string& argument) {
        InputReport& input = report_.inputs.emplace_back(argument);
        switch (classifyArgument(argument.c_str())) {
        case ArgumentKind::PoFile:
            readPo(input, argument);
            break;
        case ArgumentKind::CodepageFile:
            readCodepage(input, argument);
            break;
        case ArgumentKind::Ignored:
            input.type = InputType::Ignored;
            input.diagnostics.add(0, 0, "ignored-argument",
                                  "ends in neither \"po\" nor \"cp\": mktranslations ignores it");
            break;
        }
    }

    void readPo(InputReport& input, const std::string& path) {
        input.type = InputType::Po;
        PoFileCheck check(input.diagnostics);
        std::unique_ptr<LanguageCatalog> catalog = readPoCatalog(path, ids_, discard_, &check);
        check.finish(catalog.get());
        input.counts = check.counts();
        plurals_.push_back(check.plurals());
        if (!catalog) {
            // A read that failed after the file opened was reported by the
            // reader's observer.
            if (!check.readFailed())
                input.diagnostics.add(0, 0, "unreadable",
                                      "cannot open the file: mktranslations skips it without "
                                      "a word, and the archive has no language from it");
            return;
        }
        input.read = true;
        input.language = catalog->code();
        std::size_t bytes = messageIdBytes(ids_);
        idBytes_.push_back({report_.inputs.size() - 1, bytes - idBytesSoFar_});
        idBytesSoFar_ = bytes;
        catalogInputs_.push_back(report_.inputs.size() - 1);
        charsetLines_.push_back(check.charsetLine());
        catalogs_.push_back(std::move(catalog));
    }

    void readCodepage(InputReport& input, const std::string& path) {
        input.type = InputType::Codepage;
        CodepageFileCheck check(input.diagnostics);
        std::unique_ptr<CodepageMap> map = readCodepageFile(path, discard_, &check);
        check.finish(map != nullptr);
        input.mappings = check.mappings();
        if (!map)
            return;
        input.read = true;
        mapInputs_.push_back(report_.inputs.size() - 1);
        codepages_.push_back(std::move(map));
    }

    void pluralNotes() {
        for (std::size_t i = 0, po = 0; i < report_.inputs.size(); ++i) {
            InputReport& input = report_.inputs[i];
            if (input.type != InputType::Po)
                continue;
            for (const PluralEntry& plural : plurals_[po]) {
                std::string message =
                    "plural entry: only its last form" +
                    (plural.form.empty() ? std::string() : " (" + plural.form + ")") +
                    " is kept, under the plural ID " + quoted(plural.pluralId) +
                    "; a program must look up that ID";
                if (ids_.indexOf(plural.singularId) < 0)
                    message += ", and the singular ID " + quoted(plural.singularId) +
                               " is not in the archive";
                input.diagnostics.add(plural.line, 0, "plural-collapsed", message);
            }
            ++po;
        }
    }

    // A loader looks languages up by code and maps by name, and takes the
    // first of each; the archive carries a later one all the same.
    void checkRepeats() {
        for (std::size_t c = 0; c < catalogs_.size(); ++c) {
            for (std::size_t earlier = 0; earlier < c; ++earlier) {
                if (catalogs_[earlier]->code() != catalogs_[c]->code())
                    continue;
                report_.inputs[catalogInputs_[c]].diagnostics.add(
                    0, 0, "duplicate-language",
                    "language \"" + catalogs_[c]->code() + "\" again, after " +
                        report_.inputs[catalogInputs_[earlier]].diagnostics.file() +
                        ": the archive holds both, and a loader finds only the first");
                break;
            }
        }
        for (std::size_t m = 0; m < mapInputs_.size(); ++m) {
            const CodepageMap& map = *codepages_[m + kBuiltinCodepages];
            for (std::size_t earlier = 0; earlier < m; ++earlier) {
                if (compareNoCase(codepages_[earlier + kBuiltinCodepages]->name().c_str(),
                                  map.name().c_str()) != 0)
                    continue;
                report_.inputs[mapInputs_[m]].diagnostics.add(
                    0, 0, "duplicate-map",
                    "map \"" + map.name() + "\" again, after " +
                        report_.inputs[mapInputs_[earlier]].diagnostics.file() +
                        ": the archive holds both, and a loader finds only the first");
                break;
            }
        }
    }

    void checkCharsets() {
        for (std::size_t c = 0; c < catalogs_.size(); ++c) {
            const LanguageCatalog& catalog = *catalogs_[c];
            InputReport& input = report_.inputs[catalogInputs_[c]];
            const std::string& charset = catalog.charsetName();
            std::optional<std::size_t> map = findCodepageFor(charset, codepages_);
            if (!map)
                compilerFails_ = true;
            if (charset.empty())
                continue; // the header's diagnostics said why
            long line = charsetLines_[c];
            if (!map)
                input.diagnostics.add(line, 0, "charset-unmapped",
                                      "charset \"" + charset +
                                          "\" has no codepage map: give a codepage file "
                                          "named " +
                                          charset + ".cp (any case), or mktranslations fails");
            if (!isMultibyte(charset))
                continue;
            if (!map)
                input.diagnostics.add(
                    line, 0, "multibyte-charset",
                    charset +
                        " is a multibyte charset, which an 8-bit archive cannot carry as such: "
                        "convert the catalog to an 8-bit charset (for example with gettext's "
                        "msgconv --to-code=ISO-8859-1), or give a map named " +
                        charset + " whose meaning the application defines");
            else
                input.diagnostics.add(
                    line, 0, "multibyte-charset",
                    charset + " is a multibyte charset; the map \"" + codepages_[*map]->name() +
                        "\" from " +
                        report_.inputs[mapInputs_[*map - kBuiltinCodepages]].diagnostics.file() +
                        " serves it byte by byte, so the application defines what its words mean");
        }
    }

    void checkLimits() {
        ArchiveLayout layout = measureArchive(catalogs_, ids_, codepages_);
        DiagnosticList& archive = report_.archiveDiagnostics;
        bool fits = true;
        fits &= reportSize(archive, "languages", catalogs_.size(), "in number");
        fits &= reportSize(archive, "codepage maps", codepages_.size() - kBuiltinCodepages,
                           "in number");
        fits &= reportSize(archive, "language names block", layout.languageNamesSize, "bytes");
        fits &= reportSize(archive, "codepage names block", layout.codepageNamesSize, "bytes");
        fits &=
            reportSize(archive, "message IDs", static_cast<std::size_t>(ids_.count()), "in number");
        fits &= reportSize(archive, "message ID block", layout.messageBlockSize, "bytes",
                           largestContributors());
        for (std::size_t c = 0; c < catalogs_.size(); ++c) {
            InputReport& input = report_.inputs[catalogInputs_[c]];
            const std::string name = "language \"" + catalogs_[c]->code() + "\"";
            input.block = layout.languageBlockSizes[c];
            fits &= reportSize(input.diagnostics, "entries of " + name,
                               static_cast<std::size_t>(catalogs_[c]->entryCount()), "in number");
            fits &= reportSize(input.diagnostics, "block of " + name, input.block, "bytes");
        }
        if (!fits)
            compilerFails_ = true;
        ArchiveReport& summary = report_.archive;
        summary.accepted = !compilerFails_;
        summary.size = layout.total;
        summary.languageNames = layout.languageNamesSize;
        summary.codepageNames = layout.codepageNamesSize;
        summary.messageIds = layout.messageBlockSize;
        summary.messageCount = static_cast<std::size_t>(ids_.count());
    }

    // The PO files that brought the most message ID bytes, for the message
    // ID block that does not fit.
    std::string largestContributors() const {
        std::vector<std::pair<std::size_t, std::size_t>> sorted = idBytes_;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        std::string text;
        for (std::size_t i = 0; i < sorted.size() && i < 3; ++i)
            text += (i ? ", " : "; most came from ") +
                    report_.inputs[sorted[i].first].diagnostics.file() + " (" +
                    std::to_string(sorted[i].second) + " bytes)";
        return text;
    }

    std::ostream discard_{nullptr}; // the compiler's own messages: the report says more
    CheckReport report_;
    CodepageList codepages_;
    MsgIdSet ids_;
    CatalogList catalogs_;
    std::vector<std::size_t> catalogInputs_; // input of each catalog
    std::vector<std::size_t> mapInputs_;     // input of each map read from a file
    std::vector<long> charsetLines_;
    std::vector<std::vector<PluralEntry>> plurals_;            // per PO input, in order
    std::vector<std::pair<std::size_t, std::size_t>> idBytes_; // input, new ID bytes
    std::size_t idBytesSoFar_ = 0;
    bool compilerFails_ = false;
};

} // namespace

CheckReport checkArguments(const std::vector<std::string>& arguments) {
    return Checker().run(arguments);
}

int runCheck(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    bool json = false;
    bool quiet = false;
    bool werror = false;
    bool help = false;
    bool version = false;
    bool optionsEnd = false;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (optionsEnd || !argument.starts_with('-')) {
            arguments.emplace_back(argument);
            continue;
        }
        if (argument == "--")
            optionsEnd = true;
        else if (argument == "--json")
            json = true;
        else if (argument == "--quiet")
            quiet = true;
        else if (argument == "--werror")
            werror = true;
        else if (argument == "--help")
            help = true;
        else if (argument == "--version")
            version = true;
        else {
            err << "checktranslations: unknown option \"" << argument
                << "\" (write \"--\" before an argument that starts with \"-\")\n"
                << kUsage;
            return kStatusUsage;
        }
    }
    int status = kStatusClean;
    if (help) {
        out << kUsage;
    } else if (version) {
        out << "checktranslations (mktranslations) " << MKT_VERSION_STRING << '\n';
    } else {
        CheckReport report = checkArguments(arguments);
        if (json)
            writeJson(report, quiet, werror, out);
        else
            writeText(report, quiet, out);
        status = report.status(werror);
    }
    out.flush();
    if (!out) {
        // Output that did not arrive must not pass for a clean report.
        err << "checktranslations: could not write to standard output\n";
        return kStatusErrors;
    }
    return status;
}

} // namespace mkt::check
