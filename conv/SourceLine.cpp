/*
 * Locates things in raw PO text by position: lines come back as views and string spans and field
 * values as offsets, so the caller's bytes must outlive the results. findField works on the lines
 * that splitLines made, while charsetAsRead walks the whole text itself. For the charset it
 * unquotes and parses just the header lines, and turns to a full catalog read when a size limit is
 * reached.
 */
#include "conv/SourceLine.h"

#include "catalog/HeaderField.h"
#include "catalog/LanguageCatalog.h"
#include "catalog/MsgIdSet.h"
#include "po/PoLimits.h"
#include "po/PoReader.h"

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

namespace mkt::conv {

// Text and end of the lines, joined in order, give the input back byte for byte. "a\r\nb" gives
// {"a", "\r\n"} and {"b", ""}. Empty input gives no lines, and a final line feed starts no further
// one.
std::vector<SourceLine> splitLines(std::string_view bytes) {
    std::vector<SourceLine> lines;
    // Counted first: growing by doubling would copy the array again and
    // again. Counted by find (memchr), not byte by byte: lines are long.
    std::size_t count = 1;
    for (std::size_t feed = bytes.find('\n'); feed != std::string_view::npos;
         feed = bytes.find('\n', feed + 1))
        ++count;
    lines.reserve(count);
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t feed = bytes.find('\n', at);
        if (feed == std::string_view::npos) {
            lines.push_back({bytes.substr(at), {}});
            break;
        }
        // The test feed > at keeps the look back inside this line; at the very start of bytes
        // there is nothing before feed.
        std::size_t textEnd = feed > at && bytes[feed - 1] == '\r' ? feed - 1 : feed;
        lines.push_back(
            {bytes.substr(at, textEnd - at), bytes.substr(textEnd, feed + 1 - textEnd)});
        at = feed + 1;
    }
    return lines;
}

// The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and pass for
// controls.
std::size_t findUnwritableControl(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at)
        if (static_cast<unsigned char>(text[at]) < 0x20 && text[at] != '\t')
            return at;
    return std::string_view::npos;
}

TextSpan stringSpan(std::string_view line) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return {};
    std::string_view rest = line.substr(start);
    if (!rest.starts_with('"') && !rest.starts_with("msgstr"))
        return {};
    std::size_t quote = line.find('"', start);
    if (quote == std::string_view::npos)
        return {};
    // The closing quote: the first one after it that an odd run of
    // backslashes does not escape, found by find (memchr).
    std::size_t end = line.find('"', quote + 1);
    for (; end != std::string_view::npos; end = line.find('"', end + 1)) {
        std::size_t slashes = 0;
        // Counts the backslashes right before this quote, never past the opening one. In msgstr
        // "a\"b" the quote at 10 has one and is skipped; the quote at 12 has none, so the span is
        // [8, 12).
        while (end - slashes > quote + 1 && line[end - slashes - 1] == '\\')
            ++slashes;
        if (slashes % 2 == 0)
            break;
    }
    return {quote + 1, end == std::string_view::npos ? line.size() : end};
}

// Entry numbers must lie in 1 to lines.size(); they are not checked here. The key is matched with
// case, from the first quote on, and a value is not followed into the next string.
FieldSpot findField(const std::vector<SourceLine>& lines, const std::vector<long>& entryLines,
                    std::string_view key) {
    for (long number : entryLines) {
        std::string_view text = lines[static_cast<std::size_t>(number - 1)].text;
        std::size_t quote = text.find('"');
        if (quote == std::string_view::npos)
            continue;
        std::size_t at = text.find(key, quote);
        if (at == std::string_view::npos)
            continue;
        std::size_t begin = at + key.size();
        while (begin < text.size() && (text[begin] == ' ' || text[begin] == '\t'))
            ++begin;
        // The value stops at a quote or the escape \n; other escapes are stepped over in pairs, so
        // \" does not end it. For "Language: de\n" with key Language: the spot is [11, 13).
        std::size_t end = begin;
        while (end < text.size() && text[end] != '"' &&
               !(text[end] == '\\' && end + 1 < text.size() && text[end + 1] == 'n'))
            end += text[end] == '\\' && end + 1 < text.size() ? std::size_t{2} : std::size_t{1};
        return {number, begin, end};
    }
    return {};
}

std::string charsetAsRead(std::string_view text, const std::vector<std::vector<long>>& headers) {
    // Only the header lines are looked at, found in one pass.
    std::map<long, std::string_view> wanted;
    for (const std::vector<long>& header : headers)
        for (long number : header)
            wanted[number];
    long number = 1;
    std::size_t at = 0;
    // The map yields line numbers in ascending order, so number and at only move forward. A line
    // beyond the text's end gets an empty view.
    for (auto& [line, view] : wanted) {
        for (; number < line && at < text.size(); ++number) {
            std::size_t feed = text.find('\n', at);
            at = feed == std::string_view::npos ? text.size() : feed + 1;
        }
        std::size_t feed = text.find('\n', at);
        view = text.substr(at, (feed == std::string_view::npos ? text.size() : feed) - at);
        if (view.ends_with('\r'))
            view.remove_suffix(1);
    }
    // A header line or a header at the reader's limit is cut where the
    // reader cuts it: the whole text is then read as the compiler reads it.
    bool atLimit = std::any_of(wanted.begin(), wanted.end(), [](const auto& entry) {
        return entry.second.size() >= kPoTextLimit;
    });
    std::string charset;
    std::ostringstream ignored;
    for (const std::vector<long>& header : headers) {
        std::string value;
        for (long line : header) {
            std::string copy(wanted[line]);
            value += unquotePoLine(copy.data(), ignored);
        }
        atLimit = atLimit || value.size() >= kPoTextLimit;
        // A later header's charset replaces an earlier one; a header without the field leaves the
        // value alone.
        if (std::optional<std::string> found = readHeaderFields(value).charset)
            charset = std::move(*found);
    }
    if (atLimit) {
        MsgIdSet ids;
        std::unique_ptr<LanguageCatalog> catalog = readPoCatalog(text, "as-read.po", ids, ignored);
        return catalog ? catalog->charsetName() : std::string();
    }
    return charset;
}

} // namespace mkt::conv
