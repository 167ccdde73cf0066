// --plurals: the entries appended after the last line of the file, what
// keeps a plural entry's forms from being written, and the read-back that
// proves the appendix changes nothing else.
#pragma once

#include "conv/ConvReport.h"
#include "conv/Judge.h"
#include "conv/SourceLine.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mkt::conv {

// --plurals: the entries appended after the last line of the file. For a
// plural entry with singular S, context C and forms F0 ... Fk-1, one entry
// per form i with the context "<04>i<04>C", the message ID S and the
// translation Fi; and once per file the rule, with the context "<04>", the
// message ID "Plural-Forms" and the header's Plural-Forms value.
struct AppendedEntry {
    std::string msgctxt;
    std::string msgid;
    std::string msgstr;
};

// The context of a plural entry's form: "<04>form<04>context".
std::string formContext(std::size_t form, std::string_view context);

// The entries that --plurals appends for the entries facts judged.
std::vector<AppendedEntry> pluralEntries(const Judge& facts);

// The appendix for entries, its lines ended by lineEnd.
std::string appendixText(const std::vector<AppendedEntry>& entries, std::string_view lineEnd);

// What keeps the forms of the kept plural entries from being written,
// reported at its place in lines. False when something is an error.
bool checkPlurals(const Judge& facts, const std::vector<SourceLine>& lines, ConvReport& report);

// text with the entries appended that facts (text's own reading) gives,
// checked by reading it back; nothing after reporting what went wrong.
std::optional<std::string> withPlurals(const std::string& text, const Judge& facts,
                                       std::string_view lineEnd, ConvReport& report);

} // namespace mkt::conv
