// Format strings as printf, Python, JavaScript and Qt read them, reduced to
// what each consumes.
#include "check/FormatCheck.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <memory_resource>
#include <set>
#include <vector>

namespace mkt::check {

namespace {

// One argument that a format consumes: its type and the directive that
// asks for it, as written.
struct Type {
    // Both views point into the parsed text or at string literals, so a Type must not outlive the
    // text it came from.
    std::string_view length; // the length modifier where it changes the type, or a macro's suffix
    std::string_view base;   // empty: no directive takes this position

    // Both parts count: "%ld" gives "l" with "int" and differs from "%d", while "%x" and "%u" both
    // give a bare "unsigned int" and are equal.
    bool operator==(const Type&) const = default;
    // For messages only: length "l" and base "int" read "l int", and without a length the base
    // stands alone.
    std::string name() const {
        return length.empty() ? std::string(base) : std::string(length) + " " + std::string(base);
    }
};

// A default-constructed Argument has an empty base and so marks a position that no directive
// takes.
struct Argument {
    Type type;
    std::string_view directive;
};

struct Parsed {
    // The vector keeps this resource for its whole life, so the memory must outlive the Parsed.
    explicit Parsed(std::pmr::memory_resource* memory) : arguments(memory) {}
    // Index 0 holds argument 1. "%2$s" alone leaves two entries, the first with an empty base, so
    // readers must test the base before they use an entry.
    std::pmr::vector<Argument> arguments; // by position, from 1
    // When this is set, the parse stopped early and the arguments are incomplete.
    std::optional<std::string> error;
    // The first '%' conversion with something between the percent signs.
    std::optional<std::string_view> loosePercent;
};

// Compares against ASCII directly, so neither the locale nor a negative char from a UTF-8 byte
// matters.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The flag characters of a C conversion.
bool isFlagChar(char c) {
    switch (c) {
    case '-':
    case '+':
    case ' ':
    case '#':
    case '0':
    case '\'':
    case 'I':
        return true;
    default:
        return false;
    }
}

// The size of the length modifier at at: hh, ll, h, l, L, q, j, z, Z or t;
// 0 when none stands there.
std::size_t lengthModifierSize(std::string_view text, std::size_t at) {
    if (at >= text.size())
        return 0;
    switch (text[at]) {
    case 'h':
    case 'l':
        // Only a doubled letter makes two bytes: "hhd" gives 2, "hd" gives 1, and "hld" gives 1
        // with the 'l' left for the caller.
        return at + 1 < text.size() && text[at + 1] == text[at] ? 2 : 1;
    case 'L':
    case 'q':
    case 'j':
    case 'z':
    case 'Z':
    case 't':
        return 1;
    default:
        return 0;
    }
}

// Reads decimal digits at at; nothing when none stand there.
std::optional<std::size_t> readNumber(std::string_view text, std::size_t& at) {
    std::size_t start = at;
    std::size_t value = 0;
    // At most nine digits are read, so the value stays at or below 999999999 and cannot overflow.
    // A tenth digit is left at at for the caller to meet.
    while (at < text.size() && isDigit(text[at]) && at - start < 9)
        value = value * 10 + static_cast<std::size_t>(text[at++] - '0');
    if (at == start)
        return std::nullopt;
    return value;
}

// The type of a conversion with a length modifier, or nothing when
// conversion is no C conversion. "l int", "hh unsigned int": the modifier
// stays in the type where it changes it.
std::optional<Type> conversionType(std::string_view length, char conversion) {
    // "%lc" and "%ls" get the same types as "%C" and "%S" below, so msgid and msgstr may use
    // either spelling.
    if (length == "l" && (conversion == 'c' || conversion == 's'))
        return Type{{}, conversion == 'c' ? "wint_t" : "wchar_t *"};
    switch (conversion) {
    case 'd':
    case 'i':
        return Type{length, "int"};
    // The four unsigned conversions share one type, since they differ only in how the value is
    // printed; a translation may turn "%x" into "%u".
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        return Type{length, "unsigned int"};
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        // Only "L" changes a floating argument. "%lf" and "%f" both consume a double, so the "l"
        // is dropped and the two compare equal.
        return Type{{}, length == "L" ? "long double" : "double"};
    case 'c':
        return Type{{}, "char"};
    case 'C':
        return Type{{}, "wint_t"};
    case 's':
        return Type{{}, "char *"};
    case 'S':
        return Type{{}, "wchar_t *"};
    case 'p':
        return Type{{}, "void *"};
    case 'n':
        return Type{length, "int *"};
    default:
        return std::nullopt;
    }
}

// Walks one text once and collects what it consumes. An object serves for a single parse(),
// because the style, the running number and the result carry over and parse() moves the result
// out.
class FormatParser {
public:
    // The arguments' array comes from memory.
    FormatParser(std::string_view text, std::pmr::memory_resource* memory)
        : text_(text), result_(memory) {}

