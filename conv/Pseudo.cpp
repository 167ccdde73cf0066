// Pseudo-localisation: the look-alikes, the protected runs and a small
// reader of PO and POT entries that keeps their lines.
#include "conv/Pseudo.h"

#include "codepage/CodepageReader.h"
#include "conv/CharsetNames.h"
#include "conv/ConvertRun.h"
#include "conv/MapFile.h"
#include "platform/ReplaceFile.h"
#include "po/PoWriter.h"
#include "text/Utf8.h"

#include <array>
#include <charconv>
#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

namespace mkt::conv {

namespace {

// Each ASCII letter's look-alikes, best first: Latin letters with marks,
// then Cyrillic letters of the same shape for the Cyrillic code pages.
constexpr std::array<std::u32string_view, 52> kLookAlikes{
    U"àáâäåãāăąа",  U"ƀɓḃ",   U"çćčĉċс",     U"ďđð",  U"éèêëēĕėęěе",  U"ƒ",
    U"ĝğġģ",        U"ĥħһ",   U"íìîïĩīĭįıі", U"ĵј",   U"ķĸк",         U"ĺļľŀł",
    U"ṁɱ",          U"ñńņňŉ", U"óòôöõøōŏőо", U"þр",   U"ԛ",           U"ŕŗř",
    U"śŝşšѕ",       U"ţťŧ",   U"úùûüũūŭůűų", U"ѵ",    U"ŵẁẃẅ",        U"х",
    U"ýÿŷу",        U"źżž",   U"ÀÁÂÄÅÃĀĂĄА", U"В",    U"ÇĆČĈĊС",      U"ĎĐÐ",
    U"ÉÈÊËĒĔĖĘĚЕЁ", U"Ƒ",     U"ĜĞĠĢ",       U"ĤĦН",  U"ÍÌÎÏĨĪĬĮİІЇ", U"ĴЈ",
    U"ĶК",          U"ĹĻĽĿŁ", U"М",          U"ÑŃŅŇ", U"ÓÒÔÖÕØŌŎŐО",  U"ÞР",
    U"Ǫ",           U"ŔŖŘ",   U"ŚŜŞŠЅ",      U"ŢŤŦТ", U"ÚÙÛÜŨŪŬŮŰŲ",  U"Ѵ",
    U"ŴẀẂẄ",        U"Х",     U"ÝŸŶУЎ",      U"ŹŻŽ",
};

// Compares against ASCII ranges, so the locale plays no part and bytes from 0x80 up fail whether
// char is signed or not. pseudoText derives its table index from this guarantee.
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Decides which edges of a message stay outside the brackets and what is stripped around a flag
// word.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The length of the run at text[at] that must stay as it is: a format
// directive, a placeholder, a markup tag or an entity; 0 for none.
std::size_t protectedRun(std::string_view text, std::size_t at) {
    // The position must lie inside text, since its character is read at once. A result of 0 tells
    // pseudoText to treat that character like any other.
    std::size_t n = text.size();
    char c = text[at];
    if (c == '%') {
        std::size_t i = at + 1;
        if (i < n && text[i] == '%')
            return 2;
        // The closing parenthesis has to come within 64 characters. Otherwise i stays on the "(",
        // none of the steps below match it, and just the "%" is protected.
        if (i < n && text[i] == '(') { // Python's %(name)s
            std::size_t close = text.find(')', i);
            if (close != std::string_view::npos && close - i < 64)
                i = close + 1;
        }
        // The first digits may be an argument number, as in "%1$s", or a width, as in "%5d". Both
        // merely lengthen the run, so they need not be told apart, and each later part is
        // optional. "%1$-5.2lf" is taken as 1, $, -, 5, .2, l and f, 9 characters with the percent
        // sign.
        auto digits = [&] {
            while (i < n && isDigit(text[i]))
                ++i;
        };
        digits();
        if (i < n && text[i] == '$')
            ++i;
        while (i < n && std::string_view("-+ #0'I").find(text[i]) != std::string_view::npos)
            ++i;
        if (i < n && text[i] == '*')
            ++i;
        digits();
        if (i < n && text[i] == '.') {
            ++i;
            if (i < n && text[i] == '*')
                ++i;
            digits();
        }
        // Two rounds allow for doubled length modifiers such as "ll" in "%lld"; the conversion
        // letter follows.
        for (int k = 0;
             k < 2 && i < n && std::string_view("hlLqjzt").find(text[i]) != std::string_view::npos;
             ++k)
            ++i;
        if (i < n && isLetter(text[i]))
            ++i;
        return i - at;
    }
    if (c == '{') {
        // Counts nesting, so that a placeholder with inner braces is kept up to its own closing
        // brace: in "{a{b}c}" the depth goes 1, 2, 1, 0 and the run is 7 long. If it is not closed
        // within 128 characters the brace is ordinary text.
        int depth = 0;
        for (std::size_t i = at; i < n && i - at < 128; ++i) {
            depth += text[i] == '{';
            depth -= text[i] == '}';
            if (depth == 0)
                return i + 1 - at;
        }
        return 0;
    }
    // A letter, "/" or "!" must follow directly, which leaves the sign in "a < b" alone.
    if (c == '<' && at + 1 < n &&
        (isLetter(text[at + 1]) || text[at + 1] == '/' || text[at + 1] == '!')) {
        std::size_t close = text.find('>', at);
        return close == std::string_view::npos ? 0 : close + 1 - at;
    }
    if (c == '&') {
        // At most 11 letters, digits or "#" may stand between "&" and ";", and at least one must.
        // "&amp;" gives 5, while "&File" has no semicolon and gives 0, so its letters are still
        // replaced.
        std::size_t i = at + 1;
        while (i < n && i - at < 12 && (isLetter(text[i]) || isDigit(text[i]) || text[i] == '#'))
            ++i;
        return i > at + 1 && i < n && text[i] == ';' ? i + 1 - at : 0;
    }
    return 0;
}

// The target's byte for codePoint when the font (if any) draws it.
std::optional<std::uint8_t> drawnByte(std::uint32_t codePoint, const PseudoSettings& settings) {
    // A byte qualifies only if the map's word for it lacks the top bit, which marks bytes the
    // target leaves undefined. Without a font the map alone decides.
    std::optional<std::uint8_t> byte = settings.target.byteFor(codePoint);
    if (!byte || (settings.target.words[*byte] & 0x80000000u) != 0)
        return std::nullopt;
    if (settings.font && !settings.font->hasGlyph(*byte))
        return std::nullopt;
    return byte;
}

// Strips leading blanks and tabs so that indented keywords are recognised. The result is a view
// into the argument, and the end of the line is left as it is.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

// A PO string as the reader decodes it: from the first quote to the closing
// one, with the escapes \" \' \\ \n \t; any other escape is dropped.
std::string decodeString(std::string_view line) {
    // Whatever stands before the first quote is skipped, so the same function reads both a keyword
    // line and a bare continuation line. Text after the closing quote is ignored, and a line
    // without a quote gives an empty string.
    std::string out;
    std::size_t at = line.find('"');
    if (at == std::string_view::npos)
        return out;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] != '\\') {
            out += line[at];
            continue;
        }
        // A backslash at the very end of the line has nothing to escape and ends the string.
        if (++at >= line.size())
            break;
        switch (line[at]) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '"':
        case '\'':
        case '\\':
            out += line[at];
            break;
        default:
            break;
        }
    }
    return out;
}

