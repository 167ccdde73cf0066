/*
 * Rewrites the plural entries of a PO text as ordinary entries, one for each form, told apart by a
 * prefix on the context. appendPluralForms reads the text line by line into one pending entry and
 * commits it when the next entry's first keyword arrives, or at the end. A commit takes the plural
 * rule and charset from the header, or records a plural entry and, if it qualifies, collects its
 * converted forms. The input is kept as it was; the collected forms and a closing entry with the
 * rule are added after it when both exist.
 */
#include "tests/loader/PluralConvention.h"

#include <cstddef>
#include <sstream>
#include <string_view>

namespace mkt::test {
namespace {

// text as a PO string: one literal, or "" and literals of 200 bytes of
// text each, which keeps every line below the compiler's line limit.
std::string quoted(std::string_view text) {
    // 450 bytes give "" and then literals of 200, 200 and 50. The pieces are cut before escaping,
    // so no escape is split, and none is long enough to be cut again.
    if (text.size() > 200) {
        std::string out = "\"\"";
        for (std::size_t i = 0; i < text.size(); i += 200)
            out += "\n" + quoted(text.substr(i, 200));
        return out;
    }
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n' || c == '\t') {
            out += c == '\n' ? "\\n" : "\\t";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// The text of the quoted literal at the start of line; clean is cleared
// when it holds an escape other than \" \\ \n \t, which the compiler and
// gettext decode differently.
std::string unquote(std::string_view line, bool& clean) {
    std::string out;
    // Searching from both ends skips a keyword before the literal and leaves escaped quotes inside
    // it alone.
    std::size_t open = line.find('"');
    std::size_t close = line.rfind('"');
    if (open == std::string_view::npos || close <= open)
        return out;
    for (std::size_t i = open + 1; i < close; ++i) {
        char c = line[i];
        if (c != '\\' || i + 1 == close) {
            out += c;
            continue;
        }
        // An unknown escape loses its backslash and the character after it: a\rb gives "ab". clean
        // is not set back to true here, so one such escape marks the whole entry.
        char e = line[++i];
        if (e == 'n')
            out += '\n';
        else if (e == 't')
            out += '\t';
        else if (e == '"' || e == '\\')
            out += e;
        else
            clean = false;
    }
    return out;
}

// The value of a header field, without the blanks after its colon.
std::string headerField(const std::string& header, std::string_view key) {
    std::istringstream lines(header);
    // The first line that starts with key wins, with case significant. A missing field and a blank
    // one both give an empty string.
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, key.size(), key) == 0) {
            std::size_t start = line.find_first_not_of(" \t", key.size());
            return start == std::string::npos ? std::string() : line.substr(start);
        }
    return {};
}

// Presence is stored apart from the text because msgctxt "" is not the same as no msgctxt.
struct Pending {
    bool fuzzy = false;
    bool clean = true;
    bool hasContext = false;
    bool hasPlural = false;
    std::string context, msgid, msgidPlural, msgstr;
    std::vector<std::string> forms;
};

} // namespace

std::string formEntries(const std::string& msgid, const std::string& context,
                        const std::vector<std::string>& forms) {
    std::string out;
    // Form 1 in the context "menu" gets the context \x04, 1, \x04, menu; without a context it ends
    // at the second \x04.
    for (std::size_t i = 0; i < forms.size(); ++i)
        out += "\nmsgctxt " + quoted("\x04" + std::to_string(i) + "\x04" + context) + "\nmsgid " +
               quoted(msgid) + "\nmsgstr " + quoted(forms[i]) + "\n";
    return out;
}

std::string ruleEntry(const std::string& rule) {
    // The lone \x04 cannot collide with a form entry, whose context goes on with a number.
    return "\nmsgctxt \"\x04\"\nmsgid \"Plural-Forms\"\nmsgstr " + quoted(rule) + "\n";
}

