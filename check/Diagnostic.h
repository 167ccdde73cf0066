// Diagnostics of checktranslations: what they say, where, and how grave.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mkt::check {

enum class Severity { Note, Warning, Error };

std::string_view severityName(Severity severity);

// Every kind of diagnostic, in the order of the manual. A code's text, its
// default severity and its meaning live in one table (Diagnostic.cpp), in
// this order.
enum class Code : std::uint8_t {
    // Entries the archive does not hold.
    Untranslated,
    Fuzzy,
    FuzzyInWord,
    Duplicate,
    DuplicateSame,
    RedundantContext,
    OverlongEntry,
    EmptyTranslation,
    MissingMsgstr,
    PluralCollapsed,
    // Text the reader changes.
    UnsupportedEscape,
    TrailingBackslash,
    LineCut,
    NulByte,
    // Lines read otherwise than they look.
    IndentedKeyword,
    UnknownKeyword,
    TextAfterString,
    UnterminatedString,
    NoString,
    StrayContinuation,
    ByteOrderMark,
    // The header, the charset and the bytes.
    NoHeader,
    FuzzyHeader,
    NoLanguage,
    NoCharset,
    CharsetUnmapped,
    MultibyteCharset,
    InvalidUtf8,
    UndefinedByte,
    MsgidBytesDiffer,
    // Codepage files.
    MalformedMapping,
    NumberOutOfRange,
    MappingCount,
    NoFinalNewline,
    GluedNumber,
    // Files and arguments.
    Unreadable,
    ReadFailed,
    IgnoredArgument,
    DuplicateLanguage,
    DuplicateMap,
    // The archive's 16-bit limits.
    ArchiveSize,
    NearLimit,
    OverLimit,
    // Checks of kept entries.
    FormatMismatch,
    PythonFormatMismatch,
    PythonBraceFormatMismatch,
    JavascriptFormatMismatch,
    QtFormatMismatch,
    PlaceholderMismatch,
    NewlineMismatch,
    PluralCount,
    PluralForms,
    PluralRule,
    ReservedContext,
    MaxLength,
    Incomplete,
};

inline constexpr std::size_t kCodeCount = static_cast<std::size_t>(Code::Incomplete) + 1;

// One kind of diagnostic: its stable code, its default severity and what it
// means.
struct DiagnosticKind {
    Code id;
    std::string_view code;
    Severity severity;
    std::string_view meaning; // one line, for --list-codes and the manual
    // Notes of normal gettext life, counted in the summaries and listed
    // only on request (--list CODE, --verbose).
    bool quiet = false;
};

// Every kind, in the order of Code.
std::span<const DiagnosticKind> diagnosticKinds();

const DiagnosticKind& diagnosticKind(Code code);

// The code named text; nothing for a name no code has.
std::optional<Code> findCode(std::string_view text);

// What a run makes of each code: its severity, or ignored; and whether its
// notes are listed.
class SeverityPolicy {
public:
    SeverityPolicy();

    // severity nothing: the code is ignored.
    void set(Code code, std::optional<Severity> severity) {
        severities_[static_cast<std::size_t>(code)] = severity;
    }
    std::optional<Severity> severity(Code code) const {
        return severities_[static_cast<std::size_t>(code)];
    }
    void list(Code code) { listed_[static_cast<std::size_t>(code)] = true; }
    void listAll() { listed_.fill(true); }
    // A diagnostic of code at severity is shown in the listing.
    bool shown(Code code, Severity severity) const {
        return severity != Severity::Note || listed_[static_cast<std::size_t>(code)];
    }

private:
    std::array<std::optional<Severity>, kCodeCount> severities_;
    std::array<bool, kCodeCount> listed_;
};

// A place that a diagnostic points to besides its own, such as the first
// occurrence of a duplicate.
struct RelatedLocation {
    std::string file; // empty: the file of the diagnostic
    long line = 0;
    std::string message;
};

// One diagnostic; its file is that of the list holding it.
struct Diagnostic {
    long line = 0;          // from 1; 0 for the file as a whole
    std::size_t column = 0; // byte column from 1; 0 for the whole line
    Severity severity = Severity::Note;
    Code code = Code::Untranslated;
    std::string message;
    std::vector<RelatedLocation> related;

    std::string_view codeName() const { return diagnosticKind(code).code; }
};

// The diagnostics of one argument (or of the archive), kept apart so that
// the report can give them in argument order and then in line order.
class DiagnosticList {
public:
    explicit DiagnosticList(std::string file) : file_(std::move(file)) {}

    // The argument as given, or "translations.dat" for the archive.
    const std::string& file() const { return file_; }

    // Adds a diagnostic of code's default severity; returns it, so that a
    // related location can be added.
    Diagnostic& add(long line, std::size_t column, Code code, std::string message);

    // Removes the diagnostics at line whose code is one of codes.
    void remove(long line, std::initializer_list<Code> codes);

    // Gives every diagnostic the policy's severity and drops those it
    // ignores.
    void apply(const SeverityPolicy& policy);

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
