// Writing the report as compiler-style lines or as one JSON document.
#include "check/Report.h"

#include <ostream>

namespace mkt::check {

namespace {

// "1 duplicate", "2 duplicates".
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Calls visit(file, diagnostic) for every diagnostic, in report order.
template <typename Visit> void forEachDiagnostic(const CheckReport& report, Visit visit) {
    for (const InputReport& input : report.inputs)
        for (const Diagnostic& diagnostic : input.diagnostics.items())
            visit(input.diagnostics.file(), diagnostic);
    for (const Diagnostic& diagnostic : report.archiveDiagnostics.items())
        visit(report.archiveDiagnostics.file(), diagnostic);
}

void writeDiagnostic(const std::string& file, const Diagnostic& diagnostic, std::ostream& out) {
    out << file;
    if (diagnostic.line != 0) {
        out << ':' << diagnostic.line;
        if (diagnostic.column != 0)
            out << ':' << diagnostic.column;
    }
    out << ": " << severityName(diagnostic.severity) << ": " << diagnostic.message << " ["
        << diagnostic.code << "]\n";
}

// A JSON string: the bytes of text where they form UTF-8, every other byte
// as \u00XX with its value, so that the document stays valid UTF-8.
void writeJsonString(std::string_view text, std::ostream& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    auto escapeByte = [&](unsigned char c) { out << "\\u00" << kHex[c >> 4] << kHex[c & 0xF]; };
    out << '"';
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '"' || c == '\\')
                out << '\\' << static_cast<char>(c);
            else if (c == '\n')
                out << "\\n";
            else if (c == '\t')
                out << "\\t";
            else if (c < 0x20 || c == 0x7F)
                escapeByte(c);
            else
                out << static_cast<char>(c);
            ++i;
            continue;
        }
        // The length of a well-formed UTF-8 sequence starting here, or 0.
        std::size_t length = c >= 0xC2 && c <= 0xDF   ? 2
                             : c >= 0xE0 && c <= 0xEF ? 3
                             : c >= 0xF0 && c <= 0xF4 ? 4
                                                      : 0;
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (valid && length == 3) {
            auto next = static_cast<unsigned char>(text[i + 1]);
            valid = !(c == 0xE0 && next < 0xA0) && !(c == 0xED && next >= 0xA0);
        }
        if (valid && length == 4) {
            auto next = static_cast<unsigned char>(text[i + 1]);
            valid = !(c == 0xF0 && next < 0x90) && !(c == 0xF4 && next >= 0x90);
        }
        if (!valid) {
            escapeByte(c);
            ++i;
            continue;
        }
        out.write(text.data() + i, static_cast<std::streamsize>(length));
        i += length;
    }
    out << '"';
}

std::string_view typeName(InputType type) {
    switch (type) {
    case InputType::Po:
        return "po";
    case InputType::Codepage:
        return "codepage";
    case InputType::Ignored:
        break;
    }
    return "ignored";
}

} // namespace

std::size_t CheckReport::count(Severity severity) const {
    std::size_t total = 0;
    forEachDiagnostic(*this, [&](const std::string&, const Diagnostic& diagnostic) {
        if (diagnostic.severity == severity)
            ++total;
    });
    return total;
}

int CheckReport::status(bool werror) const {
    if (count(Severity::Error) != 0 || (werror && count(Severity::Warning) != 0))
        return 1;
    return 0;
}

std::string summaryOf(const InputReport& input) {
    if (!input.read)
        return "not read";
    const PoCounts& c = input.counts;
    std::string text = std::to_string(c.kept) + " kept; ";
    std::vector<std::string> reasons;
    if (c.fuzzy)
        reasons.push_back(std::to_string(c.fuzzy) + " fuzzy");
    if (c.untranslated)
        reasons.push_back(std::to_string(c.untranslated) + " untranslated");
    if (c.empty)
        reasons.push_back(std::to_string(c.empty) + " empty");
    if (c.duplicates)
        reasons.push_back(counted(c.duplicates, "duplicate", "duplicates"));
    if (c.redundant)
        reasons.push_back(std::to_string(c.redundant) + " redundant");
    if (c.overlong)
        reasons.push_back(std::to_string(c.overlong) + " overlong");
    if (c.missingMsgstr)
        reasons.push_back(std::to_string(c.missingMsgstr) + " without msgstr");
    if (reasons.empty()) {
        text += "nothing left out";
    } else {
        text += "left out: ";
        for (std::size_t i = 0; i < reasons.size(); ++i)
            text += (i ? ", " : "") + reasons[i];
    }
    if (c.plurals)
        text += "; " + counted(c.plurals, "plural", "plurals") + " collapsed";
    return text;
}

