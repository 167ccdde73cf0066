// Checks on kept entries that protect a running program: C format
// conversions and line feeds at the ends.
#pragma once

#include <optional>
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

// What is wrong with the line feeds at the start and the end of msgstr
// against msgid, or nothing.
std::optional<std::string> checkLineFeeds(std::string_view msgid, std::string_view msgstr);

} // namespace mkt::check
