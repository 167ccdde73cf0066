// Writing a field of a PO file: its bytes as quoted strings that the PO
// reader reads back as they were, laid out over lines in one of two ways.
#pragma once

#include <string>
#include <string_view>

namespace mkt {

// How a field's strings are laid out.
enum class PoLayout {
    // As gettext's tools lay it out: one line of at most 79 columns when it
    // fits, else an empty first string and one string per piece, cut after
    // each line feed and, where a piece would pass 77 bytes, after its last
    // space or else between two escapes, not inside a UTF-8 sequence.
    Gettext,
    // One line when the escaped text is at most 900 bytes, else an empty
    // first string and pieces of at most 900 bytes, never inside an escape
    // and not before a UTF-8 continuation byte where it can be helped: far
    // inside the reader's line limit, and the fewest lines.
    LongLines,
};

// text with the four escapes the reader reads back: quote, backslash, line
// feed and tab; every other byte as it is (the reader copies it, a carriage
// return too, since the closing quote stands between it and the line end).
std::string escapePoText(std::string_view text);

// Appends `keyword "text"` to out as layout lays it out, each line ended by
// lineEnd.
void appendPoField(std::string& out, std::string_view keyword, std::string_view text,
                   PoLayout layout, std::string_view lineEnd = "\n");

} // namespace mkt