    // Looks for each '%' in turn and hands everything but "%%" to directive(), which files
    // arguments through take(). The loop ends at the first error.
    Parsed parse() {
        for (std::size_t at = text_.find('%'); at != std::string_view::npos && !result_.error;
             at = text_.find('%', at + 1)) {
            std::size_t start = at++;
            // Here at stands on the second '%', and the search resumes one byte later, so in "%%d"
            // the second percent sign does not start a "%d".
            if (at < text_.size() && text_[at] == '%')
                continue;
            // directive() gets a copy of at, so the search goes on right behind the byte after the
            // '%' unless resume_ says otherwise.
            directive(start, at);
            // In "%5%d" the '%' at byte 2 closes the directive and resume_ is 2, so the search
            // goes on at byte 3. Without this the closing sign would be read again as the start of
            // "%d".
            at = std::max(at, resume_);
        }
        // A member is not moved on return by itself; the explicit move spares a copy, and the
        // moved vector keeps its memory resource.
        return std::move(result_);
    }

private:
    // The first message wins. Callers may run on for a while after a failure, and what they report
    // then would only be a consequence of it.
    void fail(std::string message) {
        if (!result_.error)
            result_.error = std::move(message);
    }

    // An explicit position "N$" at at, or nothing (at unchanged).
    std::optional<std::size_t> position(std::size_t& at) {
        // The probe reads ahead because digits may as well be a width: in "%10d" no '$' follows
        // the 10, so at stays put and starOrDigits() reads the digits again.
        std::size_t probe = at;
        std::optional<std::size_t> number = readNumber(text_, probe);
        if (!number || probe >= text_.size() || text_[probe] != '$')
            return std::nullopt;
        at = probe + 1;
        if (*number == 0)
            fail("argument number 0");
        return number;
    }

    // Files one consumed argument under its position. The first call settles whether the text
    // numbers its arguments, and later calls must agree, as "%1$s %s" has no defined meaning in C.
    void take(std::optional<std::size_t> explicitPosition, Type type, std::string_view directive) {
        bool positional = explicitPosition.has_value();
        if (style_ == Style::Unknown)
            style_ = positional ? Style::Positional : Style::Sequential;
        else if ((style_ == Style::Positional) != positional)
            return fail("numbered and unnumbered arguments mixed in \"" + std::string(directive) +
                        "\"");
        // next_ is raised before use, so unnumbered arguments count from 1 just as "N$" does, and
        // "%s %d" fills the same entries as "%1$s %2$d".
        std::size_t index = positional ? *explicitPosition : ++next_;
        // Bounds the resize below: without it "%999999999$d" would ask for an array of that many
        // arguments.
        if (index > 1000)
            return fail("argument number too large");
        if (result_.arguments.size() < index)
            result_.arguments.resize(index);
        Argument& argument = result_.arguments[index - 1];
        // An argument may be used more than once but has only one type: "%1$d %1$s" fails with
        // "argument 1 is used as int and as char *". The empty base of a fresh entry matches
        // anything.
        if (!argument.type.base.empty() && argument.type != type)
            return fail("argument " + std::to_string(index) + " is used as " +
                        argument.type.name() + " and as " + type.name());
        argument.type = type;
        argument.directive = directive;
    }

    // The width or precision at at: digits, or "*" with its own argument.
    void starOrDigits(std::size_t& at, std::string_view directive) {
        if (at < text_.size() && text_[at] == '*') {
            ++at;
            std::optional<std::size_t> own = position(at);
            take(own, Type{{}, "int"}, directive);
            return;
        }
        // The number is dropped, since a written width or precision consumes nothing. No digits at
        // all are fine too, which admits "%.f".
        readNumber(text_, at);
    }

