// Diagnostics of checktranslations: what they say, where, and how grave.
#pragma once

#include "diag/Diagnostic.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mkt::check {

using diag::Severity;
using diag::severityName;

// Every kind of diagnostic, in the order of the manual. A code's text, its
// default severity and its meaning live in one table (kDiagnosticKinds
// below), in this order.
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
    EmptyPluralId,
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
    EmptyLanguageCode,
    DuplicateLanguage,
    DuplicateMap,
    // The archive's 16-bit limits.
    ArchiveSize,
    NearLimit,
    OverLimit,
    // Checks of kept entries.
    FormatMismatch,
    LoosePercent,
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
    MaxWidth,
    MissingGlyph,
    Incomplete,
    // Conversion before the check (--charset), last so that the codes
    // before keep their numbers (SARIF's rule indexes).
    ConversionFailed,
    ConversionSkipped,
    // The PO files as a mod over a base archive (--base), after the codes
    // before for the same reason.
    BaseOverride,
    BaseContextWins,
    BaseFormsWin,
    BaseAdditions,
    BaseCharset,
    BaseRefused,
};

inline constexpr std::size_t kCodeCount = static_cast<std::size_t>(Code::BaseRefused) + 1;

// One kind of diagnostic: its stable code, default severity and meaning
// (the row every companion's code table has), and which Code it is.
struct DiagnosticKind : diag::CodeRow {
    Code id;
    // Notes of normal gettext life, counted in the summaries and listed
    // only on request (--list CODE, --verbose).
    bool quiet = false;
};

