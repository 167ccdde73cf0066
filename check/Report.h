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
    std::vector<InputReport> inputs;
    DiagnosticList archiveDiagnostics{"translations.dat"};
    ArchiveReport archive;

    // Counts of every diagnostic, shown or not.
    std::size_t count(Severity severity) const;
    // The exit status: 1 when something is an error (warnings too, with
    // werror), else 0.
    int status(bool werror) const;
};

// Compiler-style lines: every diagnostic as FILE:LINE[:COL]: KIND: TEXT
// [CODE], in argument and line order, a summary after each PO file and a
// total at the end. quiet leaves out notes and summaries.
void writeText(const CheckReport& report, bool quiet, std::ostream& out);

// One JSON document with the same content; docs/checktranslations.md
// describes its fields.
void writeJson(const CheckReport& report, bool quiet, bool werror, std::ostream& out);

// The summary line of a PO file, without the file name.
std::string summaryOf(const InputReport& input);

} // namespace mkt::check