    // Reads one directive in the order C prescribes: position, flags, width, precision, length,
    // conversion. start is the '%' and at the byte after it.
    void directive(std::size_t start, std::size_t at) {
        // Most directives are a conversion right after the '%'.
        if (at < text_.size())
            if (std::optional<Type> plain = conversionType({}, text_[at]))
                return take(std::nullopt, *plain, text_.substr(start, at + 1 - start));
        // The position has to be tried before the flags, since both it and a width may start with
        // digits. A '0' that leads a width is then taken as a flag: "%05d" is flag '0' and width
        // 5.
        std::optional<std::size_t> own = position(at);
        while (at < text_.size() && isFlagChar(text_[at]))
            ++at;
        std::string_view soFar = text_.substr(start, at - start);
        starOrDigits(at, soFar);
        if (at < text_.size() && text_[at] == '.') {
            ++at;
            starOrDigits(at, text_.substr(start, at - start));
        }
        std::size_t lengthStart = at;
        at += lengthModifierSize(text_, at);
        std::string_view length = text_.substr(lengthStart, at - lengthStart);
        // The older spellings "q" and "Z" are mapped to "ll" and "z", so that "%qd" matches "%lld"
        // and "%Zu" matches "%zu".
        if (length == "q")
            length = "ll";
        if (length == "Z")
            length = "z";
        // Reached when the text stops anywhere before the conversion, be it a lone "%" at the end
        // or "%-5l".
        if (at >= text_.size())
            return fail("\"" + std::string(text_.substr(start)) + "\" ends without conversion");
        char conversion = text_[at];
        if (conversion == '<') {
            // <inttypes.h> macros, as gettext writes them: %<PRId64>.
            std::size_t close = text_.find('>', at);
            if (close == std::string_view::npos)
                return fail("\"" + std::string(text_.substr(start)) + "\" is not closed by '>'");
            std::string_view macro = text_.substr(at + 1, close - at - 1);
            at = close;
            // Four characters are the least that hold "PRI" and the conversion letter read from
            // macro[3] below.
            if (!macro.starts_with("PRI") || macro.size() < 4)
                return fail("unknown macro <" + std::string(macro) + ">");
            std::optional<Type> type = conversionType("", macro[3]);
            if (!type)
                return fail("unknown macro <" + std::string(macro) + ">");
            // The suffix takes the place of a length modifier: "PRId64" has the letter 'd' and the
            // suffix "64", which gives "64 int". It therefore matches another "%<PRId64>" but not
            // "%ld" or "%lld", whose size depends on the platform.
            type->length = macro.substr(4);
            return take(own, *type, text_.substr(start, at + 1 - start));
        }
        if (conversion == 'm')
            return; // glibc: the text of errno, no argument
        if (conversion == '%') {
            // "% %", "%5%": glibc prints a percent sign, ISO C leaves it
            // undefined; no argument either way.
            if (!result_.loosePercent)
                result_.loosePercent = text_.substr(start, at + 1 - start);
            resume_ = at; // the closing '%' starts no directive
            return;
        }
        // Unlike the shortcut at the top, this call passes the length modifier, so "%ld" ends up
        // as "l int".
        std::optional<Type> type = conversionType(length, conversion);
        if (!type)
            return fail("\"" + std::string(text_.substr(start, at + 1 - start)) +
                        "\" is no C conversion");
        take(own, *type, text_.substr(start, at + 1 - start));
    }

    // Unknown lasts until the first argument is taken; directives that consume nothing do not
    // settle the style.
    enum class Style { Unknown, Sequential, Positional };

