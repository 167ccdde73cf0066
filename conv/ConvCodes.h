// convtranslations' diagnostic codes: one table in the companions' form
// (diag/Diagnostic.h), which --list-codes prints and the manual follows.
#pragma once

#include "diag/Diagnostic.h"

#include <array>
#include <cstddef>

namespace mkt::conv {

// Each enumerator's value is also the index of its row in kCodeKinds, so a new code needs its
// enumerator and its row at the same position in both lists. Reordering one list alone stops the
// build at the static_assert below.
enum class Code {
    // Concerns kept text only, where a missing byte is an error. The same lack in text that the
    // archive does not hold is UnmappableDropped, a note, and the character becomes "?".
    Unmappable,
    InvalidUtf8,
    // An 8-bit charset has 256 byte values and ASCII takes 128 of them, so 128 remain for other
    // characters: a 129th distinct one finds no byte.
    CustomTooLarge,
    // Here there were maps to try and each lacked some kept character; NoMap is the case where the
    // folder gave nothing to try.
    NoMapFits,
    NoMap,
    UnknownCharset,
    // No header entry at all, as against NoCharset, where the header is there but lacks the field
    // that names the charset.
    NoHeader,
    NoCharset,
    HeaderCharset,
    Io,
    Usage,
    SubstitutionTable,
    UnmappableDropped,
    Substituted,
    NonAsciiMsgid,
    AutoChosen,
    // The language code itself has no known own name. DisplayNameCode is the later step: a name is
    // known, but the target has no bytes for it.
    NoEndonym,
    DisplayNameCode,
    Converted,
    // The plural codes run from here to PluralsAppended and belong to --plurals. The first six are
    // errors, the last three notes.
    PluralRule,
    ReservedContext,
    PluralContextTooLong,
    // Forms given as msgstr[0], msgstr[2], or with msgstr[1] before msgstr[0], are out of order in
    // this sense.
    PluralIndex,
    PluralDuplicate,
    PluralReadBack,
    PluralNotWritten,
    NoPluralForms,
    PluralsAppended,
    // The input's charset is the obstacle here, before any reordering; VisualOrder reports a line
    // that FriBidi failed on.
    VisualOrderCharset,
    VisualOrder,
    // The opposite direction of Decomposed: e followed by COMBINING OGONEK becomes one letter.
    Composed,
    // Serves targets that hold combining marks instead of ready-made letters. Windows-1258, for
    // one, has ê and a combining acute but no single byte for ế.
    Decomposed,
    FuzzyHeader,
    // The one code with severity Warning: the file is left out because --fallback skip asked for
    // it, so it is not an error.
    Skipped,
    Utf8Kept,
    // Raised for --to utf-8, where the text is to be kept as it is and therefore has to be UTF-8
    // already.
    NotUtf8,
};

// Adds the enumerator to the shared row form. In the table the inner braces fill the CodeRow base
// and the value after them fills id.
struct CodeKind : diag::CodeRow {
    // Lets the static_assert compare a row with its position; the lookup in codeKind goes by index
    // and does not read it.
    Code id;
};

using diag::Severity;

// Every code, in the order of Code.
inline constexpr std::array kCodeKinds{
    CodeKind{{"unmappable", Severity::Error,
              "a character of a kept translation has no byte in the target"},
             Code::Unmappable},
    CodeKind{{"invalid-utf8", Severity::Error, "a byte sequence of the UTF-8 input is no UTF-8"},
             Code::InvalidUtf8},
    CodeKind{{"custom-too-large", Severity::Error,
              "--to custom: more than 128 characters beyond ASCII are kept"},
             Code::CustomTooLarge},
    CodeKind{{"no-map-fits", Severity::Error,
              "--to auto: no map holds every kept character; the closest is named"},
             Code::NoMapFits},
    CodeKind{{"no-map", Severity::Error, "--to auto: the folder holds no map"}, Code::NoMap},
    CodeKind{{"unknown-charset", Severity::Error,
              "the target or the input's charset has no map, or its map cannot be used"},
             Code::UnknownCharset},
    CodeKind{
        {"no-header", Severity::Error, "the file has no header entry that mktranslations reads"},
        Code::NoHeader},
    CodeKind{{"no-charset", Severity::Error, "the header has no charset= field"}, Code::NoCharset},
    CodeKind{{"header-charset", Severity::Error,
              "the rewritten header would not name the target as the compiler reads it"},
             Code::HeaderCharset},
    CodeKind{{"io", Severity::Error, "a file could not be read or written, with the reason"},
             Code::Io},
    CodeKind{{"usage", Severity::Error, "no target charset was given"}, Code::Usage},
    CodeKind{{"substitution-table", Severity::Error,
              "the substitution table could not be read (its own messages follow)"},
             Code::SubstitutionTable},
    CodeKind{{"unmappable-dropped", Severity::Note,
              "a character without a byte in text the archive does not hold becomes \"?\""},
             Code::UnmappableDropped},
    CodeKind{{"substituted", Severity::Note, "a character was replaced, with its count"},
             Code::Substituted},
    CodeKind{{"non-ascii-msgid", Severity::Note, "a kept message ID or context is not ASCII"},
             Code::NonAsciiMsgid},
    CodeKind{{"auto-chosen", Severity::Note, "--to auto chose this map"}, Code::AutoChosen},
    CodeKind{{"no-endonym", Severity::Note,
              "--display-name auto: no own name is known for the language code"},
             Code::NoEndonym},
    CodeKind{{"display-name-code", Severity::Note,
              "the language's own name has no bytes in the target; the code is written"},
             Code::DisplayNameCode},
    CodeKind{{"converted", Severity::Note, "the output was written, in this charset"},
             Code::Converted},
    CodeKind{{"plural-rule", Severity::Error,
              "--plurals: the loader's evaluator refuses the Plural-Forms rule"},
             Code::PluralRule},
    CodeKind{{"reserved-context", Severity::Error, "--plurals: a kept context holds the byte 0x04"},
             Code::ReservedContext},
    CodeKind{{"plural-context-too-long", Severity::Error,
              "--plurals: a form's context would pass the reader's field limit"},
             Code::PluralContextTooLong},
    CodeKind{{"plural-index", Severity::Error,
              "--plurals: the forms are not msgstr[0], msgstr[1], ... in order"},
             Code::PluralIndex},
    CodeKind{{"plural-duplicate", Severity::Error,
              "--plurals: two plural entries share their singular and context"},
             Code::PluralDuplicate},
    CodeKind{{"plural-read-back", Severity::Error,
              "--plurals: the output does not read back as written"},
             Code::PluralReadBack},
    CodeKind{{"plural-not-written", Severity::Note,
              "--plurals: a plural entry's forms are not written, and why"},
             Code::PluralNotWritten},
    CodeKind{{"no-plural-forms", Severity::Note,
              "--plurals: plural entries but no Plural-Forms in the header"},
             Code::NoPluralForms},
    CodeKind{
        {"plurals-appended", Severity::Note, "--plurals: the rule and the forms were appended"},
        Code::PluralsAppended},
    CodeKind{{"visual-order-charset", Severity::Error,
              "--visual-order: right-to-left text in an input that is not UTF-8"},
             Code::VisualOrderCharset},
    CodeKind{{"visual-order", Severity::Error, "--visual-order: FriBidi could not reorder a line"},
             Code::VisualOrder},
    CodeKind{{"composed", Severity::Note,
              "combining marks of translations were composed with the letters before them"},
             Code::Composed},
    CodeKind{{"decomposed", Severity::Note,
              "letters were written as base letter and combining marks, as the target holds them"},
             Code::Decomposed},
    CodeKind{
        {"fuzzy-header", Severity::Note, "the header entry was fuzzy; the output's header is not"},
        Code::FuzzyHeader},
    CodeKind{{"skipped", Severity::Warning,
              "--fallback skip: no map holds the language's text; nothing written"},
             Code::Skipped},
    CodeKind{{"utf-8-kept", Severity::Note,
              "the text was kept in UTF-8, with the byte-by-byte map utf-8"},
             Code::Utf8Kept},
    CodeKind{{"not-utf-8", Severity::Error, "--to utf-8: the input is not UTF-8"}, Code::NotUtf8},
};

// A plain index with no search: Code::NoMap has the value 4, and kCodeKinds[4] is the row
// "no-map". The reference is to a constant with static storage, so it may be kept. The lookup is
// right only while rows and enumerators share one order.
inline constexpr const CodeKind& codeKind(Code code) {
    return kCodeKinds[static_cast<std::size_t>(code)];
}

// The table is in the order of Code.
static_assert([] {
    // Runs at compile time. If the rows "io" and "usage" changed places, row 9 would hold the id
    // 10 and the build would stop.
    for (std::size_t i = 0; i < kCodeKinds.size(); ++i)
        if (static_cast<std::size_t>(kCodeKinds[i].id) != i)
            return false;
    return true;
}());

} // namespace mkt::conv
