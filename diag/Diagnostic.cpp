// Severities, code listings and JSON diagnostics, written alike by every
// companion.
#include "diag/Diagnostic.h"

#include "text/JsonString.h"

#include <algorithm>
#include <ostream>

namespace mkt::diag {

// Turns severities, code rows and diagnostics into text on the caller's stream. The severity words
// come from this one switch, which the lookup, the code listing and the JSON "kind" value all go
// through, so changing a word changes all three. The JSON object is written piece by piece in a
// fixed key order and without a line end, which is left to the caller.
std::string_view severityName(Severity severity) {
    switch (severity) {
    case Severity::Note:
        return "note";
    case Severity::Warning:
        return "warning";
    case Severity::Error:
        // Leaves the switch for the final return, which also gives "error" for a value outside the
        // enumerators.
        break;
    }
    return "error";
}

std::optional<Severity> findSeverity(std::string_view text) {
    // Compares with the printed names exactly, so "Warning" finds nothing.
    for (Severity severity : {Severity::Note, Severity::Warning, Severity::Error})
        if (severityName(severity) == text)
            return severity;
    return std::nullopt;
}

void writeCodeLine(const CodeRow& row, std::ostream& out) {
    std::string code(row.code);
    // The maximum keeps a longer code whole: 8 characters gain 21 spaces, while 35 stay 35 and
    // push the rest of the row right.
    code.resize(std::max<std::size_t>(code.size(), 29), ' ');
    std::string severity(severityName(row.severity));
    // This would cut a name longer than 8; "warning" has 7 and keeps one space before the meaning.
    severity.resize(8, ' ');
    out << code << ' ' << severity << row.meaning << '\n';
}

void writeJsonString(std::string_view text, std::ostream& out) {
    out << text::jsonString(text);
}

namespace {

void writeLine(long line, std::ostream& out) {
    if (line != 0)
        out << line;
    else
        out << "null";
}

} // namespace

void writeJsonObject(const JsonDiagnostic& diagnostic, std::ostream& out) {
    out << "{\"file\": ";
    writeJsonString(diagnostic.file, out);
    out << ", \"line\": ";
    writeLine(diagnostic.line, out);
    out << ", \"column\": ";
    if (diagnostic.column != 0)
        out << diagnostic.column;
    else
        out << "null";
    out << ", \"kind\": ";
    writeJsonString(severityName(diagnostic.severity), out);
    out << ", \"code\": ";
    writeJsonString(diagnostic.code, out);
    out << ", \"message\": ";
    writeJsonString(diagnostic.message, out);
    if (!diagnostic.related.empty()) {
        out << ", \"related\": [";
        for (std::size_t i = 0; i < diagnostic.related.size(); ++i) {
            const Related& related = diagnostic.related[i];
            out << (i ? ", " : "") << "{\"file\": ";
            // The file is filled in here, so a reader of the JSON needs no fallback of its own.
            writeJsonString(related.file.empty() ? diagnostic.file : related.file, out);
            out << ", \"line\": ";
            writeLine(related.line, out);
            out << ", \"message\": ";
            writeJsonString(related.message, out);
            out << '}';
        }
        out << ']';
    }
    out << '}';
}

} // namespace mkt::diag
