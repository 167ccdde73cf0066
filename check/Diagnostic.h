// Diagnostics of checktranslations: what they say, where, and how grave.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mkt::check {

enum class Severity { Note, Warning, Error };

std::string_view severityName(Severity severity);

// One kind of diagnostic: its stable code, its severity and what it means.
struct DiagnosticKind {
    std::string_view code;
    Severity severity;
    std::string_view meaning; // one line, for --help and the manual
};

// Every kind, in the order of the manual.
std::span<const DiagnosticKind> diagnosticKinds();

// The kind of code; code must be one of diagnosticKinds().
const DiagnosticKind& diagnosticKind(std::string_view code);

// One diagnostic; its file is that of the list holding it.
struct Diagnostic {
    long line = 0;          // from 1; 0 for the file as a whole
    std::size_t column = 0; // byte column from 1; 0 for the whole line
    Severity severity = Severity::Note;
    std::string_view code; // from diagnosticKinds()
    std::string message;
};

// The diagnostics of one argument (or of the archive), kept apart so that
// the report can give them in argument order and then in line order.
class DiagnosticList {
public:
    explicit DiagnosticList(std::string file) : file_(std::move(file)) {}

    // The argument as given, or "translations.dat" for the archive.
    const std::string& file() const { return file_; }

    // Adds a diagnostic of code's own severity.
    void add(long line, std::size_t column, std::string_view code, std::string message);
    // Adds one of an explicit severity (for kinds whose gravity depends on
    // the case, such as a block's size).
    void add(long line, std::size_t column, std::string_view code, Severity severity,
             std::string message);

    // Removes the diagnostics at line whose code is one of codes.
    void remove(long line, std::initializer_list<std::string_view> codes);

    // Orders by line and column; diagnostics of the whole file go last.
    void sort();

    const std::vector<Diagnostic>& items() const { return items_; }

private:
    std::string file_;
    std::vector<Diagnostic> items_;
};

// text as a PO string with its quotes, escapes written back, cut after
// limit bytes with "..." after the closing quote.
std::string quoted(std::string_view text, std::size_t limit = 60);

} // namespace mkt::check
