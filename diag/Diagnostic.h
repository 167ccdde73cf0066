// The diagnostic vocabulary that every companion shares: severities and
// their names, the row of a code table, the listing that --list-codes
// prints, and one diagnostic as a JSON object with stable keys.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mkt::diag {

enum class Severity { Note, Warning, Error };

// "note", "warning", "error".
std::string_view severityName(Severity severity);

// The severity named text; nothing for another word.
std::optional<Severity> findSeverity(std::string_view text);

// One row of a command's code table. A command keeps its codes in one
// constexpr array of rows (or of a type derived from CodeRow).
struct CodeRow {
    std::string_view code;    // stable, lower case with hyphens
    Severity severity;        // the default
    std::string_view meaning; // one line, for --list-codes and the manual
};

// One --list-codes line: the code padded to 29 columns, a space, the
// severity padded to 8, the meaning.
void writeCodeLine(const CodeRow& row, std::ostream& out);

// Every row of a code table, in its order.
template <typename Rows> void writeCodeList(const Rows& rows, std::ostream& out) {
    for (const CodeRow& row : rows)
        writeCodeLine(row, out);
}

// A place that a diagnostic points to besides its own.
struct Related {
    std::string file; // empty: the file of the diagnostic
    long line = 0;    // 0: the file as a whole
    std::string message;
};

// What a JSON diagnostic object holds.
struct JsonDiagnostic {
    std::string_view file;
    long line = 0;          // from 1; 0 (written null) for the file as a whole
    std::size_t column = 0; // byte column from 1; 0 (written null) for the whole line
    Severity severity = Severity::Note;
    std::string_view code;
    std::string_view message;
    std::span<const Related> related; // written only when not empty
};

// One diagnostic as a JSON object on one line, with the keys file, line,
// column, kind, code, message and, where there are related places,
// related (a list of objects with file, line and message). Every string
// goes through text::jsonString.
void writeJsonObject(const JsonDiagnostic& diagnostic, std::ostream& out);

// A JSON string as every companion writes it (text/JsonString.h).
void writeJsonString(std::string_view text, std::ostream& out);

} // namespace mkt::diag