    std::string_view text_;
    Parsed result_;
    Style style_ = Style::Unknown;
    // The number of the last unnumbered argument, stars included.
    std::size_t next_ = 0;
    std::size_t resume_ = 0; // the scan goes on after this byte
};

std::string countOf(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " argument" : " arguments");
}

// Python's %-formats and the javascript-format of gettext: directives
// reduced to a class of argument, by position or, for Python, by name.
enum class ArgClass { Integer, Float, Character, String, Json };

// The switch has no default, so a compiler can warn when a new class is not handled. String leaves
// the switch for the return at the end, which gives every path a value.
std::string_view className(ArgClass type) {
    switch (type) {
    case ArgClass::Integer:
        return "integer";
    case ArgClass::Float:
        return "float";
    case ArgClass::Character:
        return "character";
    case ArgClass::Json:
        return "JSON";
    case ArgClass::String:
        break;
    }
    return "string";
}

// An empty text marks a position that no directive takes, as the empty base does for C.
struct PercentDirective {
    std::string_view text; // as written
    std::string_view name; // Python's %(name)s; empty otherwise
    ArgClass type = ArgClass::String;
};

struct PercentParsed {
    std::vector<PercentDirective> positional; // in order; javascript: by position from 1
    // The first directive with a name is the one kept, and it is the one that messages quote.
    std::map<std::string_view, PercentDirective> named;
    std::optional<std::string> error;
};

// Nothing means that the letter is no conversion in this language. Python's 'r' and 'a' turn any
// value into text, so they count as strings; 'j' and 'b' exist for JavaScript only.
std::optional<ArgClass> percentClass(FormatKind kind, char conversion) {
    switch (conversion) {
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        return ArgClass::Integer;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
        return ArgClass::Float;
    case 'c':
        return ArgClass::Character;
    case 's':
        return ArgClass::String;
    case 'r':
    case 'a':
        if (kind == FormatKind::Python)
            return ArgClass::String;
        return std::nullopt;
    case 'j':
        if (kind == FormatKind::Javascript)
            return ArgClass::Json;
        return std::nullopt;
    case 'b':
        if (kind == FormatKind::Javascript)
            return ArgClass::Integer;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// One scanner serves both languages: names in parentheses and length modifiers are read for Python
// only, "N$" positions for JavaScript only. Like the C parser it stops at the first error, and the
// result is then incomplete.
PercentParsed parsePercent(FormatKind kind, std::string_view text) {
    PercentParsed result;
    bool javascript = kind == FormatKind::Javascript;
    // Keyed covers Python's names and JavaScript's numbers alike; one call of this parser can meet
    // only one of the two.
    enum class Style { Unknown, Sequential, Keyed } style = Style::Unknown;
    std::size_t next = 0;
    auto fail = [&](std::string message) {
        if (!result.error)
            result.error = std::move(message);
    };
    // Files a directive by name or by position, after checking that the text does not mix keyed
    // and plain directives.
    auto store = [&](std::optional<std::size_t> position, PercentDirective directive) {
        bool keyed = position.has_value() || !directive.name.empty();
        if (style == Style::Unknown)
            style = keyed ? Style::Keyed : Style::Sequential;
        else if ((style == Style::Keyed) != keyed)
            return fail("named and unnamed directives mixed in \"" + std::string(directive.text) +
                        "\"");
        if (!directive.name.empty()) {
            // emplace leaves an existing entry alone, so a repeated name is only compared with the
            // first. A string directive goes with any class: "%(n)d %(n)s" passes, "%(n)d %(n)f"
            // fails.
            auto [at, inserted] = result.named.emplace(directive.name, directive);
            if (!inserted && at->second.type != directive.type &&
                directive.type != ArgClass::String && at->second.type != ArgClass::String)
                fail("\"" + std::string(directive.name) + "\" is used as " +
                     std::string(className(at->second.type)) + " and as " +
                     std::string(className(directive.type)));
            return;
        }
        std::size_t index = position ? *position : ++next;
        // Zero would index before the start of the vector, and the upper bound keeps a huge number
        // from growing it without limit.
        if (index == 0 || index > 1000)
            return fail("argument number out of range");
        if (result.positional.size() < index)
            result.positional.resize(index);
        result.positional[index - 1] = directive;
    };
    for (std::size_t at = 0; at < text.size() && !result.error; ++at) {
        if (text[at] != '%')
            continue;
        std::size_t start = at++;
        // at is on the second '%' here, and the loop's own step moves past it.
        if (at < text.size() && text[at] == '%')
            continue;
        std::string_view name;
        std::optional<std::size_t> position;
        if (kind == FormatKind::Python && at < text.size() && text[at] == '(') {
            std::size_t close = text.find(')', at);
            if (close == std::string_view::npos) {
                fail("\"" + std::string(text.substr(start)) + "\" is not closed by ')'");
                break;
            }
            name = text.substr(at + 1, close - at - 1);
            at = close + 1;
        } else if (javascript) {
            // Reads ahead as the C parser does: without a '$' the digits are a width and stay
            // unread for widthOrPrecision().
            std::size_t probe = at;
            std::optional<std::size_t> number = readNumber(text, probe);
            if (number && probe < text.size() && text[probe] == '$') {
                position = number;
                at = probe + 1;
            }
        }
        // gjs, as msgfmt, also takes glibc's 'I' (locale digits) as a flag.
        std::string_view flags = javascript ? "#0- +I" : "#0- +";
        while (at < text.size() && flags.find(text[at]) != std::string_view::npos)
            ++at;
        auto widthOrPrecision = [&] {
            if (at < text.size() && text[at] == '*') {
                ++at;
                // A star takes the next argument in order, and there is no such order when
                // arguments are picked by name or number.
                if (!name.empty() || position)
                    fail("\"*\" with a named or numbered directive");
                else
                    store(std::nullopt, PercentDirective{"*", {}, ArgClass::Integer});
                return;
            }
            readNumber(text, at);
        };
        widthOrPrecision();
        if (at < text.size() && text[at] == '.') {
            ++at;
            widthOrPrecision();
        }
        // Python accepts these length modifiers and ignores them, so they are stepped over without
        // a trace in the class.
        if (kind == FormatKind::Python)
            while (at < text.size() && (text[at] == 'h' || text[at] == 'l' || text[at] == 'L'))
                ++at;
        if (at >= text.size()) {
            fail("\"" + std::string(text.substr(start)) + "\" ends without conversion");
            break;
        }
        std::optional<ArgClass> type = percentClass(kind, text[at]);
        std::string_view directive = text.substr(start, at + 1 - start);
        if (!type) {
            fail("\"" + std::string(directive) + "\" is no directive");
            break;
        }
        store(position, PercentDirective{directive, name, *type});
    }
    return result;
}

// A directive of msgstr may ask for the msgid's argument as a string, which
// takes any value; otherwise the classes must agree.
bool accepts(ArgClass given, ArgClass asked) {
    return asked == ArgClass::String || given == asked;
}

// Returns the complaint, or nothing when there is none. With plural set, msgstr is one form of
// several and may leave out some arguments, though it may not ask for more than msgid passes.
std::optional<std::string> checkPercent(FormatKind kind, std::string_view msgid,
                                        std::string_view msgstr, bool plural) {
    PercentParsed source = parsePercent(kind, msgid);
    // A msgid that does not parse gives nothing to compare against, so msgstr is not blamed for
    // it.
    if (source.error)
        return std::nullopt;
    PercentParsed translation = parsePercent(kind, msgstr);
    if (translation.error)
        return "msgstr is no valid format: " + *translation.error;
    if (!source.named.empty() || !translation.named.empty()) {
        // A text that mixes both kinds has already failed to parse, so a positional entry here
        // means that msgstr has no names at all while msgid has them. Python numbers these in
        // order without gaps, so front() is a real directive.
        if (!translation.positional.empty())
            return "msgstr's \"" + std::string(translation.positional.front().text) +
                   "\" takes no name, but msgid's directives are named";
        for (const auto& [name, used] : translation.named) {
            auto found = source.named.find(name);
            if (found == source.named.end())
                return "msgstr's \"" + std::string(used.text) + "\" names \"" + std::string(name) +
                       "\", which msgid does not pass";
            if (!accepts(found->second.type, used.type))
                return "\"" + std::string(name) + "\" is \"" + std::string(found->second.text) +
                       "\" in msgid but \"" + std::string(used.text) + "\" in msgstr";
        }
        // A form for one item often drops the number, as in "one file", and a mapping with unused
        // names is no error in Python.
        if (plural)
            return std::nullopt;
        for (const auto& [name, given] : source.named)
            if (!translation.named.contains(name))
                return "msgstr leaves out \"" + std::string(given.text) + "\"";
        return std::nullopt;
    }
    // Python fails on too many or too few positional arguments, in every
    // form; a JavaScript plural form may leave out trailing ones.
    std::size_t given = source.positional.size();
    std::size_t asked = translation.positional.size();
    for (std::size_t i = 0; i < asked; ++i) {
        const PercentDirective& used = translation.positional[i];
        if (used.text.empty())
            continue;
        // Covers both a position past the end of msgid's arguments and a gap within them.
        if (i >= given || source.positional[i].text.empty())
            return "msgstr's \"" + std::string(used.text) + "\" asks for argument " +
                   std::to_string(i + 1) + ", but msgid passes " + countOf(given);
        if (!accepts(source.positional[i].type, used.type))
            return "argument " + std::to_string(i + 1) + " is \"" +
                   std::string(source.positional[i].text) + "\" (" +
                   std::string(className(source.positional[i].type)) + ") in msgid but \"" +
                   std::string(used.text) + "\" (" + std::string(className(used.type)) +
                   ") in msgstr";
    }
    if (plural && kind == FormatKind::Javascript)
        return std::nullopt;
    // With "%s %d" in msgid and "%s" in msgstr, given is 2 and asked is 1, so index 1 is unused
    // and the message names argument 2, "%d".
    for (std::size_t i = 0; i < given; ++i) {
        bool used = i < asked && !translation.positional[i].text.empty();
        if (!source.positional[i].text.empty() && !used)
            return "msgstr leaves out argument " + std::to_string(i + 1) + " (\"" +
                   std::string(source.positional[i].text) + "\" in msgid)";
    }
    return std::nullopt;
}

// Python's str.format: the fields by argument name or number, "{}" numbered
// from 0 in order.
struct BraceParsed {
    // The keys are owned strings because an automatic number stands nowhere in the text. "{} {}"
    // gets the keys "0" and "1" and so matches "{1} {0}".
    std::map<std::string, std::string_view> fields; // argument: the first field naming it
    std::optional<std::string> error;
};

bool isIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Records the argument each replacement field asks for. Doubled braces are literal text, and the
// first error ends the scan.
BraceParsed parseBrace(std::string_view text) {
    BraceParsed result;
    enum class Style { Unknown, Automatic, Manual } style = Style::Unknown;
    std::size_t next = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        char c = text[at];
        if (c == '}') {
            if (at + 1 < text.size() && text[at + 1] == '}') {
                ++at;
                continue;
            }
            result.error = "a single \"}\" at byte " + std::to_string(at + 1);
            return result;
        }
        if (c != '{')
            continue;
        if (at + 1 < text.size() && text[at + 1] == '{') {
            ++at;
            continue;
        }
        // The field runs to its matching brace; the format spec may nest
        // one level of fields.
        std::size_t start = at;
        // Counts braces until the opening one is matched: in "{0:{1}}" the depth goes 1, 2, 1, 0,
        // so the whole of it is one field.
        int depth = 1;
        while (++at < text.size() && depth > 0) {
            if (text[at] == '{')
                ++depth;
            else if (text[at] == '}')
                --depth;
        }
        if (depth != 0) {
            result.error = "\"" + std::string(text.substr(start)) + "\" is not closed by \"}\"";
            return result;
        }
        // The loop's condition steps once more after the depth reaches 0, also when the brace was
        // the last byte, so at is always one too far here.
        --at; // on the closing brace
        std::string_view field = text.substr(start, at + 1 - start);
        std::string_view inner = field.substr(1, field.size() - 2);
        // The argument ends where a conversion, a format spec, an attribute or an index begins:
        // "{user.name!r:>10}" asks for "user". Without any of these the whole inner text is the
        // argument.
        std::string_view argument = inner.substr(0, inner.find_first_of("!:.["));
        if (argument.find_first_of("{}") != std::string_view::npos) {
            result.error = "\"" + std::string(field) + "\" is no field";
            return result;
        }
        std::string key;
        // Python refuses to mix "{}" with "{0}", in either order, hence the style test in this
        // branch and the next. Named fields go with both and leave the style alone.
        if (argument.empty()) {
            if (style == Style::Manual) {
                result.error = "\"" + std::string(field) + "\" after numbered fields";
                return result;
            }
            style = Style::Automatic;
            key = std::to_string(next++);
        } else if (std::all_of(argument.begin(), argument.end(),
                               [](char d) { return isDigit(d); })) {
            if (style == Style::Automatic) {
                result.error = "\"" + std::string(field) + "\" after unnumbered fields";
                return result;
            }
            style = Style::Manual;
            // Nine digits at most keep std::stoul from throwing out_of_range, and the way through
            // a number drops leading zeros, so "{01}" and "{1}" share the key "1".
            key = std::to_string(std::stoul(std::string(argument.substr(0, 9))));
        } else if (isIdentifierStart(argument.front()) &&
                   std::all_of(argument.begin(), argument.end(),
                               [](char d) { return isIdentifierStart(d) || isDigit(d); })) {
            key = std::string(argument);
        } else {
            result.error = "\"" + std::string(field) + "\" is no field";
            return result;
        }
        result.fields.emplace(std::move(key), field);
    }
    return result;
}

// Compares only which arguments are asked for; their order, conversions and format specs may
// differ between the texts.
std::optional<std::string> checkBrace(std::string_view msgid, std::string_view msgstr,
                                      bool plural) {
    BraceParsed source = parseBrace(msgid);
    if (source.error)
        return std::nullopt;
    BraceParsed translation = parseBrace(msgstr);
    if (translation.error)
        return "msgstr is no valid format: " + *translation.error;
    for (const auto& [key, field] : translation.fields)
        if (!source.fields.contains(key))
            return "msgstr's \"" + std::string(field) + "\" asks for an argument that msgid's " +
                   (source.fields.empty() ? std::string("text does not pass")
                                          : "fields do not name");
    // str.format ignores arguments that no field uses, so a plural form may leave some out.
    if (plural)
        return std::nullopt;
    for (const auto& [key, field] : source.fields)
        if (!translation.fields.contains(key))
            return "msgstr leaves out \"" + std::string(field) + "\"";
    return std::nullopt;
}

// Qt's QString::arg markers: "%1" to "%99", "%L1" for a localised number.
std::map<unsigned, std::string_view> qtMarkers(std::string_view text) {
    std::map<unsigned, std::string_view> markers;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%')
            continue;
        std::size_t probe = at + 1;
        if (probe < text.size() && text[probe] == 'L')
            ++probe;
        // Markers start at 1, so "%0" is none, and neither is "%n", which has no digit.
        if (probe >= text.size() || text[probe] < '1' || text[probe] > '9')
            continue;
        unsigned number = static_cast<unsigned>(text[probe++] - '0');
        // Takes at most two digits: "%123" is marker 12 followed by the text "3".
        if (probe < text.size() && isDigit(text[probe]))
            number = number * 10 + static_cast<unsigned>(text[probe++] - '0');
        markers.emplace(number, text.substr(at, probe - at));
        // The loop's own step then lands on the byte right behind the marker.
        at = probe - 1;
    }
    return markers;
}

std::optional<std::string> checkQt(std::string_view msgid, std::string_view msgstr, bool plural) {
    std::map<unsigned, std::string_view> source = qtMarkers(msgid);
    std::map<unsigned, std::string_view> translation = qtMarkers(msgstr);
    for (const auto& [number, marker] : translation)
        if (!source.contains(number))
            return "msgstr's \"" + std::string(marker) + "\" has no argument in msgid";
    if (plural)
        return std::nullopt;
    for (const auto& [number, marker] : source)
        if (!translation.contains(number))
            return "msgstr leaves out \"" + std::string(marker) + "\"";
    return std::nullopt;
}

// The positional "{}" and "{0}" placeholders that a text without format
// flag may hold. Named ones such as "{fname}" stand in documentation text
// too often, translated with the text, to be compared without a flag.
std::multiset<std::string_view> positionalPlaceholders(std::string_view text) {
    std::multiset<std::string_view> found;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '{')
            continue;
        if (at + 1 < text.size() && text[at + 1] == '{') {
            ++at;
            continue;
        }
        // No digits are needed, so "{}" is accepted as well as "{0}", while "{name}" stops at its
        // first letter and is passed over.
        std::size_t close = at + 1;
        while (close < text.size() && isDigit(text[close]))
            ++close;
        if (close < text.size() && text[close] == '}')
            found.insert(text.substr(at, close + 1 - at));
    }
    return found;
}