PluralConversion appendPluralForms(const std::string& po) {
    PluralConversion result;
    Pending entry;
    bool fuzzyNext = false;
    // Points into entry, so a commit can leave it dangling when it refers to a form. Commits
    // inside the loop happen on msgctxt or msgid lines, which set it again before it is used.
    std::string* current = nullptr;
    std::string appended;
    auto commit = [&] {
        // A fuzzy header is not used. An entry with nothing in it also lands here and has no
        // effect.
        if (entry.msgid.empty() && !entry.hasContext && !entry.fuzzy) {
            if (result.rule.empty() && !entry.msgstr.empty()) {
                result.rule = headerField(entry.msgstr, "Plural-Forms:");
                std::string type = headerField(entry.msgstr, "Content-Type:");
                std::size_t charset = type.find("charset=");
                if (charset != std::string::npos)
                    result.charset = type.substr(charset + 8);
            }
        } else if (entry.hasPlural) {
            PoPluralEntry plural{entry.hasContext,  entry.context, entry.msgid,
                                 entry.msgidPlural, entry.forms,   false};
            bool complete = !plural.forms.empty();
            for (const std::string& form : plural.forms)
                complete = complete && !form.empty();
            // The compiler's field limit: 1023 bytes, the context with its
            // form prefix.
            bool fits =
                plural.msgid.size() <= 1023 &&
                plural.context.size() + 2 + std::to_string(plural.forms.size()).size() <= 1023;
            for (const std::string& form : plural.forms)
                fits = fits && form.size() <= 1023;
            // An empty msgctxt is refused because its form entries would be identical to those of
            // an entry without one.
            plural.converted = complete && fits && !entry.fuzzy && entry.clean &&
                               (!entry.hasContext || !entry.context.empty());
            if (plural.converted)
                appended += formEntries(plural.msgid, plural.context, plural.forms);
            result.entries.push_back(std::move(plural));
        }
        entry = Pending{};
    };
    bool inMsgstr = false;
    std::istringstream lines(po);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string_view text = line;
        if (text.starts_with("#,") && text.find("fuzzy") != std::string_view::npos) {
            fuzzyNext = true;
            continue;
        }
        if (text.starts_with("#~")) {
            // A fuzzy flag read before an obsolete entry must not pass to the next live one.
            fuzzyNext = false;
            continue;
        }
        if (text.empty() || text[0] == '#')
            continue;
        // The blank after msgid keeps msgid_plural out, as that line continues the current entry.
        bool keyword = text.starts_with("msgctxt") || text.starts_with("msgid ");
        if (keyword && inMsgstr) {
            commit();
            inMsgstr = false;
        }
        // The flag waits until the previous entry is committed and goes to the first keyword of
        // the new one; a msgid after msgctxt does not take it again.
        if (keyword && !entry.fuzzy && entry.msgid.empty() && !entry.hasContext) {
            entry.fuzzy = fuzzyNext;
            fuzzyNext = false;
        }
        if (text.starts_with("msgctxt")) {
            entry.hasContext = true;
            current = &entry.context;
        } else if (text.starts_with("msgid_plural")) {
            // Tested before msgid, which is a prefix of it; msgstr[ comes before msgstr for the
            // same reason.
            entry.hasPlural = true;
            current = &entry.msgidPlural;
        } else if (text.starts_with("msgid")) {
            current = &entry.msgid;
        } else if (text.starts_with("msgstr[")) {
            // Forms are numbered in the order they appear; the number in the brackets is not read.
            entry.forms.emplace_back();
            current = &entry.forms.back();
            inMsgstr = true;
        } else if (text.starts_with("msgstr")) {
            current = &entry.msgstr;
            inMsgstr = true;
        } else if (!text.starts_with("\"")) {
            continue;
        }
        if (current)
            *current += unquote(text, entry.clean);
    }
    // The last entry has no keyword after it to trigger its commit.
    commit();
    result.po = po;
    if (!appended.empty() && !result.rule.empty()) {
        // The appended text opens with a newline, so once the last line is ended a blank line
        // separates the two parts.
        if (!result.po.empty() && result.po.back() != '\n')
            result.po += '\n';
        result.po += appended + ruleEntry(result.rule);
    }
    return result;
}

} // namespace mkt::test
