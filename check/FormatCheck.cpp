// C format strings as printf reads them, reduced to the argument types.
#include "check/FormatCheck.h"

#include <cstddef>
#include <vector>

namespace mkt::check {

namespace {

// One argument that a format consumes: its type and the directive that
// asks for it, as written.
struct Type {
    std::string_view length; // the length modifier where it changes the type, or a macro's suffix
    std::string_view base;   // empty: no directive takes this position

    bool operator==(const Type&) const = default;
    std::string name() const {
        return length.empty() ? std::string(base) : std::string(length) + " " + std::string(base);
    }
};

struct Argument {
    Type type;
    std::string_view directive;
};

struct Parsed {
    std::vector<Argument> arguments; // by position, from 1
    std::optional<std::string> error;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads decimal digits at at; nothing when none stand there.
std::optional<std::size_t> readNumber(std::string_view text, std::size_t& at) {
    std::size_t start = at;
    std::size_t value = 0;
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
    if (length == "l" && (conversion == 'c' || conversion == 's'))
        return Type{{}, conversion == 'c' ? "wint_t" : "wchar_t *"};
    switch (conversion) {
    case 'd':
    case 'i':
        return Type{length, "int"};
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

class FormatParser {
public:
    explicit FormatParser(std::string_view text) : text_(text) {}

    Parsed parse() {
        for (std::size_t at = 0; at < text_.size() && !result_.error; ++at) {
            if (text_[at] != '%')
                continue;
            std::size_t start = at++;
            if (at < text_.size() && text_[at] == '%')
                continue;
            directive(start, at);
        }
        return std::move(result_);
    }

private:
    void fail(std::string message) {
        if (!result_.error)
            result_.error = std::move(message);
    }

    // An explicit position "N$" at at, or nothing (at unchanged).
    std::optional<std::size_t> position(std::size_t& at) {
        std::size_t probe = at;
        std::optional<std::size_t> number = readNumber(text_, probe);
        if (!number || probe >= text_.size() || text_[probe] != '$')
            return std::nullopt;
        at = probe + 1;
        if (*number == 0)
            fail("argument number 0");
        return number;
    }

    void take(std::optional<std::size_t> explicitPosition, Type type, std::string_view directive) {
        bool positional = explicitPosition.has_value();
        if (style_ == Style::Unknown)
            style_ = positional ? Style::Positional : Style::Sequential;
        else if ((style_ == Style::Positional) != positional)
            return fail("numbered and unnumbered arguments mixed in \"" + std::string(directive) +
                        "\"");
        std::size_t index = positional ? *explicitPosition : ++next_;
        if (index > 1000)
            return fail("argument number too large");
        if (result_.arguments.size() < index)
            result_.arguments.resize(index);
        Argument& argument = result_.arguments[index - 1];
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
        readNumber(text_, at);
    }

    void directive(std::size_t start, std::size_t at) {
        std::optional<std::size_t> own = position(at);
        while (at < text_.size() &&
               std::string_view("-+ #0'I").find(text_[at]) != std::string_view::npos)
            ++at;
        std::string_view soFar = text_.substr(start, at - start);
        starOrDigits(at, soFar);
        if (at < text_.size() && text_[at] == '.') {
            ++at;
            starOrDigits(at, text_.substr(start, at - start));
        }
        std::size_t lengthStart = at;
        for (std::string_view modifier : {"hh", "ll", "h", "l", "L", "q", "j", "z", "Z", "t"}) {
            if (text_.substr(at).starts_with(modifier)) {
                at += modifier.size();
                break;
            }
        }
        std::string_view length = text_.substr(lengthStart, at - lengthStart);
        if (length == "q")
            length = "ll";
        if (length == "Z")
            length = "z";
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
            if (!macro.starts_with("PRI") || macro.size() < 4)
                return fail("unknown macro <" + std::string(macro) + ">");
            std::optional<Type> type = conversionType("", macro[3]);
            if (!type)
                return fail("unknown macro <" + std::string(macro) + ">");
            type->length = macro.substr(4);
            return take(own, *type, text_.substr(start, at + 1 - start));
        }
        if (conversion == 'm')
            return; // glibc: the text of errno, no argument
        std::optional<Type> type = conversionType(length, conversion);
        if (!type)
            return fail("\"" + std::string(text_.substr(start, at + 1 - start)) +
                        "\" is no C conversion");
        take(own, *type, text_.substr(start, at + 1 - start));
    }

    enum class Style { Unknown, Sequential, Positional };

    std::string_view text_;
    Parsed result_;
    Style style_ = Style::Unknown;
    std::size_t next_ = 0;
};

std::string countOf(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " argument" : " arguments");
}

} // namespace

std::optional<std::string> checkCFormat(std::string_view msgid, std::string_view msgstr,
                                        bool plural) {
    if (msgid.find('%') == std::string_view::npos && msgstr.find('%') == std::string_view::npos)
        return std::nullopt;
    Parsed source = FormatParser(msgid).parse();
    if (source.error)
        return std::nullopt;
    Parsed translation = FormatParser(msgstr).parse();
    if (translation.error)
        return "msgstr is no valid C format: " + *translation.error;
    for (std::size_t i = 0; i < translation.arguments.size(); ++i) {
        const Argument& used = translation.arguments[i];
        if (used.type.base.empty())
            continue;
        if (i >= source.arguments.size() || source.arguments[i].type.base.empty())
            return "msgstr's \"" + std::string(used.directive) + "\" asks for argument " +
                   std::to_string(i + 1) + ", but msgid passes " + countOf(source.arguments.size());
        if (source.arguments[i].type != used.type)
            return "argument " + std::to_string(i + 1) + " is \"" +
                   std::string(source.arguments[i].directive) + "\" (" +
                   source.arguments[i].type.name() + ") in msgid but \"" +
                   std::string(used.directive) + "\" (" + used.type.name() + ") in msgstr";
    }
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

std::optional<std::string> checkLineFeeds(std::string_view msgid, std::string_view msgstr) {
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