// Every kind, in the order of Code. A new code is a value of Code and a row
// here; the manual and docs/checktranslations.md are held to this table by
// a test.
inline constexpr std::array kDiagnosticKinds{
    // Entries the archive does not hold.
    DiagnosticKind{{"untranslated", Severity::Note, "an entry with an empty msgstr is left out"},
                   Code::Untranslated,
                   true},
    DiagnosticKind{
        {"fuzzy", Severity::Note, "an entry marked fuzzy is left out"}, Code::Fuzzy, true},
    DiagnosticKind{{"fuzzy-in-word", Severity::Warning,
                    "an entry is left out as fuzzy although \"fuzzy\" stands only inside "
                    "another word of its flags line"},
                   Code::FuzzyInWord},
    DiagnosticKind{{"duplicate", Severity::Error,
                    "an entry repeats the msgid and context of an earlier one with another "
                    "translation; the earlier one is kept"},
                   Code::Duplicate},
    DiagnosticKind{{"duplicate-same", Severity::Warning,
                    "an entry repeats an earlier one, translation included; it is left out"},
                   Code::DuplicateSame},
    DiagnosticKind{{"redundant-context", Severity::Note,
                    "a context entry is left out, or removed later, because its translation "
                    "equals that of the entry without context"},
                   Code::RedundantContext},
    DiagnosticKind{{"overlong-entry", Severity::Warning,
                    "an entry is left out because a line or field holds more characters than "
                    "the PO reader's limit"},
                   Code::OverlongEntry},
    DiagnosticKind{{"empty-translation", Severity::Warning,
                    "an entry is left out because the translation kept is empty although the "
                    "file gives text (an empty last plural form, or only dropped escapes)"},
                   Code::EmptyTranslation},
    DiagnosticKind{{"missing-msgstr", Severity::Warning,
                    "a msgid without msgstr: the next msgid replaces it or the file ends"},
                   Code::MissingMsgstr},
    DiagnosticKind{{"plural-collapsed", Severity::Note,
                    "of a plural entry only the last form is kept, under the plural ID"},
                   Code::PluralCollapsed,
                   true},
    DiagnosticKind{{"empty-plural-id", Severity::Warning,
                    "a plural entry with an empty msgid_plural is left out: mktranslations "
                    "takes it as a header entry"},
                   Code::EmptyPluralId},
    // Text the reader changes.
    DiagnosticKind{{"unsupported-escape", Severity::Warning,
                    "an escape other than \\\" \\' \\\\ \\n \\t is "
                    "dropped"},
                   Code::UnsupportedEscape},
    DiagnosticKind{{"trailing-backslash", Severity::Warning,
                    "a backslash at the end of a line is dropped with what it escapes"},
                   Code::TrailingBackslash},
    DiagnosticKind{{"line-cut", Severity::Warning,
                    "a header line, or the header, is cut at the PO reader's limit"},
                   Code::LineCut},
    DiagnosticKind{{"nul-byte", Severity::Warning, "the text of a line ends at a NUL byte"},
                   Code::NulByte},
    // Lines read otherwise than they look.
    DiagnosticKind{{"indented-keyword", Severity::Warning,
                    "a keyword after white space is read as a continuation line"},
                   Code::IndentedKeyword},
    DiagnosticKind{{"unknown-keyword", Severity::Warning,
                    "a line starts with a word that is no keyword (misspelt, in capitals, or "
                    "with a suffix the reader ignores)"},
                   Code::UnknownKeyword},
    DiagnosticKind{
        {"text-after-string", Severity::Warning, "text after the closing quote is ignored"},
        Code::TextAfterString},
    DiagnosticKind{{"unterminated-string", Severity::Warning,
                    "a string without closing quote runs to the end of the line"},
                   Code::UnterminatedString},
    DiagnosticKind{{"no-string", Severity::Warning,
                    "a keyword line holds no quoted string and no continuation line follows"},
                   Code::NoString},
    DiagnosticKind{{"stray-continuation", Severity::Warning,
                    "a continuation line with no field open is added to the last field, or "
                    "before any keyword to the header"},
                   Code::StrayContinuation},
    DiagnosticKind{{"byte-order-mark", Severity::Warning,
                    "a byte-order mark starts the file, so its first line is no keyword or "
                    "comment line"},
                   Code::ByteOrderMark},
    // The header, the charset and the bytes.
    DiagnosticKind{{"no-header", Severity::Error, "no header entry: the catalog has no charset"},
                   Code::NoHeader},
    DiagnosticKind{{"fuzzy-header", Severity::Error,
                    "the header is marked fuzzy and left out: the catalog has no charset"},
                   Code::FuzzyHeader},
    DiagnosticKind{{"no-language", Severity::Note,
                    "the header has no Language: field; the display name is the code"},
                   Code::NoLanguage},
    DiagnosticKind{{"no-charset", Severity::Error, "the header has no charset="}, Code::NoCharset},
    DiagnosticKind{{"charset-unmapped", Severity::Error,
                    "no codepage file or built-in map serves the charset"},
                   Code::CharsetUnmapped},
    DiagnosticKind{{"multibyte-charset", Severity::Note,
                    "the charset is a multibyte one: how to proceed with an 8-bit archive"},
                   Code::MultibyteCharset},
    DiagnosticKind{{"invalid-utf8", Severity::Error,
                    "a file that declares UTF-8 holds bytes that are no UTF-8"},
                   Code::InvalidUtf8},
    DiagnosticKind{{"undefined-byte", Severity::Error,
                    "a byte that the declared charset's map leaves undefined (or makes a "
                    "control code)"},
                   Code::UndefinedByte},
    DiagnosticKind{{"msgid-bytes-differ", Severity::Error,
                    "a message ID that is not ASCII has other bytes than the same text in "
                    "another catalog, so a lookup by one of them never finds the other"},
                   Code::MsgidBytesDiffer},
    // Codepage files.
    DiagnosticKind{{"malformed-mapping", Severity::Error,
                    "a mapping line without a leading decimal number rejects the file"},
                   Code::MalformedMapping},
    DiagnosticKind{{"number-out-of-range", Severity::Error,
                    "a number beyond the signed 32-bit range rejects the file"},
                   Code::NumberOutOfRange},
    DiagnosticKind{
        {"mapping-count", Severity::Error, "a codepage file holds fewer than 256 mappings"},
        Code::MappingCount},
    DiagnosticKind{{"no-final-newline", Severity::Note, "the last line ends without a line feed"},
                   Code::NoFinalNewline},
    DiagnosticKind{{"glued-number", Severity::Warning,
                    "text glued to a number is ignored (12x reads as 12) and may hide the "
                    "second number"},
                   Code::GluedNumber},
    // Files and arguments.
    DiagnosticKind{{"unreadable", Severity::Error, "a file cannot be opened"}, Code::Unreadable},
    DiagnosticKind{{"read-failed", Severity::Error, "reading a file failed"}, Code::ReadFailed},
    DiagnosticKind{{"ignored-argument", Severity::Warning,
                    "an argument ends in neither po nor cp, so mktranslations ignores it"},
                   Code::IgnoredArgument},
    DiagnosticKind{{"empty-language-code", Severity::Error,
                    "a PO file's name gives an empty language code (the name after the last / "
                    "or \\ up to its first dot), which no loader asks for"},
                   Code::EmptyLanguageCode},
    DiagnosticKind{{"duplicate-language", Severity::Warning,
                    "a second PO file of the same language code: a loader finds only the first"},
                   Code::DuplicateLanguage},
    DiagnosticKind{{"duplicate-map", Severity::Warning,
                    "a second codepage file of the same map name: a loader finds only the first"},
                   Code::DuplicateMap},
    // The archive's 16-bit limits.
    DiagnosticKind{{"archive-size", Severity::Note,
                    "a block's size, or a count, against its limit in the archive format"},
                   Code::ArchiveSize},
    DiagnosticKind{{"near-limit", Severity::Warning, "a block or count above 90 % of its limit"},
                   Code::NearLimit},
    DiagnosticKind{{"over-limit", Severity::Error,
                    "a block or count beyond its limit: mktranslations refuses the archive"},
                   Code::OverLimit},
    // Checks of kept entries.
    DiagnosticKind{{"format-mismatch", Severity::Error,
                    "the conversions of a c-format msgid and its msgstr disagree"},
                   Code::FormatMismatch},
    DiagnosticKind{{"loose-percent", Severity::Warning,
                    "a c-format msgstr prints a percent sign as \"% %\" or \"%5%\", which ISO "
                    "C leaves undefined: write %%"},
                   Code::LoosePercent},
    DiagnosticKind{{"python-format-mismatch", Severity::Error,
                    "the %-directives of a python-format msgid and its msgstr disagree"},
                   Code::PythonFormatMismatch},
    DiagnosticKind{{"python-brace-format-mismatch", Severity::Error,
                    "the {} fields of a python-brace-format msgid and its msgstr disagree"},
                   Code::PythonBraceFormatMismatch},
    DiagnosticKind{{"javascript-format-mismatch", Severity::Error,
                    "the directives of a javascript-format msgid and its msgstr disagree"},
                   Code::JavascriptFormatMismatch},
    DiagnosticKind{{"qt-format-mismatch", Severity::Error,
                    "the %1 to %99 markers of a qt-format msgid and its msgstr disagree"},
                   Code::QtFormatMismatch},
    DiagnosticKind{{"placeholder-mismatch", Severity::Warning,
                    "an entry without format flag whose {} placeholders or braces differ from "
                    "its msgid's"},
                   Code::PlaceholderMismatch},
    DiagnosticKind{{"newline-mismatch", Severity::Warning,
                    "msgid and msgstr disagree on a leading or trailing line feed"},
                   Code::NewlineMismatch},
    DiagnosticKind{{"plural-count", Severity::Warning,
                    "a plural entry has another number of msgstr[N] forms than the header's "
                    "nplurals"},
                   Code::PluralCount},
    DiagnosticKind{{"plural-forms", Severity::Warning,
                    "a file with plural entries has no Plural-Forms header"},
                   Code::PluralForms},
    DiagnosticKind{{"plural-rule", Severity::Error,
                    "the Plural-Forms rule of a file with plural entries does not parse, so a "
                    "loader cannot evaluate it"},
                   Code::PluralRule},
    DiagnosticKind{{"reserved-context", Severity::Error,
                    "a context holds the byte 0x04 but is none of the plural convention's, "
                    "which it could meet"},
                   Code::ReservedContext},
    DiagnosticKind{{"max-length", Severity::Error,
                    "a translation is longer than its max-length:N flag or --max-length allows"},
                   Code::MaxLength},
    DiagnosticKind{{"max-width", Severity::Error,
                    "a translation drawn in the language's font is wider than its "
                    "max-width:PX[:LINES] flag or --max-width allows"},
                   Code::MaxWidth},
    DiagnosticKind{{"missing-glyph", Severity::Error,
                    "a translation holds a byte that the language's font has no glyph for"},
                   Code::MissingGlyph},
    DiagnosticKind{{"incomplete", Severity::Error,
                    "a language's kept entries are fewer than --min-complete asks for"},
                   Code::Incomplete},
    DiagnosticKind{{"conversion-failed", Severity::Error,
                    "with --charset, convtranslations with the same options would refuse the "
                    "file"},
                   Code::ConversionFailed},
    DiagnosticKind{{"conversion-skipped", Severity::Warning,
                    "with --charset auto --fallback skip, no map holds the language, which "
                    "the build leaves out"},
                   Code::ConversionSkipped},
    // The PO files as a mod over a base archive (--base).
    DiagnosticKind{{"base-override", Severity::Note,
                    "with --base, an entry overrides the base's entry of the same message ID "
                    "and context"},
                   Code::BaseOverride},
    DiagnosticKind{{"base-context-wins", Severity::Warning,
                    "with --base, an entry without context that the base's entry of a context "
                    "still beats for that context"},
                   Code::BaseContextWins},
    DiagnosticKind{{"base-forms-win", Severity::Warning,
                    "with --base, a plural entry of which only the last form is kept, whose "
                    "message the base gives forms of: plural lookups take the base's forms"},
                   Code::BaseFormsWin},
    DiagnosticKind{{"base-additions", Severity::Note,
                    "with --base, the message IDs a PO file adds to the base, and its language "
                    "when the base has none of that code"},
                   Code::BaseAdditions},
    DiagnosticKind{{"base-charset", Severity::Error,
                    "with --base, a language's charset differs from the base's: a loader "
                    "refuses the mod over that base"},
                   Code::BaseCharset},
    DiagnosticKind{{"base-refused", Severity::Error, "the archive given to --base does not load"},
                   Code::BaseRefused},
};

