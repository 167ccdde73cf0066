#include "conv/SourceLine.h"

#include "catalog/HeaderField.h"
#include "po/PoReader.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace mkt::conv {

std::vector<SourceLine> splitLines(std::string_view bytes) {
    std::vector<SourceLine> lines;
    // Counted first: growing by doubling would copy the array again and again.
    lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t feed = bytes.find('\n', at);
        if (feed == std::string_view::npos) {
            lines.push_back({bytes.substr(at), {}});
            break;
        }
        std::size_t textEnd = feed > at && bytes[feed - 1] == '\r' ? feed - 1 : feed;
        lines.push_back(
            {bytes.substr(at, textEnd - at), bytes.substr(textEnd, feed + 1 - textEnd)});
        at = feed + 1;
    }
    return lines;
}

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
    std::size_t end = quote + 1;
    while (end < line.size() && line[end] != '"')
        end += line[end] == '\\' && end + 1 < line.size() ? std::size_t{2} : std::size_t{1};
    return {quote + 1, std::min(end, line.size())};
}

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
    std::string charset;
    std::ostringstream ignored;
    for (const std::vector<long>& header : headers) {
        std::string value;
        for (long line : header) {
            std::string copy(wanted[line]);
            value += unquotePoLine(copy.data(), ignored);
        }
        if (std::optional<std::string> found = readHeaderFields(value).charset)
            charset = std::move(*found);
    }
    return charset;
}

} // namespace mkt::conv