void writeText(const CheckReport& report, bool quiet, std::ostream& out) {
    auto shown = [&](const Diagnostic& diagnostic) {
        return !quiet || diagnostic.severity != Severity::Note;
    };
    std::size_t poFiles = 0;
    std::size_t codepageFiles = 0;
    std::size_t kept = 0;
    std::size_t leftOut = 0;
    for (const InputReport& input : report.inputs) {
        for (const Diagnostic& diagnostic : input.diagnostics.items())
            if (shown(diagnostic))
                writeDiagnostic(input.diagnostics.file(), diagnostic, out);
        if (input.type == InputType::Po) {
            ++poFiles;
            kept += input.counts.kept;
            leftOut += input.counts.leftOut();
            if (!quiet)
                out << input.diagnostics.file() << ": " << summaryOf(input) << '\n';
        } else if (input.type == InputType::Codepage) {
            ++codepageFiles;
        }
    }
    for (const Diagnostic& diagnostic : report.archiveDiagnostics.items())
        if (shown(diagnostic))
            writeDiagnostic(report.archiveDiagnostics.file(), diagnostic, out);
    if (quiet)
        return;
    out << "total: " << counted(poFiles, "PO file", "PO files") << ", " << kept << " kept, "
        << leftOut << " left out; " << counted(codepageFiles, "codepage file", "codepage files")
        << "; ";
    if (report.archive.accepted)
        out << "archive " << report.archive.size << " bytes";
    else
        out << "no archive: mktranslations would fail";
    out << "; " << counted(report.count(Severity::Error), "error", "errors") << ", "
        << counted(report.count(Severity::Warning), "warning", "warnings") << ", "
        << counted(report.count(Severity::Note), "note", "notes") << '\n';
}

void writeJson(const CheckReport& report, bool quiet, bool werror, std::ostream& out) {
    out << "{\n  \"diagnostics\": [";
    bool first = true;
    forEachDiagnostic(report, [&](const std::string& file, const Diagnostic& diagnostic) {
        if (quiet && diagnostic.severity == Severity::Note)
            return;
        out << (first ? "\n    " : ",\n    ") << "{\"file\": ";
        first = false;
        writeJsonString(file, out);
        out << ", \"line\": ";
        if (diagnostic.line != 0)
            out << diagnostic.line;
        else
            out << "null";
        out << ", \"column\": ";
        if (diagnostic.column != 0)
            out << diagnostic.column;
        else
            out << "null";
        out << ", \"kind\": \"" << severityName(diagnostic.severity) << "\", \"code\": \""
            << diagnostic.code << "\", \"message\": ";
        writeJsonString(diagnostic.message, out);
        out << '}';
    });
    out << (first ? "],\n" : "\n  ],\n");

    out << "  \"files\": [";
    first = true;
    std::size_t kept = 0;
    std::size_t leftOut = 0;
    for (const InputReport& input : report.inputs) {
        out << (first ? "\n    " : ",\n    ") << "{\"file\": ";
        first = false;
        writeJsonString(input.diagnostics.file(), out);
        out << ", \"type\": \"" << typeName(input.type) << '"';
        if (input.type != InputType::Ignored)
            out << ", \"read\": " << (input.read ? "true" : "false");
        if (input.type == InputType::Codepage && input.read)
            out << ", \"mappings\": " << input.mappings;
        if (input.type == InputType::Po && input.read) {
            const PoCounts& c = input.counts;
            kept += c.kept;
            leftOut += c.leftOut();
            out << ", \"language\": ";
            writeJsonString(input.language, out);
            out << ", \"headers\": " << c.headers << ", \"kept\": " << c.kept
                << ", \"left_out\": {\"fuzzy\": " << c.fuzzy
                << ", \"untranslated\": " << c.untranslated << ", \"empty\": " << c.empty
                << ", \"duplicates\": " << c.duplicates << ", \"redundant\": " << c.redundant
                << ", \"overlong\": " << c.overlong << ", \"missing_msgstr\": " << c.missingMsgstr
                << "}, \"plurals_collapsed\": " << c.plurals << ", \"block_size\": " << input.block;
        }
        out << '}';
    }
    out << (first ? "],\n" : "\n  ],\n");

    const ArchiveReport& archive = report.archive;
    out << "  \"archive\": {\"accepted\": " << (archive.accepted ? "true" : "false")
        << ", \"size\": ";
    if (archive.accepted)
        out << archive.size;
    else
        out << "null";
    out << ", \"limit\": 65535, \"language_names_size\": " << archive.languageNames
        << ", \"codepage_names_size\": " << archive.codepageNames
        << ", \"message_ids_size\": " << archive.messageIds
        << ", \"message_ids\": " << archive.messageCount << "},\n";
    out << "  \"totals\": {\"errors\": " << report.count(Severity::Error)
        << ", \"warnings\": " << report.count(Severity::Warning)
        << ", \"notes\": " << report.count(Severity::Note) << ", \"kept\": " << kept
        << ", \"left_out\": " << leftOut << "},\n";
    out << "  \"status\": " << report.status(werror) << "\n}\n";
}

} // namespace mkt::check
