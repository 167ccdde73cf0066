// The kinds of diagnostic and the per-file lists that collect them.
#include "check/Diagnostic.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <limits>

namespace mkt::check {

namespace {

using enum Severity;

constexpr std::array kKinds{
    // Entries the archive does not hold.
    DiagnosticKind{"untranslated", Note, "an entry with an empty msgstr is left out"},
    DiagnosticKind{"fuzzy", Warning, "an entry marked fuzzy is left out"},
    DiagnosticKind{"fuzzy-in-word", Warning,
                   "an entry is left out as fuzzy although \"fuzzy\" stands only inside "
                   "another word of its flags line"},
    DiagnosticKind{"duplicate", Error,
                   "an entry repeats the msgid and context of an earlier one with another "
                   "translation; the earlier one is kept"},
    DiagnosticKind{"duplicate-same", Warning,
                   "an entry repeats an earlier one, translation included; it is left out"},
    DiagnosticKind{"redundant-context", Note,
                   "a context entry is left out, or removed later, because its translation "
                   "equals that of the entry without context"},
    DiagnosticKind{"overlong-entry", Error,
                   "an entry is left out because a line or field holds more than 1023 "
                   "characters"},
    DiagnosticKind{"empty-translation", Warning,
                   "an entry is left out because the translation kept is empty although the "
                   "file gives text (an empty last plural form, or only dropped escapes)"},
    DiagnosticKind{"missing-msgstr", Warning,
                   "a msgid without msgstr: the next msgid replaces it or the file ends"},
    DiagnosticKind{"plural-collapsed", Note,
                   "of a plural entry only the last form is kept, under the plural ID"},
    // Text the reader changes.
    DiagnosticKind{"unsupported-escape", Warning,
                   "an escape other than \\\" \\' \\\\ \\n \\t is "
                   "dropped"},
    DiagnosticKind{"trailing-backslash", Warning,
                   "a backslash at the end of a line is dropped with what it escapes"},
    DiagnosticKind{"line-cut", Warning,
                   "a header line, or the header, is cut after 1023 characters"},
    DiagnosticKind{"nul-byte", Warning, "the text of a line ends at a NUL byte"},
    // Lines read otherwise than they look.
    DiagnosticKind{"indented-keyword", Warning,
                   "a keyword after white space is read as a continuation line"},
    DiagnosticKind{"unknown-keyword", Warning,
                   "a line starts with a word that is no keyword (misspelt, in capitals, or "
                   "with a suffix the reader ignores)"},
    DiagnosticKind{"text-after-string", Warning, "text after the closing quote is ignored"},
    DiagnosticKind{"unterminated-string", Warning,
                   "a string without closing quote runs to the end of the line"},
    DiagnosticKind{"no-string", Warning, "a keyword line holds no quoted string"},
    DiagnosticKind{"stray-continuation", Warning,
                   "a continuation line with no field open is added to the last field, or "
                   "before any keyword to the header"},
    DiagnosticKind{"byte-order-mark", Warning,
                   "a byte-order mark starts the file, so its first line is no keyword or "
                   "comment line"},
    // The header and the charset.
    DiagnosticKind{"no-header", Error, "no header entry: the catalog has no charset"},
    DiagnosticKind{"fuzzy-header", Error,
                   "the header is marked fuzzy and left out: the catalog has no charset"},
    DiagnosticKind{"no-language", Note,
                   "the header has no Language: field; the display name is the code"},
    DiagnosticKind{"no-charset", Error, "the header has no charset="},
    DiagnosticKind{"charset-unmapped", Error,
                   "no codepage file or built-in map serves the charset"},
    DiagnosticKind{"multibyte-charset", Note,
                   "the charset is a multibyte one: how to proceed with an 8-bit archive"},
    // Codepage files.
    DiagnosticKind{"malformed-mapping", Error,
                   "a mapping line without a leading decimal number rejects the file"},
    DiagnosticKind{"number-out-of-range", Error,
                   "a number beyond the signed 32-bit range rejects the file"},
    DiagnosticKind{"mapping-count", Error, "a codepage file holds fewer than 256 mappings"},
    DiagnosticKind{"no-final-newline", Note, "the last line ends without a line feed"},
    DiagnosticKind{"glued-number", Warning,
                   "text glued to a number is ignored (12x reads as 12) and may hide the "
                   "second number"},
    // Files and arguments.
    DiagnosticKind{"unreadable", Warning, "a file cannot be opened (an error for a codepage file)"},
    DiagnosticKind{"read-failed", Error, "reading a file failed"},
    DiagnosticKind{"ignored-argument", Note, "an argument ends in neither po nor cp"},
    DiagnosticKind{"duplicate-language", Warning,
                   "a second PO file of the same language code: a loader finds only the first"},
    DiagnosticKind{"duplicate-map", Warning,
                   "a second codepage file of the same map name: a loader finds only the first"},
    // The archive's 16-bit limits.
    DiagnosticKind{"archive-size", Note, "a block's size, or a count, against its limit 65535"},
    DiagnosticKind{"near-limit", Warning, "a block or count above 90 % of its limit"},
    DiagnosticKind{"over-limit", Error,
                   "a block or count beyond its limit: mktranslations refuses the archive"},
    // Checks of kept entries.
    DiagnosticKind{"format-mismatch", Error,
                   "the conversions of a c-format msgid and its msgstr disagree"},
    DiagnosticKind{"newline-mismatch", Warning,
                   "msgid and msgstr disagree on a leading or trailing line feed"},
};

} // namespace

std::string_view severityName(Severity severity) {
    switch (severity) {
    case Note:
        return "note";
    case Warning:
        return "warning";
    case Error:
        break;
    }
    return "error";
}

std::span<const DiagnosticKind> diagnosticKinds() {
    return kKinds;
}

const DiagnosticKind& diagnosticKind(std::string_view code) {
    auto found = std::find_if(kKinds.begin(), kKinds.end(),
                              [&](const DiagnosticKind& kind) { return kind.code == code; });
    assert(found != kKinds.end() && "unknown diagnostic code");
    return *found;
}

void DiagnosticList::add(long line, std::size_t column, std::string_view code,
                         std::string message) {
    add(line, column, code, diagnosticKind(code).severity, std::move(message));
}

void DiagnosticList::add(long line, std::size_t column, std::string_view code, Severity severity,
                         std::string message) {
    items_.push_back(
        Diagnostic{line, column, severity, diagnosticKind(code).code, std::move(message)});
}

void DiagnosticList::remove(long line, std::initializer_list<std::string_view> codes) {
    std::erase_if(items_, [&](const Diagnostic& diagnostic) {
        return diagnostic.line == line &&
               std::find(codes.begin(), codes.end(), diagnostic.code) != codes.end();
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
        if (at == text.size())
            break;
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
