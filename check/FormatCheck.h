// Checks on kept entries that protect a running program: the format
// directives of each flagged language, placeholders without flag, and line
// feeds at the ends.
#pragma once

#include "check/Diagnostic.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mkt::check {

// For an entry flagged c-format: what is wrong with the conversions of
// msgstr against those of msgid (count, type, order; positional "%1$s"
// allowed), or nothing when they agree or msgid is no valid format itself.
// A plural entry's form may leave out arguments, since a form for one
// number need not print it.
std::optional<std::string> checkCFormat(std::string_view msgid, std::string_view msgstr,
                                        bool plural);

// For a c-format msgstr: the first directive that prints a percent sign
// with flags, width, precision or length between the two, such as "% %"
// or "%5%" (glibc prints "%", ISO C leaves it undefined), or nothing.
std::optional<std::string_view> loosePercent(std::string_view msgstr);

// The format languages an entry's flags can name, in the order of their
// rows in formatFamilies().
enum class FormatKind : std::uint8_t { C, Python, PythonBrace, Javascript, Qt };

// A set of FormatKind, a bit for each.
using FormatBits = std::uint8_t;

// One format language: its flag ("no-" before it turns the check off), the
// code of its mismatches and its check. A new family is a FormatKind, a row
// (FormatCheck.cpp) and its mismatch code (Diagnostic.h).
struct FormatFamily {
    FormatKind kind;
    std::string_view flag;
    Code mismatch;
    std::optional<std::string> (*check)(std::string_view msgid, std::string_view msgstr,
                                        bool plural);
};

// Every family, in the order of FormatKind.
std::span<const FormatFamily> formatFamilies();

inline const FormatFamily& formatFamily(FormatKind kind) {
    return formatFamilies()[static_cast<std::size_t>(kind)];
}

// The flag that names kind, "c-format" and so on.
inline std::string_view formatFlag(FormatKind kind) {
    return formatFamily(kind).flag;
}

// Whether code is the mismatch code of a format family.
bool isFormatMismatch(Code code);

// What is wrong with msgstr's directives against msgid's in the format
// language kind, or nothing when they agree or msgid is no valid format
// itself. python-format: "%(name)s" by name, "%s" by count, type and order;
// python-brace-format: "{}", "{0}", "{name!r:>10}" by name or position,
// "{{" and "}}" escapes; javascript-format: "%s", "%d", "%1$s" as C is
// checked; qt-format: "%1" to "%99" by number, in any order. A plural form
// may leave out named or numbered arguments.
std::optional<std::string> checkFormat(FormatKind kind, std::string_view msgid,
                                       std::string_view msgstr, bool plural);

// For an entry without format flag: what looks broken in msgstr's "{}"
// placeholders or braces against msgid's, or nothing. Catches a renamed
// "{name}", a dropped "{}" and a stray brace such as "{]}".
std::optional<std::string> checkPlaceholders(std::string_view msgid, std::string_view msgstr);

// What is wrong with the line feeds at the start and the end of msgstr
// against msgid, or nothing.
std::optional<std::string> checkLineFeeds(std::string_view msgid, std::string_view msgstr);

} // namespace mkt::check
