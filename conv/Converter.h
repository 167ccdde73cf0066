// Rewrites the translation lines of a PO file into a target charset, byte by
// byte where the judge says a line holds text, with substitutions where a
// character has no byte, and gathers what the archive would keep.
#pragma once

#include "conv/ConvReport.h"
#include "conv/Judge.h"
#include "conv/SourceLine.h"
#include "conv/Substitutions.h"
#include "conv/Target.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mkt::conv {

// A placeholder for a character without a byte, in text that the archive
// never holds (and, while judging, in text that fails the conversion).
inline constexpr char kPlaceholder = '?';

// How characters that a target lacks are replaced.
enum class SubstituteMode { Never, Missing, Always };

struct SubstitutionUse {
    std::string to;
    long count = 0;
    long line = 0;
    std::size_t column = 0;
};

// A character without a byte, where it stands in the source.
struct Miss {
    long line;
    std::size_t column;
    std::uint32_t codePoint;
    bool kept; // in text the archive holds
};

struct Conversion {
    std::string text;
    std::vector<Miss> misses;
    std::map<std::uint32_t, SubstitutionUse> substitutions;
    std::vector<std::uint32_t> keptCharacters; // non-ASCII, after substitution; ascending
    std::vector<std::uint64_t> keptSeen;       // a bit per code point in keptCharacters
    std::vector<Diagnostic> invalid;           // bytes that are no UTF-8
    bool displayNameFellBack = false;          // the endonym did not fit: the code instead
    long spelledWithMarks = 0;                 // letters written as base letter + marks
    std::vector<std::uint32_t> spelledLetters; // which, once each
};

// The input, read once.
struct Input {
    std::string bytes;
    std::vector<SourceLine> lines;
    const Target* source = nullptr; // null: UTF-8
    std::vector<std::vector<long>> headers;
};

// The header edits of one conversion.
struct HeaderEdit {
    FieldSpot charset;  // of the first header entry that has the field
    FieldSpot language; // ... and the first that has this one
    // The same fields of the later header entries: the compiler takes the
    // last header's, so every one is rewritten.
    std::vector<FieldSpot> moreCharsets;
    std::vector<FieldSpot> moreLanguages;
    long insertLine = 0; // a Language: field to add at the start of this line's string
    std::optional<std::string> displayName; // UTF-8
};

class Converter {
public:
    Converter(const Input& input, const SubstitutionTable& table) : input_(input), table_(table) {}

    // The characters beyond ASCII of the text the archive keeps, as the judge
    // tells it, ascending: what convert() gathers into every target without
    // substitutions, without writing any text.
    std::vector<std::uint32_t> keptCharacters(const Judge& judge, const HeaderEdit& edit) const;

    // Converts every translation line of input into target; roles from judge.
    Conversion convert(const Target& target, SubstituteMode mode, const Judge& judge,
                       const HeaderEdit& edit, std::string_view charsetName) const;

    // True when target has a byte for codePoint, or bytes for a base letter
    // and combining marks that spell it.
    static bool holds(const Target& target, std::uint32_t codePoint);

    // True when mode replaces codePoint by text that target holds.
    bool substitutes(const Target& target, SubstituteMode mode, std::uint32_t codePoint) const;

    // True when every character of the UTF-8 text has a byte in target,
    // directly or, as mode allows, through its substitution.
    bool fits(const Target& target, SubstituteMode mode, std::string_view text) const;

private:
    void convertLine(std::string_view text, long number, LineRole role, const Target& target,
                     SubstituteMode mode, const HeaderEdit& edit, std::string_view charsetName,
                     Conversion& result) const;
    // Converts UTF-8 text (a display name, a replacement) as if it stood at
    // column, inside a quoted string: a quote, backslash or tab is escaped.
    void convertText(std::string_view text, long number, std::size_t column, bool kept,
                     const Target& target, SubstituteMode mode, Conversion& result) const;
    static void keepCharacter(std::uint32_t codePoint, Conversion& result);
    void convertCharacter(std::uint32_t codePoint, long number, std::size_t column, bool kept,
                          const Target& target, SubstituteMode mode, Conversion& result) const;
    bool canHold(const Target& target, std::string_view text) const;

    const Input& input_;
    const SubstitutionTable& table_;
};

// How many of the conversion's misses are in kept text.
std::size_t keptMisses(const Conversion& conversion);

} // namespace mkt::conv
