#include "conv/VisualOrder.h"

#include "text/Utf8.h"

#include <algorithm>

namespace mkt::conv {

namespace {

// What kept-whole text stands as while the line is reordered: a character
// of the private use area, strong left-to-right and joining nothing.
constexpr std::uint32_t kStandIn = 0xE000;

bool isAsciiLetter(std::uint32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(std::uint32_t c) {
    return c >= '0' && c <= '9';
}
bool isIdentifier(std::uint32_t c) {
    return isAsciiLetter(c) || isDigit(c) || c == '_';
}
bool isHexDigit(std::uint32_t c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool oneOf(std::uint32_t c, std::string_view set) {
    return c < 0x80 && set.find(static_cast<char>(c)) != std::string_view::npos;
}

// The end of the C or Python conversion that starts with the '%' at start.
std::size_t percentEnd(const std::vector<std::uint32_t>& s, std::size_t start) {
    std::size_t at = start + 1;
    auto here = [&] { return at < s.size() ? s[at] : 0u; };
    if (here() == '%')
        return at + 1;
    if (here() == '(') {
        while (at < s.size() && s[at] != ')')
            ++at;
        if (at == s.size())
            return start;
        ++at;
    }
    std::size_t digits = at;
    while (isDigit(here()))
        ++at;
    if (at > digits && here() == '$')
        ++at;
    else
        at = digits;
    while (oneOf(here(), "#0- +'I"))
        ++at;
    auto count = [&] {
        if (here() == '*') {
            ++at;
            std::size_t probe = at;
            while (isDigit(here()))
                ++at;
            if (at > probe && here() == '$')
                ++at;
            else
                at = probe;
            return;
        }
        while (isDigit(here()))
            ++at;
    };
    count();
    if (here() == '.') {
        ++at;
        count();
    }
    if (here() == '<') { // <PRId64> and its kin
        std::size_t close = at + 1;
        while (close < s.size() && isIdentifier(s[close]))
            ++close;
        if (close < s.size() && s[close] == '>')
            return close + 1;
        return start;
    }
    while (oneOf(here(), "hlLqjztZ"))
        ++at;
    if (oneOf(here(), "diouxXeEfFgGaAcspnrbCSj@m"))
        return at + 1;
    return start;
}

// The end of the Qt marker "%1" to "%99" or "%L1" at start.
std::size_t qtEnd(const std::vector<std::uint32_t>& s, std::size_t start) {
    std::size_t at = start + 1;
    if (at < s.size() && s[at] == 'L')
        ++at;
    std::size_t digits = at;
    while (at < s.size() && at < digits + 2 && isDigit(s[at]))
        ++at;
    return at > digits && s[digits] != '0' ? at : start;
}

// The end of the field "{...}" at start, nested braces counted.
std::size_t braceEnd(const std::vector<std::uint32_t>& s, std::size_t start) {
    int depth = 0;
    for (std::size_t at = start; at < s.size(); ++at) {
        if (s[at] == '{')
            ++depth;
        else if (s[at] == '}' && --depth == 0)
            return at + 1;
    }
    return start;
}

std::size_t dollarEnd(const std::vector<std::uint32_t>& s, std::size_t start) {
    std::size_t at = start + 1;
    if (at >= s.size())
        return start;
    if (s[at] == '{') {
        std::size_t end = braceEnd(s, at);
        return end == at ? start : end;
    }
    if (isDigit(s[at]))
        return at + 1;
    if (!isAsciiLetter(s[at]) && s[at] != '_')
        return start;
    while (at < s.size() && isIdentifier(s[at]))
        ++at;
    return at;
}

std::size_t tagEnd(const std::vector<std::uint32_t>& s, std::size_t start) {
    std::size_t at = start + 1;
    if (at >= s.size() || !(isAsciiLetter(s[at]) || oneOf(s[at], "/!?")))
        return start;
    for (; at < s.size(); ++at) {
        if (s[at] == '<')
            return start;
        if (s[at] == '>')
            return at + 1;
    }
    return start;
}

std::size_t entityEnd(const std::vector<std::uint32_t>& s, std::size_t start) {
    std::size_t at = start + 1;
    bool numeric = at < s.size() && s[at] == '#';
    if (numeric) {
        ++at;
        if (at < s.size() && (s[at] == 'x' || s[at] == 'X'))
            ++at;
    }
    std::size_t name = at;
    while (at < s.size() && (numeric ? isHexDigit(s[at]) : isIdentifier(s[at])))
        ++at;
    return at > name && at < s.size() && s[at] == ';' ? at + 1 : start;
}

// True for a kept-whole span [first, last) of s that takes the next
// argument: a "%" conversion without name or number, "{}" or "{:...}".
bool takesNextArgument(const std::vector<std::uint32_t>& s, std::size_t first, std::size_t last) {
    if (last - first < 2)
        return false;
    if (s[first] == '{')
        return s[first + 1] == '}' || s[first + 1] == ':' || s[first + 1] == '!';
    if (s[first] != '%' || s[first + 1] == '%' || s[first + 1] == '(' || isDigit(s[last - 1]))
        return false;
    return std::find(s.begin() + static_cast<std::ptrdiff_t>(first),
                     s.begin() + static_cast<std::ptrdiff_t>(last),
                     '$') == s.begin() + static_cast<std::ptrdiff_t>(last);
}

// One piece of a PO string: a character, an escape that stands for one, the
// "\n" that ends a line of text, or text passed on untouched (another
// escape, a byte that is no UTF-8).
struct Unit {
    std::string_view raw;
    std::uint32_t codePoint = 0;
    std::size_t string = 0; // which of the field's strings holds it
    enum class Kind : std::uint8_t { Character, LineEnd, Opaque } kind = Kind::Character;
};

void readUnits(std::string_view text, std::size_t string, std::vector<Unit>& units) {
    for (std::size_t at = 0; at < text.size();) {
        Unit unit;
        unit.string = string;
        std::size_t length = 1;
        if (text[at] == '\\' && at + 1 < text.size()) {
            char next = text[at + 1];
            length = 2;
            if (next == 'n') {
                unit.kind = Unit::Kind::LineEnd;
            } else if (next == 't' || next == '"' || next == '\\') {
                unit.codePoint = next == 't' ? '\t' : static_cast<std::uint32_t>(next);
            } else {
                unit.kind = Unit::Kind::Opaque;
                auto more = [&](auto accepts, std::size_t most) {
                    while (at + length < text.size() && most-- > 0 &&
                           accepts(static_cast<unsigned char>(text[at + length])))
                        ++length;
                };
                if (next >= '0' && next <= '7')
                    more([](unsigned char c) { return c >= '0' && c <= '7'; }, 2);
                else if (next == 'x')
                    more([](unsigned char c) { return isHexDigit(c); }, std::string_view::npos);
            }
        } else {
            std::uint32_t codePoint = 0;
            std::size_t decoded = text::decodeUtf8(text, at, codePoint);
            if (decoded == 0) {
                unit.kind = Unit::Kind::Opaque;
            } else {
                length = decoded;
                unit.codePoint = codePoint;
            }
        }
        unit.raw = text.substr(at, length);
        units.push_back(unit);
        at += length;
    }
}

// What is drawn: the raw text of some units, or a character that shaping
// or mirroring gave.
struct Token {
    std::string text;
    std::size_t weight = 0; // the units it stands for
};

// The tokens of one line of text, units [begin, end), left to right; none
// for a line that reordering leaves as it is (unchanged set).
std::optional<std::vector<Token>> visualTokens(const std::vector<Unit>& units, std::size_t begin,
                                               std::size_t end, const VisualSettings& settings,
                                               bool& unchanged) {
    std::vector<std::uint32_t> characters;
    for (std::size_t i = begin; i < end; ++i)
        characters.push_back(units[i].kind == Unit::Kind::Opaque ? kStandIn : units[i].codePoint);
    // Each span kept whole, and each opaque unit outside one, is one item
    // of the line handed over; every other unit is an item of its own.
    std::vector<std::pair<std::size_t, std::size_t>> items;
    std::vector<std::uint32_t> line;
    auto spans = keptWholeSpans(characters);
    auto span = spans.begin();
    for (std::size_t i = 0; i < characters.size();) {
        if (span != spans.end() && span->first == i) {
            items.emplace_back(span->first, span->second);
            line.push_back(kStandIn);
            i = span->second;
            ++span;
            continue;
        }
        items.emplace_back(i, i + 1);
        line.push_back(characters[i]);
        ++i;
    }
    std::vector<Token> tokens;
    auto whole = [&](std::size_t item) {
        Token token;
        for (std::size_t i = items[item].first; i < items[item].second; ++i)
            token.text += units[begin + i].raw;
        token.weight = items[item].second - items[item].first;
        return token;
    };
    unchanged = !hasRightToLeft(line);
    if (unchanged)
        return tokens;
    std::optional<VisualLine> visual = reorderLine(line, settings.direction, settings.shape);
    if (!visual)
        return std::nullopt;
    // A directive that takes the next argument ("%s", "{}") must keep its
    // place among the others, or a program's arguments would meet the wrong
    // conversions: those go back into their slots in their own order.
    std::vector<std::size_t> slots;
    std::vector<std::size_t> sequential;
    for (std::size_t v = 0; v < visual->order.size(); ++v) {
        auto [first, last] = items[visual->order[v]];
        if (takesNextArgument(characters, first, last)) {
            slots.push_back(v);
            sequential.push_back(visual->order[v]);
        }
    }
    std::sort(sequential.begin(), sequential.end());
    for (std::size_t k = 0; k < slots.size(); ++k)
        visual->order[slots[k]] = sequential[k];
    for (std::size_t v = 0; v < visual->text.size(); ++v) {
        std::size_t item = visual->order[v];
        // The isolates have done their work once the line is in visual
        // order, and no 8-bit charset holds them.
        if (line[item] >= 0x2066 && line[item] <= 0x2069)
            continue;
        if (line[item] == kStandIn || visual->text[v] == line[item]) {
            tokens.push_back(whole(item));
            continue;
        }
        Token token;
        text::appendUtf8(token.text, visual->text[v]);
        token.weight = 1;
        tokens.push_back(std::move(token));
    }
    return tokens;
}

} // namespace

bool isRightToLeftLanguage(std::string_view code) {
    std::string_view language = code.substr(0, code.find_first_of("_-@."));
    std::string lower;
    for (char c : language)
        lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return std::find(kRightToLeftLanguages.begin(), kRightToLeftLanguages.end(), lower) !=
           kRightToLeftLanguages.end();
}

ParagraphDirection paragraphFor(std::string_view code, std::optional<ParagraphDirection> given) {
    if (given)
        return *given;
    return isRightToLeftLanguage(code) ? ParagraphDirection::Rtl : ParagraphDirection::Auto;
}

std::optional<ParagraphDirection> parseParagraph(std::string_view word) {
    if (word == "ltr")
        return ParagraphDirection::Ltr;
    if (word == "rtl")
        return ParagraphDirection::Rtl;
    if (word == "auto")
        return ParagraphDirection::Auto;
    return std::nullopt;
}

std::vector<std::pair<std::size_t, std::size_t>>
keptWholeSpans(const std::vector<std::uint32_t>& line) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (std::size_t at = 0; at < line.size();) {
        std::size_t end = at;
        std::uint32_t next = at + 1 < line.size() ? line[at + 1] : 0;
        switch (line[at]) {
        case '%':
            end = percentEnd(line, at);
            if (end == at)
                end = qtEnd(line, at);
            break;
        case '{':
            end = next == '{' ? at + 2 : braceEnd(line, at);
            break;
        case '}':
            end = next == '}' ? at + 2 : at;
            break;
        case '$':
            end = dollarEnd(line, at);
            break;
        case '<':
            end = tagEnd(line, at);
            break;
        case '&':
            end = entityEnd(line, at);
            break;
        default:
            break;
        }
        if (end > at) {
            spans.emplace_back(at, end);
            at = end;
        } else {
            ++at;
        }
    }
    return spans;
}

std::optional<std::vector<std::string>> visualStrings(const std::vector<std::string_view>& strings,
                                                      const VisualSettings& settings) {
    std::vector<Unit> units;
    for (std::size_t i = 0; i < strings.size(); ++i)
        readUnits(strings[i], i, units);
    std::vector<std::string> result(strings.size());
    for (std::size_t begin = 0; begin <= units.size();) {
        std::size_t end = begin;
        while (end < units.size() && units[end].kind != Unit::Kind::LineEnd)
            ++end;
        if (end == units.size() && begin == end)
            break;
        bool unchanged = false;
        std::optional<std::vector<Token>> tokens =
            visualTokens(units, begin, end, settings, unchanged);
        if (!tokens)
            return std::nullopt;
        // Untouched, each unit stays in its own string.
        for (std::size_t i = begin; unchanged && i < end; ++i)
            result[units[i].string] += units[i].raw;
        // Each string takes as many units' worth as it held of the line, in
        // drawing order; the line's last string takes what is left.
        auto token = tokens->begin();
        for (std::size_t piece = begin; piece < end;) {
            std::size_t pieceEnd = piece;
            while (pieceEnd < end && units[pieceEnd].string == units[piece].string)
                ++pieceEnd;
            std::string& into = result[units[piece].string];
            std::size_t taken = 0;
            for (; token != tokens->end() && (pieceEnd == end || taken < pieceEnd - piece);
                 ++token) {
                into += token->text;
                taken += token->weight;
            }
            piece = pieceEnd;
        }
        if (end == units.size())
            break;
        result[units[end].string] += units[end].raw;
        begin = end + 1;
    }
    return result;
}

std::optional<std::string> visualText(std::string_view text, const VisualSettings& settings) {
    // As a PO string, with the characters that escapes stand for escaped.
    std::string escaped;
    for (char c : text) {
        if (c == '\\' || c == '"')
            escaped += '\\';
        if (c == '\n') {
            escaped += "\\n";
            continue;
        }
        escaped += c;
    }
    std::optional<std::vector<std::string>> visual = visualStrings({escaped}, settings);
    if (!visual)
        return std::nullopt;
    std::string result;
    const std::string& drawn = visual->front();
    for (std::size_t at = 0; at < drawn.size(); ++at) {
        if (drawn[at] == '\\' && at + 1 < drawn.size()) {
            char next = drawn[++at];
            result += next == 'n' ? '\n' : next == 't' ? '\t' : next;
            continue;
        }
        result += drawn[at];
    }
    return result;
}

std::optional<std::string> visualOrderText(const std::vector<SourceLine>& lines, const Judge& judge,
                                           const VisualSettings& settings) {
    std::string result;
    // The quoted strings of one field: its keyword line and the lines that
    // continue it.
    struct Quoted {
        std::size_t line;
        std::size_t open;  // the first quote
        std::size_t close; // the last quote
    };
    std::vector<Quoted> field;
    std::vector<std::string> rewritten(lines.size());
    std::vector<bool> changed(lines.size(), false);
    auto flush = [&]() -> bool {
        if (field.empty())
            return true;
        std::vector<std::string_view> strings;
        for (const Quoted& quoted : field)
            strings.push_back(
                lines[quoted.line].text.substr(quoted.open + 1, quoted.close - quoted.open - 1));
        std::optional<std::vector<std::string>> visual = visualStrings(strings, settings);
        if (!visual)
            return false;
        for (std::size_t i = 0; i < field.size(); ++i) {
            std::string_view text = lines[field[i].line].text;
            rewritten[field[i].line] = std::string(text.substr(0, field[i].open + 1)) +
                                       (*visual)[i] + std::string(text.substr(field[i].close));
            changed[field[i].line] = true;
        }
        field.clear();
        return true;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view text = lines[i].text;
        std::size_t first = text.find_first_not_of(" \t");
        bool continues = first != std::string_view::npos && text[first] == '"';
        if (judge.roleOf(static_cast<long>(i) + 1) != LineRole::KeptText || !continues)
            if (!flush())
                return std::nullopt;
        if (judge.roleOf(static_cast<long>(i) + 1) != LineRole::KeptText)
            continue;
        std::size_t open = text.find('"');
        std::size_t close = text.rfind('"');
        if (open != std::string_view::npos && close > open)
            field.push_back({i, open, close});
    }
    if (!flush())
        return std::nullopt;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (changed[i])
            result += rewritten[i];
        else
            result += lines[i].text;
        result += lines[i].end;
    }
    return result;
}

} // namespace mkt::conv
