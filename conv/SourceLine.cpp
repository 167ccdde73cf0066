#include "conv/SourceLine.h"

namespace mkt::conv {

std::vector<SourceLine> splitLines(std::string_view bytes) {
    std::vector<SourceLine> lines;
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

} // namespace mkt::conv