// Python and JavaScript percent formats; most texts hold no '%'.
template <FormatKind kind>
std::optional<std::string> checkPercentKind(std::string_view msgid, std::string_view msgstr,
                                            bool plural) {
    // Both texts must lack a '%' for the shortcut: one that stands in msgstr alone may still ask
    // for an argument that msgid does not pass.
    if (msgid.find('%') == std::string_view::npos && msgstr.find('%') == std::string_view::npos)
        return std::nullopt;
    return checkPercent(kind, msgid, msgstr, plural);
}

// One row per format family: its kind, its flag, the code reported for a mismatch and the check to
// run. A new family needs its row at the place its FormatKind value gives.
constexpr std::array kFamilies{
    FormatFamily{FormatKind::C, "c-format", Code::FormatMismatch, checkCFormat},
    FormatFamily{FormatKind::Python, "python-format", Code::PythonFormatMismatch,
                 checkPercentKind<FormatKind::Python>},
    FormatFamily{FormatKind::PythonBrace, "python-brace-format", Code::PythonBraceFormatMismatch,
                 checkBrace},
    FormatFamily{FormatKind::Javascript, "javascript-format", Code::JavascriptFormatMismatch,
                 checkPercentKind<FormatKind::Javascript>},
    FormatFamily{FormatKind::Qt, "qt-format", Code::QtFormatMismatch, checkQt},
};

