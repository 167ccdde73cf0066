// convtranslations' diagnostics about one input file, and their two forms:
// FILE:LINE[:COL]: error|note: TEXT [CODE] lines on standard error, or one
// JSON document on standard output.
#pragma once

#include "conv/ConvCodes.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace mkt::conv {

struct Diagnostic {
    long line = 0;          // 0: about the file
    std::size_t column = 0; // 0: about the line
    Severity severity = Severity::Note;
    std::string text;
    Code code = Code::Converted;
};

// Diagnostics in the order of their places, those about the whole file last,
// each place's in the order they were made.
void sortByPlace(std::vector<Diagnostic>& diagnostics);

class ConvReport {
public:
    void error(std::string text, Code code, long line = 0, std::size_t column = 0) {
        diagnostics_.push_back({line, column, Severity::Error, std::move(text), code});
    }
    void note(std::string text, Code code, long line = 0, std::size_t column = 0) {
        diagnostics_.push_back({line, column, Severity::Note, std::move(text), code});
    }
    void warning(std::string text, Code code, long line = 0, std::size_t column = 0) {
        diagnostics_.push_back({line, column, Severity::Warning, std::move(text), code});
    }
    void add(Diagnostic diagnostic) { diagnostics_.push_back(std::move(diagnostic)); }
    bool hasErrors() const;
    const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }

    // Whole lines from the substitution table's reader, shown as they are.
    std::string& rawErrors() { return rawErrors_; }

    // What the report is about: the input, the output and the charset the
    // output was written in (empty: nothing converted).
    struct Subject {
        const std::string& input;
        const std::string& output;
        const std::string& charset;
    };

    // Writes the diagnostics, sorted by place, as --json (on out) or lines
    // (on err) give them; --quiet leaves the notes out (warnings stay).
    void write(const Subject& subject, bool json, bool quiet, std::ostream& out, std::ostream& err);

private:
    void writeLines(const Subject& subject, bool quiet, std::ostream& err) const;
    void writeJson(const Subject& subject, bool quiet, std::ostream& out) const;

    std::vector<Diagnostic> diagnostics_;
    std::string rawErrors_;
};

} // namespace mkt::conv