// One entry of the input: its comment lines and ID lines kept as written.
struct Entry {
    std::vector<std::string> comments;
    // Printed again in place of the decoded strings, so the message ID keeps its escapes and line
    // breaks exactly; the decoded strings below feed pseudoText and the check for undefined bytes.
    std::vector<std::string> idLines;
    std::string msgctxt;
    std::string msgid;
    std::optional<std::string> msgidPlural;
    // Tells an entry with a context and an empty message ID from the file's header, which has no
    // context.
    bool hasContext = false;
    bool hasMsgid = false;
    bool inMsgstr = false;
    std::optional<std::size_t> maxLength;
};

// A flags line without the fuzzy flag; empty when nothing else remains.
std::string withoutFuzzy(std::string_view line) {
    // The line must begin with "#,", as the first two characters are cut off unseen. "#, fuzzy,
    // c-format" becomes "#, c-format", and "#, fuzzy" becomes empty, which the caller takes as no
    // line at all.
    std::string kept;
    std::string_view rest = line.substr(2);
    while (!rest.empty()) {
        std::size_t comma = rest.find(',');
        std::string_view word = rest.substr(0, comma);
        while (!word.empty() && isSpace(word.front()))
            word.remove_prefix(1);
        while (!word.empty() && isSpace(word.back()))
            word.remove_suffix(1);
        if (!word.empty() && word != "fuzzy")
            kept += (kept.empty() ? " " : ", ") + std::string(word);
        // After the last word there is no comma, and dropping the whole rest ends the loop.
        rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
    }
    return kept.empty() ? std::string() : "#," + kept;
}

