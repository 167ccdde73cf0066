// The kinds of diagnostic and the per-file lists that collect them.
#include "check/Diagnostic.h"

#include <algorithm>
#include <array>
#include <limits>

namespace mkt::check {

// Compares the whole name, case included, so "Fuzzy" finds nothing.
std::optional<Code> findCode(std::string_view text) {
    for (const DiagnosticKind& kind : kDiagnosticKinds)
        if (kind.code == text)
            return kind.id;
    return std::nullopt;
}

// severities_ starts empty, which means ignored, and listed_ has no initial values. The loop fills
// every slot because the table has one row for each Code.
SeverityPolicy::SeverityPolicy() {
    for (const DiagnosticKind& kind : kDiagnosticKinds) {
        severities_[static_cast<std::size_t>(kind.id)] = kind.severity;
        listed_[static_cast<std::size_t>(kind.id)] = !kind.quiet;
    }
}

// The reference points into the vector, so use it before the next add, which may move the items.
Diagnostic& DiagnosticList::add(long line, std::size_t column, Code code, std::string message) {
    return items_.emplace_back(
        Diagnostic{line, column, diagnosticKind(code).severity, code, std::move(message), {}, {}});
}

void DiagnosticList::remove(long line, bool (*which)(Code)) {
    std::erase_if(items_, [&](const Diagnostic& diagnostic) {
        return diagnostic.line == line && which(diagnostic.code);
    });
}

// Replaces whatever severity an item held. Diagnostics added afterwards keep their default
// severity, so this belongs after the last add.
void DiagnosticList::apply(const SeverityPolicy& policy) {
    std::erase_if(items_, [&](Diagnostic& diagnostic) {
        std::optional<Severity> severity = policy.severity(diagnostic.code);
        if (!severity)
            return true;
        diagnostic.severity = *severity;
        return false;
    });
}

void DiagnosticList::sort() {
    std::stable_sort(items_.begin(), items_.end(), [](const Diagnostic& a, const Diagnostic& b) {
        long lineA = a.line == 0 ? std::numeric_limits<long>::max() : a.line;
        long lineB = b.line == 0 ? std::numeric_limits<long>::max() : b.line;
        if (lineA != lineB)
            return lineA < lineB;
        return a.column < b.column;
    });
}

// The limit counts bytes before escaping, so the result can be longer than it, and a cut can fall
// inside a multibyte character. With limit 3, abcde gives "abc"... with the dots outside the
// quotes.
std::string quoted(std::string_view text, std::size_t limit) {
    bool cut = text.size() > limit;
    if (cut)
        text = text.substr(0, limit);
    std::string out;
    out.reserve(text.size() + 8);
    out += '"';
    // Plain runs are copied whole; only the few special bytes are escaped.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t special = text.find_first_of("\"\\\n\t\r", at);
        std::size_t run = (special == std::string_view::npos ? text.size() : special) - at;
        out.append(text.substr(at, run));
        at += run;
        // Without this stop, text that ends in a plain run would be read past its end below.
        if (at == text.size())
            break;
        // Steps past the special byte, so the loop moves on even when the run was empty. Only a
        // carriage return reaches the default, as the other four bytes searched for have their own
        // case.
        switch (text[at++]) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\r";
            break;
        }
    }
    out += '"';
    if (cut)
        out += "...";
    return out;
}

} // namespace mkt::check
