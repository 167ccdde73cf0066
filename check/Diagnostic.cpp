// The kinds of diagnostic and the per-file lists that collect them.
#include "check/Diagnostic.h"

#include <algorithm>
#include <array>
#include <limits>

namespace mkt::check {

namespace {

using enum Severity;

// Ties each code to its text, default severity and meaning, for the policy, the lists and the name
// lookup below. A row's index must equal the value of its Code, because diagnosticKind indexes the
// table without a search. The array's size is deduced from the rows, which lets the assertions
// below notice a forgotten one. A row that ends in true is quiet: its notes are counted but stay
// out of the listing until they are asked for. To add a kind, put the enumerator and the row at
// the same place.
constexpr std::array kKinds{
    // Entries the archive does not hold.
    DiagnosticKind{Code::Untranslated, "untranslated", Note,
                   "an entry with an empty msgstr is left out", true},
    DiagnosticKind{Code::Fuzzy, "fuzzy", Note, "an entry marked fuzzy is left out", true},
    DiagnosticKind{Code::FuzzyInWord, "fuzzy-in-word", Warning,
                   "an entry is left out as fuzzy although \"fuzzy\" stands only inside "
                   "another word of its flags line"},
    DiagnosticKind{Code::Duplicate, "duplicate", Error,
                   "an entry repeats the msgid and context of an earlier one with another "
                   "translation; the earlier one is kept"},
    DiagnosticKind{Code::DuplicateSame, "duplicate-same", Warning,
                   "an entry repeats an earlier one, translation included; it is left out"},
    DiagnosticKind{Code::RedundantContext, "redundant-context", Note,
                   "a context entry is left out, or removed later, because its translation "
                   "equals that of the entry without context"},
    DiagnosticKind{Code::OverlongEntry, "overlong-entry", Warning,
                   "an entry is left out because a line or field holds more characters than "
                   "the PO reader's limit"},
    DiagnosticKind{Code::EmptyTranslation, "empty-translation", Warning,
                   "an entry is left out because the translation kept is empty although the "
                   "file gives text (an empty last plural form, or only dropped escapes)"},
    DiagnosticKind{Code::MissingMsgstr, "missing-msgstr", Warning,
                   "a msgid without msgstr: the next msgid replaces it or the file ends"},
    DiagnosticKind{Code::PluralCollapsed, "plural-collapsed", Note,
                   "of a plural entry only the last form is kept, under the plural ID", true},
    // Text the reader changes.
    DiagnosticKind{Code::UnsupportedEscape, "unsupported-escape", Warning,
                   "an escape other than \\\" \\' \\\\ \\n \\t is "
                   "dropped"},
    DiagnosticKind{Code::TrailingBackslash, "trailing-backslash", Warning,
                   "a backslash at the end of a line is dropped with what it escapes"},
    DiagnosticKind{Code::LineCut, "line-cut", Warning,
                   "a header line, or the header, is cut at the PO reader's limit"},
    DiagnosticKind{Code::NulByte, "nul-byte", Warning, "the text of a line ends at a NUL byte"},
    // Lines read otherwise than they look.
    DiagnosticKind{Code::IndentedKeyword, "indented-keyword", Warning,
                   "a keyword after white space is read as a continuation line"},
    DiagnosticKind{Code::UnknownKeyword, "unknown-keyword", Warning,
                   "a line starts with a word that is no keyword (misspelt, in capitals, or "
                   "with a suffix the reader ignores)"},
    DiagnosticKind{Code::TextAfterString, "text-after-string", Warning,
                   "text after the closing quote is ignored"},
    DiagnosticKind{Code::UnterminatedString, "unterminated-string", Warning,
                   "a string without closing quote runs to the end of the line"},
    DiagnosticKind{Code::NoString, "no-string", Warning,
                   "a keyword line holds no quoted string and no continuation line follows"},
    DiagnosticKind{Code::StrayContinuation, "stray-continuation", Warning,
                   "a continuation line with no field open is added to the last field, or "
                   "before any keyword to the header"},
    DiagnosticKind{Code::ByteOrderMark, "byte-order-mark", Warning,
                   "a byte-order mark starts the file, so its first line is no keyword or "
                   "comment line"},
    // The header, the charset and the bytes.
    DiagnosticKind{Code::NoHeader, "no-header", Error,
                   "no header entry: the catalog has no charset"},
    DiagnosticKind{Code::FuzzyHeader, "fuzzy-header", Error,
                   "the header is marked fuzzy and left out: the catalog has no charset"},
    DiagnosticKind{Code::NoLanguage, "no-language", Note,
                   "the header has no Language: field; the display name is the code"},
    DiagnosticKind{Code::NoCharset, "no-charset", Error, "the header has no charset="},
    DiagnosticKind{Code::CharsetUnmapped, "charset-unmapped", Error,
                   "no codepage file or built-in map serves the charset"},
    DiagnosticKind{Code::MultibyteCharset, "multibyte-charset", Note,
                   "the charset is a multibyte one: how to proceed with an 8-bit archive"},
    DiagnosticKind{Code::InvalidUtf8, "invalid-utf8", Error,
                   "a file that declares UTF-8 holds bytes that are no UTF-8"},
    DiagnosticKind{Code::UndefinedByte, "undefined-byte", Error,
                   "a byte that the declared charset's map leaves undefined (or makes a "
                   "control code)"},
    DiagnosticKind{Code::MsgidBytesDiffer, "msgid-bytes-differ", Error,
                   "a message ID that is not ASCII has other bytes than the same text in "
                   "another catalog, so a lookup by one of them never finds the other"},
    // Codepage files.
    DiagnosticKind{Code::MalformedMapping, "malformed-mapping", Error,
                   "a mapping line without a leading decimal number rejects the file"},
    DiagnosticKind{Code::NumberOutOfRange, "number-out-of-range", Error,
                   "a number beyond the signed 32-bit range rejects the file"},
    DiagnosticKind{Code::MappingCount, "mapping-count", Error,
                   "a codepage file holds fewer than 256 mappings"},
    DiagnosticKind{Code::NoFinalNewline, "no-final-newline", Note,
                   "the last line ends without a line feed"},
    DiagnosticKind{Code::GluedNumber, "glued-number", Warning,
                   "text glued to a number is ignored (12x reads as 12) and may hide the "
                   "second number"},
    // Files and arguments.
    DiagnosticKind{Code::Unreadable, "unreadable", Error, "a file cannot be opened"},
    DiagnosticKind{Code::ReadFailed, "read-failed", Error, "reading a file failed"},
    DiagnosticKind{Code::IgnoredArgument, "ignored-argument", Warning,
                   "an argument ends in neither po nor cp, so mktranslations ignores it"},
    DiagnosticKind{Code::DuplicateLanguage, "duplicate-language", Warning,
                   "a second PO file of the same language code: a loader finds only the first"},
    DiagnosticKind{Code::DuplicateMap, "duplicate-map", Warning,
                   "a second codepage file of the same map name: a loader finds only the first"},
    // The archive's 16-bit limits.
    DiagnosticKind{Code::ArchiveSize, "archive-size", Note,
                   "a block's size, or a count, against its limit in the archive format"},
    DiagnosticKind{Code::NearLimit, "near-limit", Warning,
                   "a block or count above 90 % of its limit"},
    DiagnosticKind{Code::OverLimit, "over-limit", Error,
                   "a block or count beyond its limit: mktranslations refuses the archive"},
    // Checks of kept entries.
    DiagnosticKind{Code::FormatMismatch, "format-mismatch", Error,
                   "the conversions of a c-format msgid and its msgstr disagree"},
    DiagnosticKind{Code::PythonFormatMismatch, "python-format-mismatch", Error,
                   "the %-directives of a python-format msgid and its msgstr disagree"},
    DiagnosticKind{Code::PythonBraceFormatMismatch, "python-brace-format-mismatch", Error,
                   "the {} fields of a python-brace-format msgid and its msgstr disagree"},
    DiagnosticKind{Code::JavascriptFormatMismatch, "javascript-format-mismatch", Error,
                   "the directives of a javascript-format msgid and its msgstr disagree"},
    DiagnosticKind{Code::QtFormatMismatch, "qt-format-mismatch", Error,
                   "the %1 to %99 markers of a qt-format msgid and its msgstr disagree"},
    DiagnosticKind{Code::PlaceholderMismatch, "placeholder-mismatch", Warning,
                   "an entry without format flag whose {} placeholders or braces differ from "
                   "its msgid's"},
    DiagnosticKind{Code::NewlineMismatch, "newline-mismatch", Warning,
                   "msgid and msgstr disagree on a leading or trailing line feed"},
    DiagnosticKind{Code::PluralCount, "plural-count", Warning,
                   "a plural entry has another number of msgstr[N] forms than the header's "
                   "nplurals"},
    DiagnosticKind{Code::PluralForms, "plural-forms", Warning,
                   "a file with plural entries has no Plural-Forms header"},
    DiagnosticKind{Code::PluralRule, "plural-rule", Error,
                   "the Plural-Forms rule of a file with plural entries does not parse, so a "
                   "loader cannot evaluate it"},
    DiagnosticKind{Code::ReservedContext, "reserved-context", Error,
                   "a context holds the byte 0x04 but is none of the plural convention's, "
                   "which it could meet"},
    DiagnosticKind{Code::MaxLength, "max-length", Error,
                   "a translation is longer than its max-length:N flag or --max-length allows"},
    DiagnosticKind{Code::Incomplete, "incomplete", Error,
                   "a language's kept entries are fewer than --min-complete asks for"},
};

// Catches a code without a row, and also an enumerator added after Incomplete, from which
// kCodeCount is computed. With a size written out in the array's type, a forgotten row would be
// filled with an empty one and go unnoticed.
static_assert(kKinds.size() == kCodeCount, "one table row per code");

// Two swapped rows would pass the count above, yet diagnosticKind would then hand out the wrong
// severity and text. Fuzzy has the value 1, for instance, so the row at index 1 must carry
// Code::Fuzzy. Being constexpr, the check costs nothing at run time.
constexpr bool inCodeOrder() {
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (static_cast<std::size_t>(kKinds[i].id) != i)
            return false;
    return true;
}
static_assert(inCodeOrder(), "the table's rows follow the order of Code");

} // namespace

std::string_view severityName(Severity severity) {
    switch (severity) {
    case Note:
        return "note";
    case Warning:
        return "warning";
    // Error leaves the switch for the return at the end, so that every path returns a value.
    // Without a default label, a compiler can still warn when a new severity is not handled.
    case Error:
        break;
    }
    return "error";
}

// The span points into the static table, so it stays valid for the whole run.
std::span<const DiagnosticKind> diagnosticKinds() {
    return kKinds;
}

// Indexes directly and checks no range, which holds for every enumerator thanks to the two
// assertions above. The reference stays valid for the whole run, which is why Diagnostic::codeName
// can return a view from it.
const DiagnosticKind& diagnosticKind(Code code) {
    return kKinds[static_cast<std::size_t>(code)];
}

// Compares the whole name, case included, against each row in turn: "fuzzy" is found, "Fuzzy" and
// "fuzz" are not. A linear search does for a table this small.
std::optional<Code> findCode(std::string_view text) {
    for (const DiagnosticKind& kind : kKinds)
        if (kind.code == text)
            return kind.id;
    return std::nullopt;
}

// Starts from the table's defaults, which set, list and listAll then change. The array listed_ has
// no initializer of its own, so this loop must reach each element; it does, because the table
// holds one row for each code.
SeverityPolicy::SeverityPolicy() {
    for (const DiagnosticKind& kind : kKinds) {
        severities_[static_cast<std::size_t>(kind.id)] = kind.severity;
        // This flag matters only while the code's severity is Note: shown lets warnings and errors
        // through whatever it holds. A quiet code raised to a warning is therefore listed without
        // a call to list.
        listed_[static_cast<std::size_t>(kind.id)] = !kind.quiet;
    }
}

// Stores the default severity for now; apply puts the run's own in its place. The returned
// reference points into the vector, so a related location must be added before the next add, which
// may move the items.
Diagnostic& DiagnosticList::add(long line, std::size_t column, Code code, std::string message) {
    return items_.emplace_back(
        Diagnostic{line, column, diagnosticKind(code).severity, code, std::move(message), {}});
}

void DiagnosticList::remove(long line, std::initializer_list<Code> codes) {
    std::erase_if(items_, [&](const Diagnostic& diagnostic) {
        return diagnostic.line == line &&
               std::find(codes.begin(), codes.end(), diagnostic.code) != codes.end();
    });
}

void DiagnosticList::apply(const SeverityPolicy& policy) {
    std::erase_if(items_, [&](Diagnostic& diagnostic) {
        std::optional<Severity> severity = policy.severity(diagnostic.code);
        // An empty severity means that the policy ignores the code, so the diagnostic is dropped
        // altogether and not merely hidden.
        if (!severity)
            return true;
        diagnostic.severity = *severity;
        return false;
    });
}

void DiagnosticList::sort() {
    // The sort is stable, so diagnostics at the same line and column keep the order in which they
    // were added.
    std::stable_sort(items_.begin(), items_.end(), [](const Diagnostic& a, const Diagnostic& b) {
        long lineA = a.line == 0 ? std::numeric_limits<long>::max() : a.line;
        long lineB = b.line == 0 ? std::numeric_limits<long>::max() : b.line;
        if (lineA != lineB)
            return lineA < lineB;
        return a.column < b.column;
    });
}

std::string quoted(std::string_view text, std::size_t limit) {
    // The limit counts bytes of the text before escaping, so the result can be longer than the
    // limit. With the default, 60 bytes are given whole, while 61 are cut to 60 and followed by
    // the dots.
    bool cut = text.size() > limit;
    if (cut)
        text = text.substr(0, limit);
    std::string out;
    // The spare bytes hold the two quotes, the three dots and a few escapes, each of which adds
    // one byte; more escapes only make the string grow.
    out.reserve(text.size() + 8);
    out += '"';
    // Plain runs are copied whole; only the few special bytes are escaped.
    for (std::size_t at = 0; at < text.size();) {
        // Traced for a"b: the first search stops at 1, so "a" is copied and the quote is escaped.
        // The next search starts at 2 and finds nothing, so "b" is copied and the loop ends.
        std::size_t special = text.find_first_of("\"\\\n\t\r", at);
        std::size_t run = (special == std::string_view::npos ? text.size() : special) - at;
        out.append(text.substr(at, run));
        at += run;
        // The last run may reach the end with no special byte behind it; without this test the
        // switch would read past the view.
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
        // Only the carriage return is left here. A byte added to the search set above needs its
        // own case, or it would be written as \r.
        default:
            out += "\\r";
            break;
        }
    }
    out += '"';
    // The dots stand outside the quotes, so they can't be taken for part of the text.
    if (cut)
        out += "...";
    return out;
}

} // namespace mkt::check
