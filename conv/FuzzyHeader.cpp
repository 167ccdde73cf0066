#include "conv/FuzzyHeader.h"

#include <string>
#include <string_view>
#include <vector>

namespace mkt::conv {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The flag line without the word that makes the reader take it as fuzzy
// (it looks for "fuzzy" anywhere on a "#," line), each time with its
// separator: "#, fuzzy, c-format" becomes "#, c-format", "#, c-format, fuzzy"
// "#, c-format", "#, fuzzy" "#,". Every other byte of the line stays.
std::string withoutFuzzy(std::string_view line) {
    std::string kept(line);
    constexpr std::string_view kWord = "fuzzy";
    for (std::size_t at = kept.find(kWord, 2); at != std::string::npos; at = kept.find(kWord, 2)) {
        kept.erase(at, kWord.size());
        if (at < kept.size() && kept[at] == ',') {
            std::size_t end = kept.find_first_not_of(" \t", at + 1);
            kept.erase(at, (end == std::string::npos ? kept.size() : end) - at);
            continue;
        }
        std::size_t begin = at;
        while (begin > 2 && (kept[begin - 1] == ' ' || kept[begin - 1] == '\t'))
            --begin;
        if (begin > 2 && kept[begin - 1] == ',')
            --begin;
        while (begin > 2 && (kept[begin - 1] == ' ' || kept[begin - 1] == '\t'))
            --begin;
        kept.erase(begin, at - begin);
    }
    return kept;
}

} // namespace

long unfuzzHeader(Input& input) {
    std::vector<std::size_t> fuzzyLines;
    std::size_t header = input.lines.size();
    for (std::size_t i = 0; i < input.lines.size(); ++i) {
        std::string_view text = input.lines[i].text;
        if (text.starts_with("#,") && text.find("fuzzy") != std::string_view::npos) {
            fuzzyLines.push_back(i);
            continue;
        }
        if (text.starts_with("#") || trimmed(text).empty())
            continue;
        // The first entry: a header when its message ID is empty and goes on
        // in no further string.
        bool continued =
            i + 1 < input.lines.size() && trimmed(input.lines[i + 1].text).starts_with('"');
        if (trimmed(text) == "msgid \"\"" && !continued)
            header = i;
        break;
    }
    if (header == input.lines.size() || fuzzyLines.empty())
        return 0;
    std::string bytes;
    bytes.reserve(input.bytes.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < input.lines.size(); ++i) {
        const SourceLine& line = input.lines[i];
        if (next < fuzzyLines.size() && fuzzyLines[next] == i) {
            bytes += withoutFuzzy(line.text);
            ++next;
        } else {
            bytes += line.text;
        }
        bytes += line.end;
    }
    long first = static_cast<long>(fuzzyLines.front()) + 1;
    input.bytes = std::move(bytes);
    input.lines = splitLines(input.bytes);
    return first;
}

} // namespace mkt::conv