std::optional<std::size_t> maxLengthFlag(std::string_view line) {
    std::size_t at = line.find("max-length:");
    if (at == std::string_view::npos)
        return std::nullopt;
    // The offset 11 is the length of "max-length:". The number must follow at once:
    // "max-length:40" gives 40, while a blank before the digits or a value too large for size_t
    // gives no limit.
    std::string_view digits = line.substr(at + 11);
    std::size_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end == digits.data())
        return std::nullopt;
    return value;
}

} // namespace

std::string pseudoText(std::string_view text, const PseudoSettings& settings,
                       std::optional<std::size_t> maxLength) {
    // Leading and trailing white space is set aside and put back outside the brackets, so a final
    // line feed in the message ID is still final in the translation.
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    std::string core;
    std::size_t letters = 0; // what the padding lengthens
    for (std::size_t at = begin; at < end;) {
        // Protected runs are copied whole and do not count towards letters, so directives and tags
        // add no padding.
        if (std::size_t run = protectedRun(text, at); run > 0) {
            core.append(text.substr(at, run));
            at += run;
            continue;
        }
        char c = text[at];
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            // A character beyond ASCII in a UTF-8 message ID: its own byte
            // where the target holds it.
            std::uint32_t code = 0;
            // A length of 0 is taken as no valid character: one byte turns into "?" and the loop
            // moves on by one, so it cannot get stuck. A valid character the target lacks also
            // becomes a single "?", however many bytes it had.
            std::size_t length = text::decodeUtf8(text, at, code);
            std::optional<std::uint8_t> own = length ? drawnByte(code, settings) : std::nullopt;
            core += own ? static_cast<char>(*own) : '?';
            at += length ? length : 1;
            ++letters;
            continue;
        }
        ++at;
        if (isLetter(c) || c == ' ')
            ++letters;
        if (!isLetter(c)) {
            core += c;
            continue;
        }
        // The table holds a to z at 0 to 25 and A to Z at 26 to 51: "c" gives 2 and "C" gives 28.
        // Since c is known to be a letter and capitals sort below "a", one comparison is enough.
        std::size_t index =
            c >= 'a' ? static_cast<std::size_t>(c - 'a') : 26 + static_cast<std::size_t>(c - 'A');
        char drawn = c;
        // The candidates are ordered best first, so the first that can be drawn is taken; if none
        // can, the plain letter stays.
        for (char32_t alike : kLookAlikes[index])
            if (std::optional<std::uint8_t> own = drawnByte(alike, settings)) {
                drawn = static_cast<char>(*own);
                break;
            }
        core += drawn;
    }
    // An empty message or one of white space alone goes back unchanged, without brackets.
    if (core.empty())
        return std::string(text);
    // Rounds up, so that short texts grow too: 5 letters at 30 percent give (150 + 99) / 100 = 2.
    std::size_t padding = (letters * settings.expand + 99) / 100;
    // The size so far in the target's bytes: the white space at both ends plus the new core, which
    // may be shorter than the UTF-8 it came from.
    std::size_t size = text.size() - (end - begin) + core.size();
    std::string open = "[";
    std::string close = "]";
    if (maxLength) {
        // What a max-length flag allows: the padding first, then the
        // brackets give way.
        std::size_t room = *maxLength > size ? *maxLength - size : 0;
        if (room < 2) {
            open.clear();
            close.clear();
            padding = 0;
        } else {
            padding = std::min(padding, room - 2);
        }
    }
    if (padding == 1)
        padding = 0; // a space alone pads nothing that shows
    // With expand 30, ISO-8859-1 and no font, " Open %s\n" becomes " [Óþéñ %s ~]\n": four letters
    // and one space count, so the padding is 2, a space and one "~".
    std::string out(text.substr(0, begin));
    out += open + core;
    if (padding > 0)
        out += " " + std::string(padding - 1, '~');
    out += close;
    out.append(text.substr(end));
    return out;
}