// Runs at compile time for the assertion below, which makes a kind's value usable as its row
// index.
constexpr bool inKindOrder() {
    for (std::size_t i = 0; i < kFamilies.size(); ++i)
        if (static_cast<std::size_t>(kFamilies[i].kind) != i)
            return false;
    return true;
}
static_assert(inKindOrder(), "the families' rows follow the order of FormatKind");
static_assert(kFamilies.size() <= sizeof(FormatBits) * 8, "a bit per family in FormatBits");

} // namespace

// The array has static storage, so the span stays valid as long as the program runs.
std::span<const FormatFamily> formatFamilies() {
    return kFamilies;
}

// Asks the table rather than listing codes, so a new row is covered without a change here.
bool isFormatMismatch(Code code) {
    return std::any_of(kFamilies.begin(), kFamilies.end(),
                       [&](const FormatFamily& family) { return family.mismatch == code; });
}

std::optional<std::string> checkFormat(FormatKind kind, std::string_view msgid,
                                       std::string_view msgstr, bool plural) {
    return formatFamily(kind).check(msgid, msgstr, plural);
}

// The check for texts without a format flag. It first compares the balance of braces, then the
// "{}" and "{0}" placeholders in both directions.
std::optional<std::string> checkPlaceholders(std::string_view msgid, std::string_view msgstr) {
    // Most texts hold no brace at all; memchr finds that fastest.
    auto holdsBrace = [](std::string_view text) {
        return text.find('{') != std::string_view::npos || text.find('}') != std::string_view::npos;
    };
    if (!holdsBrace(msgid) && !holdsBrace(msgstr))
        return std::nullopt;
    auto count = [](std::string_view text, char c) {
        return std::count(text.begin(), text.end(), c);
    };
    // A text that speaks of a brace holds one alone; one that holds pairs
    // must keep them.
    auto opening = count(msgid, '{');
    if (opening != 0 && opening == count(msgid, '}') && count(msgstr, '{') != count(msgstr, '}'))
        return std::string("msgstr's braces are unbalanced, msgid's are not");
    std::multiset<std::string_view> source = positionalPlaceholders(msgid);
    std::multiset<std::string_view> translation = positionalPlaceholders(msgstr);
    for (std::string_view placeholder : translation)
        if (!source.contains(placeholder))
            return "msgstr's \"" + std::string(placeholder) + "\" is not in msgid";
    for (std::string_view placeholder : source)
        if (!translation.contains(placeholder))
            return "msgstr leaves out \"" + std::string(placeholder) + "\"";
    return std::nullopt;
}