static_assert(kDiagnosticKinds.size() == kCodeCount, "one table row per code");

namespace detail {
constexpr bool inCodeOrder() {
    for (std::size_t i = 0; i < kDiagnosticKinds.size(); ++i)
        if (static_cast<std::size_t>(kDiagnosticKinds[i].id) != i)
            return false;
    return true;
}
} // namespace detail
static_assert(detail::inCodeOrder(), "the table's rows follow the order of Code");

inline std::span<const DiagnosticKind> diagnosticKinds() {
    return kDiagnosticKinds;
}

inline const DiagnosticKind& diagnosticKind(Code code) {
    return kDiagnosticKinds[static_cast<std::size_t>(code)];
}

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
    void list(Code code) {
        listed_[static_cast<std::size_t>(code)] = true;
        requested_[static_cast<std::size_t>(code)] = true;
    }
    void listAll() {
        listed_.fill(true);
        requested_.fill(true);
    }
    // --list CODE or --verbose asked for the notes of code one by one.
    bool requested(Code code) const { return requested_[static_cast<std::size_t>(code)]; }
    // A diagnostic of code at severity is shown in the listing.
    bool shown(Code code, Severity severity) const {
        return severity != Severity::Note || listed_[static_cast<std::size_t>(code)];
    }

private:
    std::array<std::optional<Severity>, kCodeCount> severities_;
    std::array<bool, kCodeCount> listed_;
    std::array<bool, kCodeCount> requested_{};
};

// A place that a diagnostic points to besides its own, such as the first
// occurrence of a duplicate.
using RelatedLocation = diag::Related;

// One diagnostic; its file is that of the list holding it.
struct Diagnostic {
    long line = 0;          // from 1; 0 for the file as a whole
    std::size_t column = 0; // byte column from 1; 0 for the whole line
    Severity severity = Severity::Note;
    Code code = Code::Untranslated;
    std::string message;
    std::vector<RelatedLocation> related;
    // max-width: the pixels the text needs, the limit, and how many are
    // too many.
    struct Width {
        std::int64_t width = 0;
        std::int64_t limit = 0;
        std::int64_t overflow = 0;
    };
    std::optional<Width> width;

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

    // Removes the diagnostics at line whose code which() picks.
    void remove(long line, bool (*which)(Code));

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
