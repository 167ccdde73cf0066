// What checktranslations found, and its two forms of output.
#pragma once

#include "check/Diagnostic.h"
#include "check/PoCheck.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace mkt::check {

enum class InputType { Po, Codepage, Ignored };

// One argument, in argument order.
struct InputReport {
    InputType type = InputType::Ignored;
    DiagnosticList diagnostics;
    bool read = false;          // a catalog or a map came back
    std::string language;       // PO files: the language code
    PoCounts counts;            // PO files
    std::size_t block = 0;      // PO files read: the size of the language block
    std::uint32_t mappings = 0; // codepage files: mappings read
    double completeness = 0;    // PO files read: kept entries in % of the message IDs
    // PO files read with a known charset: the code points of the kept texts.
    bool charactersKnown = false;
    std::vector<std::uint32_t> characters;
    // PO files drawn in a font (--font): its file, and the bytes of kept
    // translations that it has no glyph for.
    bool measured = false;
    std::string font;
    std::size_t missingGlyphs = 0;
    // PO files read, with a base that loaded (--base): the message IDs the
    // file adds to the base, and whether its language is new to the base.
    bool overBase = false;
    std::size_t addedMessageIds = 0;
    bool addedLanguage = false;

    explicit InputReport(std::string file) : diagnostics(std::move(file)) {}
};

struct ArchiveReport {
    bool accepted = false; // mktranslations would write it
    std::size_t size = 0;  // bytes, when accepted
    std::size_t languageNames = 0;
    std::size_t codepageNames = 0;
    std::size_t messageIds = 0;
    std::size_t messageCount = 0;
};

struct CheckReport {
    // --base: the base archive's own diagnostics (a base that does not
    // load), before those of the arguments; the file is the path given.
    std::optional<DiagnosticList> base;
    bool baseLoaded = false;
    std::vector<InputReport> inputs;
    DiagnosticList archiveDiagnostics{"translations.dat"};
    ArchiveReport archive;

    // Counts of every diagnostic, shown or not.
    std::size_t count(Severity severity) const;
    // The exit status: 1 when something is an error (warnings too, with
    // werror) or mktranslations would write no archive, else 0.
    int status(bool werror) const;
};

enum class ReportFormat { Text, Json, Github, Sarif };

// What the output shows.
struct ReportOptions {
    const SeverityPolicy& policy; // which notes are listed
    bool quiet = false;           // errors and warnings only, no summaries
    bool brief = false;           // errors and warnings, then the total alone
    bool werror = false;          // for the status in the JSON document
    std::string_view version;
};

// Compiler-style lines: every diagnostic as FILE:LINE[:COL]: KIND: TEXT
// [CODE], each related location as a note line of its own, in argument and
// line order, a summary after each PO file and a total at the end.
void writeText(const CheckReport& report, const ReportOptions& options, std::ostream& out);

// One JSON document with every diagnostic (notes too, unless quiet) and the
// counts; docs/checktranslations.md describes its fields.
void writeJson(const CheckReport& report, const ReportOptions& options, std::ostream& out);

// GitHub workflow commands, one per listed diagnostic:
// ::error file=F,line=L,col=C,title=CODE::TEXT.
void writeGithub(const CheckReport& report, const ReportOptions& options, std::ostream& out);

// One SARIF 2.1.0 log with a rule per code and a result per listed
// diagnostic.
void writeSarif(const CheckReport& report, const ReportOptions& options, std::ostream& out);

// One row per language, most complete first: kept entries against the
// archive's message IDs.
void writeStatistics(const CheckReport& report, std::ostream& out);

// The summary line of a PO file, without the file name.
std::string summaryOf(const InputReport& input);

} // namespace mkt::check