// Compares the arguments by position, so "%2$s %1$d" is a good translation of "%d %s". An invalid
// msgid ends the check without a complaint, as there is nothing to hold msgstr to.
std::optional<std::string> checkCFormat(std::string_view msgid, std::string_view msgstr,
                                        bool plural) {
    if (msgid.find('%') == std::string_view::npos && msgstr.find('%') == std::string_view::npos)
        return std::nullopt;
    // Both arrays of arguments fit on the stack for any ordinary text.
    std::array<std::byte, 4096> buffer;
    // Hands out the stack buffer piece by piece and turns to the heap once that is used up. It
    // must be declared before the two results, since their vectors live in it and have to be
    // destroyed first.
    std::pmr::monotonic_buffer_resource memory(buffer.data(), buffer.size());
    Parsed source = FormatParser(msgid, &memory).parse();
    if (source.error)
        return std::nullopt;
    Parsed translation = FormatParser(msgstr, &memory).parse();
    if (translation.error)
        return "msgstr is no valid C format: " + *translation.error;
    for (std::size_t i = 0; i < translation.arguments.size(); ++i) {
        const Argument& used = translation.arguments[i];
        // A gap in a numbered msgstr is no fault here; if msgid passes that argument, the last
        // loop reports it as left out.
        if (used.type.base.empty())
            continue;
        if (i >= source.arguments.size() || source.arguments[i].type.base.empty())
            return "msgstr's \"" + std::string(used.directive) + "\" asks for argument " +
                   std::to_string(i + 1) + ", but msgid passes " + countOf(source.arguments.size());
        // The types must match exactly: "%ld" for "%d" would make printf read an argument of the
        // wrong size.
        if (source.arguments[i].type != used.type)
            return "argument " + std::to_string(i + 1) + " is \"" +
                   std::string(source.arguments[i].directive) + "\" (" +
                   source.arguments[i].type.name() + ") in msgid but \"" +
                   std::string(used.directive) + "\" (" + used.type.name() + ") in msgstr";
    }
    // printf ignores surplus arguments, so a plural form may leave some out.
    if (plural)
        return std::nullopt;
    for (std::size_t i = 0; i < source.arguments.size(); ++i) {
        bool used = i < translation.arguments.size() && !translation.arguments[i].type.base.empty();
        if (!source.arguments[i].type.base.empty() && !used)
            return "msgstr leaves out argument " + std::to_string(i + 1) + " (\"" +
                   std::string(source.arguments[i].directive) + "\" in msgid)";
    }
    return std::nullopt;
}