std::string pseudoCatalog(std::string_view input, std::string_view code,
                          const PseudoSettings& settings, std::size_t* leftOut) {
    std::string out;
    out += "# Pseudo-translation for \"" + std::string(code) +
           "\" made by convtranslations --pseudo.\n";
    out += "msgid \"\"\nmsgstr \"\"\n";
    out += "\"Language: " + std::string(code) + "\\n\"\n";
    out += "\"MIME-Version: 1.0\\n\"\n";
    out += "\"Content-Type: text/plain; charset=" +
           (settings.charset.empty() ? settings.target.name : settings.charset) + "\\n\"\n";
    out += "\"Content-Transfer-Encoding: 8bit\\n\"\n";
    // Two forms, to match the msgstr[0] and msgstr[1] that flush writes for a plural entry,
    // whatever rule the input had.
    out += "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n";
    Entry entry;
    bool headerSeen = false;
    // The IDs' bytes stay as they are, for the lookups; bytes that the
    // target leaves undefined cannot stand in its file.
    auto undefinedIn = [&](std::string_view text) {
        // Bytes below 0x80 pass whatever the map says. The cast to unsigned char keeps the index
        // into words from going negative.
        for (char c : text)
            if ((settings.target.words[static_cast<unsigned char>(c)] & 0x80000000u) != 0 &&
                static_cast<unsigned char>(c) >= 0x80)
                return true;
        return false;
    };
    // Closes the entry gathered so far in one of three ways: left out and counted, written, or
    // swallowed as the input's header. The entry is reset in each case, and one without a msgid,
    // such as loose comments at the end, vanishes without a trace.
    auto flush = [&] {
        if (entry.hasMsgid && (undefinedIn(entry.msgid) || undefinedIn(entry.msgctxt) ||
                               (entry.msgidPlural && undefinedIn(*entry.msgidPlural)))) {
            if (leftOut)
                ++*leftOut;
        } else if (entry.hasMsgid && (!entry.msgid.empty() || entry.hasContext || headerSeen)) {
            out += '\n';
            // Comments are only read by people: a byte that the target
            // leaves undefined becomes "?".
            for (const std::string& line : entry.comments) {
                for (char c : line)
                    out += undefinedIn(std::string_view(&c, 1)) ? '?' : c;
                out += '\n';
            }
            // These lines were gathered without their carriage return, so the output has plain
            // line feeds even for an input with CRLF.
            for (const std::string& line : entry.idLines)
                out += line + '\n';
            if (entry.msgidPlural) {
                appendPoField(out, "msgstr[0]", pseudoText(entry.msgid, settings, entry.maxLength),
                              PoLayout::Gettext);
                appendPoField(out, "msgstr[1]",
                              pseudoText(*entry.msgidPlural, settings, entry.maxLength),
                              PoLayout::Gettext);
            } else {
                appendPoField(out, "msgstr", pseudoText(entry.msgid, settings, entry.maxLength),
                              PoLayout::Gettext);
            }
        } else if (entry.hasMsgid) {
            headerSeen = true; // the input's header gives way to ours
        }
        entry = Entry{};
    };
    // Remembers which keyword came last, since a continuation line is a bare string that does not
    // say where it belongs. Str also means that the entry is complete and the next keyword or
    // comment starts a new one.
    enum class Field { None, Context, Id, Plural, Str } field = Field::None;
    std::string_view rest = input;
    while (!rest.empty()) {
        // A last line without a line feed is still read: substr then takes the whole rest, and the
        // rest is emptied.
        std::size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string_view text = trimmed(line);
        if (text.starts_with("#~"))
            continue; // obsolete entries stay out
        // A blank line closes an entry only after its msgstr; anywhere else it is skipped, and
        // comments gathered above it stay with the msgid that follows.
        if (text.empty()) {
            if (field == Field::Str) {
                flush();
                field = Field::None;
            }
            continue;
        }
        // A comment after a msgstr belongs to the next entry, so the finished one has to be
        // flushed before the comment is stored.
        if (text.starts_with('#')) {
            if (field == Field::Str) {
                flush();
                field = Field::None;
            }
            if (text.starts_with("#|"))
                continue; // previous msgids belong to fuzzy entries
            // The limit is read from the original line, before the flags are rewritten. If several
            // flag lines carry one, the last counts.
            if (text.starts_with("#,")) {
                if (auto limit = maxLengthFlag(text))
                    entry.maxLength = limit;
                std::string flags = withoutFuzzy(text);
                if (!flags.empty())
                    entry.comments.push_back(flags);
                continue;
            }
            entry.comments.emplace_back(line);
            continue;
        }
        if (text.starts_with('"')) {
            std::string piece = decodeString(text);
            if (field == Field::Context)
                entry.msgctxt += piece;
            else if (field == Field::Id)
                entry.msgid += piece;
            else if (field == Field::Plural)
                *entry.msgidPlural += piece;
            // Strings of a msgstr, and any before the first keyword, are dropped here; the rest
            // are kept as written, indentation included.
            if (field != Field::Str && field != Field::None)
                entry.idLines.emplace_back(line);
            continue;
        }
        // "msgid" is also the beginning of "msgid_plural", so the longer keyword is ruled out
        // first.
        bool context = text.starts_with("msgctxt");
        bool plural = text.starts_with("msgid_plural");
        bool id = !plural && text.starts_with("msgid");
        // Entries may follow one another without a blank line. A msgid after a msgctxt does not
        // flush, as the field is then Context and both belong to one entry.
        if ((context || id) && field == Field::Str)
            flush();
        if (context) {
            field = Field::Context;
            entry.hasContext = true;
            entry.msgctxt = decodeString(text);
        } else if (plural) {
            field = Field::Plural;
            entry.msgidPlural = decodeString(text);
        } else if (id) {
            field = Field::Id;
            entry.hasMsgid = true;
            entry.msgid = decodeString(text);
        } else {
            field = Field::Str; // the input's translations are not used
            continue;
        }
        entry.idLines.emplace_back(line);
    }
    // The last entry has no line after it that would close it.
    flush();
    return out;
}

