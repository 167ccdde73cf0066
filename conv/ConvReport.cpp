/*
 * Sorts the diagnostics gathered about one input and renders them as plain lines or as one JSON
 * document. write() sorts first and then calls one of two const writers, so both forms give the
 * same order. Text from the substitution table's reader goes ahead of the sorted diagnostics in
 * either form: copied as it is among the lines, wrapped in a single error object in JSON.
 */
#include "conv/ConvReport.h"

#include "text/JsonString.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace mkt::conv {

using text::jsonString;

// The order is decided on indices and each diagnostic then moved once: a
// refused CJK catalog has thousands.
void sortByPlace(std::vector<Diagnostic>& diagnostics) {
    std::vector<std::uint32_t> order(diagnostics.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    auto key = [&](std::uint32_t i) {
        const Diagnostic& d = diagnostics[i];
        return std::tuple(d.line == 0, d.line, d.column);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
    std::vector<Diagnostic> sorted;
    sorted.reserve(diagnostics.size());
    // Moving starts only after the sort, as key reads the diagnostics through their indices.
    for (std::uint32_t i : order)
        sorted.push_back(std::move(diagnostics[i]));
    diagnostics = std::move(sorted);
}

// Looks at the gathered diagnostics alone; text in rawErrors_ does not count.
bool ConvReport::hasErrors() const {
    return std::any_of(diagnostics_.begin(), diagnostics_.end(),
                       [](const Diagnostic& d) { return d.severity == Severity::Error; });
}

void ConvReport::write(const Subject& subject, bool json, bool quiet, std::ostream& out,
                       std::ostream& err) {
    sortByPlace(diagnostics_);
    if (json)
        writeJson(subject, quiet, out);
    else
        writeLines(subject, quiet, err);
}

void ConvReport::writeLines(const Subject& subject, bool quiet, std::ostream& err) const {
    // One write: standard error is unbuffered, and a refused CJK catalog
    // gives thousands of lines.
    std::string text = rawErrors_;
    for (const Diagnostic& d : diagnostics_) {
        if (quiet && d.severity == Severity::Note)
            continue;
        text += subject.input;
        if (d.line > 0) {
            text += ':' + std::to_string(d.line);
            if (d.column > 0)
                text += ':' + std::to_string(d.column);
        }
        text += ": ";
        text += diag::severityName(d.severity);
        text += ": ";
        text += d.text;
        text += " [";
        text += codeKind(d.code).code;
        text += "]\n";
    }
    err << text;
}

void ConvReport::writeJson(const Subject& subject, bool quiet, std::ostream& out) const {
    // Both "converted" and "charset" follow from this one string, so they cannot disagree: empty
    // gives false and null.
    const std::string& chosen = subject.charset;
    out << "{\"input\": " << jsonString(subject.input)
        << ", \"output\": " << jsonString(subject.output)
        << ", \"converted\": " << (chosen.empty() ? "false" : "true")
        << ", \"charset\": " << (chosen.empty() ? std::string("null") : jsonString(chosen))
        << ", \"diagnostics\": [";
    // Stays empty until an object is written, so a skipped note leaves no stray comma.
    const char* separator = "";
    // The substitution table's reader gives whole lines of its own.
    if (!rawErrors_.empty()) {
        diag::writeJsonObject({subject.input,
                               0,
                               0,
                               Severity::Error,
                               codeKind(Code::SubstitutionTable).code,
                               rawErrors_,
                               {}},
                              out);
        separator = ", ";
    }
    for (const Diagnostic& d : diagnostics_) {
        if (quiet && d.severity == Severity::Note)
            continue;
        out << separator;
        diag::writeJsonObject(
            {subject.input, d.line, d.column, d.severity, codeKind(d.code).code, d.text, {}}, out);
        separator = ", ";
    }
    out << "]}\n";
}

} // namespace mkt::conv