// Finds a directive such as "% %" or "%5%" in msgstr, typically a percent sign that was meant as
// text. A cheap scan rules out ordinary texts before the full parser runs.
std::optional<std::string_view> loosePercent(std::string_view msgstr) {
    // Most directives are "%%" or a conversion letter right after the '%'.
    bool unusual = false;
    for (std::size_t at = msgstr.find('%'); at != std::string_view::npos && !unusual;
         at = msgstr.find('%', at + 2))
        unusual =
            at + 1 < msgstr.size() && msgstr[at + 1] != '%' && !conversionType({}, msgstr[at + 1]);
    if (!unusual)
        return std::nullopt;
    std::array<std::byte, 4096> buffer;
    std::pmr::monotonic_buffer_resource memory(buffer.data(), buffer.size());
    // The view returned points into msgstr and not into the buffer, so it stays valid after the
    // buffer is gone.
    return FormatParser(msgstr, &memory).parse().loosePercent;
}

// Compares only the first and the last byte, so line feeds inside the texts may differ in number
// and place.
std::optional<std::string> checkLineFeeds(std::string_view msgid, std::string_view msgstr) {
    // An empty msgstr is simply not translated, and front() and back() need at least one
    // character.
    if (msgid.empty() || msgstr.empty())
        return std::nullopt;
    bool idFirst = msgid.front() == '\n';
    bool strFirst = msgstr.front() == '\n';
    if (idFirst != strFirst)
        return std::string(idFirst ? "msgid starts with a line feed but msgstr does not"
                                   : "msgstr starts with a line feed but msgid does not");
    bool idLast = msgid.back() == '\n';
    bool strLast = msgstr.back() == '\n';
    if (idLast != strLast)
        return std::string(idLast ? "msgid ends with a line feed but msgstr does not"
                                  : "msgstr ends with a line feed but msgid does not");
    return std::nullopt;
}

} // namespace mkt::check