int runPseudo(const Options& options, Resources& resources, std::ostream& out, std::ostream& err) {
    auto fail = [&](const std::string& message) {
        err << "convtranslations: " << message << '\n';
        return kStatusFailed;
    };
    // The option must be set, as it is dereferenced without a test.
    const std::string& code = *options.pseudo;
    std::string to = options.to;
    // The target's name comes from --to, else from the first map's path, else from the first map
    // preferred for the language, else it is iso-8859-1.
    if (to.empty() && !options.maps.empty())
        to = codepageNameFromPath(options.maps.front());
    if (to.empty()) {
        std::vector<std::string_view> preferred = preferredMapsFor(code);
        to = preferred.empty() ? "iso-8859-1" : std::string(preferred.front());
    }
    if (to == "auto" || to == "custom")
        return usageError(err, "--pseudo needs a charset's map: --to " + to + " is not one");
    std::string why;
    const Target* target = resources.shelf().find(to, why);
    if (!target)
        return fail(why);
    // Declared out here because settings keeps a pointer to it until the catalog is made.
    std::optional<fonts::ByteMetrics> metrics;
    if (options.font) {
        fonts::FontError error;
        std::optional<fonts::Font> font = fonts::readFont(*options.font, error);
        if (!font)
            return usageError(err, *options.font +
                                       (error.line ? ":" + std::to_string(error.line) : "") + ": " +
                                       error.message);
        fonts::CodePoints codePoints;
        // Bytes the target leaves undefined get no code point, so the metrics are built from the
        // defined ones.
        for (unsigned b = 0; b < 256; ++b)
            if ((target->words[b] & 0x80000000u) == 0)
                codePoints[b] = target->words[b];
        metrics.emplace(*font, codePoints);
    }
    // Binary mode keeps the bytes as they are in the file; pseudoCatalog deals with carriage
    // returns itself.
    std::ifstream in(options.input, std::ios::binary);
    if (!in)
        return fail("cannot open \"" + options.input + "\"");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return fail("reading \"" + options.input + "\" failed");
    PseudoSettings settings{*target, metrics ? &*metrics : nullptr, options.expand, {}};
    // --cp-out: the target's map written beside, under the name charset=
    // gives, for a build that adds it to the compiler's arguments.
    if (options.cpOut) {
        // Set before the catalog is made, because its header names this charset. The map file is
        // written first, so it stays in place if writing the catalog fails afterwards.
        settings.charset = codepageNameFromPath(*options.cpOut);
        std::string map = mapFileText(
            "the map of " + target->name + ", for the pseudo-language " + code, target->words);
        if (!replaceFile(*options.cpOut, [&](const WritePiece& write) { return write(map); }))
            return fail("cannot write \"" + *options.cpOut + "\"");
    }
    std::size_t leftOut = 0;
    std::string catalog = pseudoCatalog(text.str(), code, settings, &leftOut);
    if (!replaceFile(options.output, [&](const WritePiece& write) { return write(catalog); }))
        return fail("cannot write \"" + options.output + "\"");
    // Quiet drops this summary, including the number of entries left out; failures still go to
    // err.
    if (!options.quiet)
        out << options.output << ": pseudo-translation for \"" << code << "\" in " << target->name
            << (leftOut == 0
                    ? std::string()
                    : "; " + std::to_string(leftOut) + (leftOut == 1 ? " entry" : " entries") +
                          " left out: a message ID or context holds bytes that " + target->name +
                          " leaves undefined")
            << '\n';
    return kStatusConverted;
}

} // namespace mkt::conv
