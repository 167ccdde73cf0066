/*
 * Turns judged plural entries into plain context, message ID and translation triples and puts them
 * behind the original text. pluralEntries collects the triples from a filled Judge, appendixText
 * prints them, and withPlurals joins the two and has checkReadBack read both versions before it
 * hands out the result. checkPlurals works from the same Judge and reports what stands in the way;
 * withPlurals does not call it, so a caller that wants those findings has to run it separately.
 * Nothing is kept between calls: facts, source lines and report are passed in.
 */
#include "conv/PluralAppendix.h"

#include "catalog/LanguageCatalog.h"
#include "loader/mkt_format.h"
#include "loader/plural/mkt_plural.h"
#include "po/PoReader.h"
#include "po/PoTextColumn.h"
#include "po/PoWriter.h"

#include <algorithm>
#include <map>
#include <utility>

namespace mkt::conv {

namespace {

using EntryMap = std::map<std::pair<std::string, std::string>, std::string>;

// The key is message ID first, then context. A missing context is stored as an empty string, so an
// entry without context and one with an empty context share a key, and the later one in the
// catalog wins.
EntryMap entryMap(const LanguageCatalog& catalog) {
    EntryMap map;
    for (std::int32_t i = 0; i < catalog.entryCount(); ++i) {
        const CatalogEntry* entry = catalog.entryAt(i);
        map[{std::string(*entry->msgid), entry->msgctxt ? std::string(*entry->msgctxt) : ""}] =
            std::string(*entry->msgstr);
    }
    return map;
}

// Reads base and base with the appendix through the compiler's reader: every
// entry of base reads the same, and each appended entry is stored as
// written, or left out as redundant with its message ID's entry without
// context of the same text (which a lookup then finds). Empty when so, else
// what differs.
std::string checkReadBack(const std::string& base, const std::string& full,
                          const std::vector<AppendedEntry>& appended) {
    // The line count is the number of line feeds plus one, which covers a last line without one:
    // "a\nb" counts as 2. What the two judges find is not looked at here; the readings serve for
    // their catalogs.
    Judge ignoredBase(static_cast<std::size_t>(std::count(base.begin(), base.end(), '\n')) + 1);
    Judge ignoredFull(static_cast<std::size_t>(std::count(full.begin(), full.end(), '\n')) + 1);
    std::unique_ptr<LanguageCatalog> before, after;
    judgeBytes(base, ignoredBase, &before);
    judgeBytes(full, ignoredFull, &after);
    EntryMap a = entryMap(*before);
    EntryMap b = entryMap(*after);
    // Each base entry found unchanged is erased from b, so that afterwards b holds just what the
    // appendix added. The map a stays whole, because the redundancy test below still needs the
    // base entries.
    for (const auto& [key, text] : a) {
        auto found = b.find(key);
        if (found == b.end() || found->second != text)
            return "the entry " + key.first + " reads otherwise once the entries are appended " +
                   "(does the last line end inside a string without a line feed?)";
        b.erase(found);
    }
    for (const AppendedEntry& entry : appended) {
        auto found = b.find({entry.msgid, entry.msgctxt});
        // Erasing on a match also means that a second appended entry with the same key no longer
        // finds a partner here.
        if (found != b.end() && found->second == entry.msgstr) {
            b.erase(found);
            continue;
        }
        // The lookup goes to a, as b has lost its base entries by now. Example: the form "Datei"
        // of "file" may be missing from b if base holds "file" without context as "Datei"; with
        // any other text there, or with a wrong text stored under the form's own context, the
        // check fails.
        auto plain = a.find({entry.msgid, std::string()});
        if (found == b.end() && plain != a.end() && plain->second == entry.msgstr)
            continue;
        return "the appended entry of \"" + entry.msgid + "\" does not read back as written";
    }
    // Whatever is left was neither in base nor asked for.
    if (!b.empty())
        return "the appended entries read back as more entries than written";
    return {};
}

// The line and column of the rule's byte column in the header lines.
std::pair<long, std::size_t> rulePlace(const Judge& facts, const std::vector<SourceLine>& lines,
                                       std::size_t column) {
    const std::vector<long> header(facts.ruleLines().begin(), facts.ruleLines().end());
    FieldSpot spot = findField(lines, header, "Plural-Forms:");
    if (spot.line == 0)
        return {header.empty() ? 0 : header.front(), 0};
    std::vector<std::string_view> texts;
    for (long number : header)
        if (number >= spot.line)
            texts.push_back(lines[static_cast<std::size_t>(number - 1)].text);
    // The column counts from 1 within the rule's value, while offsets count from 0, so 1 is taken
    // off before and added after. The index that comes back counts from the field's own line.
    auto [index, offset] = rawPlaceOf(texts, {0, spot.begin}, column - 1);
    std::size_t first = static_cast<std::size_t>(
        std::find(header.begin(), header.end(), spot.line) - header.begin());
    return {header[first + index], offset + 1};
}

} // namespace

// The mark on both sides of the number keeps it apart from the context: form 1 with context "2"
// cannot be taken for form 12 with no context.
std::string formContext(std::size_t form, std::string_view context) {
    std::string text(1, MKT_FORMAT_PLURAL_MARK);
    text += std::to_string(form);
    text += MKT_FORMAT_PLURAL_MARK;
    text += context;
    return text;
}

std::vector<AppendedEntry> pluralEntries(const Judge& facts) {
    std::vector<AppendedEntry> entries;
    for (std::size_t i = 0; i < facts.entries().size(); ++i) {
        if (!facts.writesForms(i))
            continue;
        const PluralFacts& plural = facts.entries()[i].plural();
        // The rule goes in front of the first written entry rather than up front, so an empty
        // result means that there is nothing to append, which withPlurals relies on. Two entries
        // of two forms each give 1 + 4 = 5 triples.
        if (entries.empty())
            entries.push_back(
                {MKT_FORMAT_PLURAL_RULE_CONTEXT, MKT_FORMAT_PLURAL_RULE_MSGID, facts.rule()});
        for (std::size_t form = 0; form < plural.forms.size(); ++form)
            entries.push_back(
                {formContext(form, plural.context), plural.singular, plural.forms[form].text});
    }
    return entries;
}

std::string appendixText(const std::vector<AppendedEntry>& entries, std::string_view lineEnd) {
    std::string out;
    // The caller has already ended the last line, so this one makes a blank line before the
    // comment.
    out += lineEnd;
    // "#~" also ends a fuzzy flag left pending at the end of the file.
    out += "#~ Written by convtranslations --plurals: the plural rule, then one entry per form";
    out += lineEnd;
    for (const AppendedEntry& entry : entries) {
        out += lineEnd;
        appendPoField(out, "msgctxt", entry.msgctxt, PoLayout::LongLines, lineEnd);
        appendPoField(out, "msgid", entry.msgid, PoLayout::LongLines, lineEnd);
        appendPoField(out, "msgstr", entry.msgstr, PoLayout::LongLines, lineEnd);
    }
    return out;
}

bool checkPlurals(const Judge& facts, const std::vector<SourceLine>& lines, ConvReport& report) {
    long firstPlural = 0;
    // The search stops at the first hit, with 0 standing for "none yet" since lines count from 1.
    for (std::size_t i = 0; i < facts.entries().size() && firstPlural == 0; ++i)
        if (facts.formsCandidate(i) && facts.entries()[i].plural().plural)
            firstPlural = facts.entries()[i].idLine;
    if (firstPlural == 0)
        return true;
    // Without a rule no forms are written, so the checks further down have nothing to guard; this
    // is a note and not an error, and the result stays true.
    if (facts.rule().empty()) {
        report.note("the file has plural entries (the first at line " +
                        std::to_string(firstPlural) +
                        ") but no Plural-Forms in its header: no forms are written, and a loader "
                        "shows the last form for every count",
                    Code::NoPluralForms);
        return true;
    }
    bool good = true;
    mkt_plural_error refusal{};
    const std::string& rule = facts.rule();
    // The call passes no buffer for the compiled rule; just the verdict and the refusal matter
    // here, and a result of 0 means refused.
    if (mkt_plural_compile(rule.data(), rule.size(), nullptr, 0, &refusal) == 0) {
        auto [line, column] = rulePlace(facts, lines, refusal.column);
        report.error("the Plural-Forms rule is refused: " + std::string(refusal.message) +
                         " (a loader could not evaluate it)",
                     Code::PluralRule, line, column);
        good = false;
    }
    // A lookup takes the singular and the context: two plural entries
    // that share both cannot both be found.
    std::map<std::pair<std::string_view, std::string_view>, long> singulars;
    for (std::size_t i = 0; i < facts.entries().size(); ++i) {
        const EntryFacts& entry = facts.entries()[i];
        const PluralFacts& plural = entry.plural();
        if (long first = facts.pluralDuplicateLine(i); first != 0) {
            report.note("the plural entry of line " + std::to_string(first) +
                            " has the same singular and context: its forms are written, "
                            "these are not",
                        Code::PluralNotWritten, plural.singularLine);
            continue;
        }
        if (!facts.formsCandidate(i))
            continue;
        if (facts.writesForms(i)) {
            // try_emplace leaves an existing key alone, so first->second is the line of the
            // earlier entry. The views in the keys point into facts, which outlives the map.
            auto [first, added] =
                singulars.try_emplace({plural.singular, plural.context}, plural.singularLine);
            if (!added) {
                report.error("the plural entry of line " + std::to_string(first->second) +
                                 " has the same singular and context: a lookup by them cannot tell "
                                 "the two apart",
                             Code::PluralDuplicate, plural.singularLine);
                good = false;
            }
        }
        // Stands before the test for a plural, so it also covers candidates that have none.
        if (plural.reservedLine != 0) {
            report.error("the context holds the byte 0x04, which begins the reserved contexts of "
                         "the plural forms (was the file prepared by --plurals already?)",
                         Code::ReservedContext, plural.reservedLine, plural.reservedColumn);
            good = false;
        }
        if (!plural.plural)
            continue;
        // The position of the misplaced form in the list is the index that was expected: for
        // msgstr[0], msgstr[2] the second form is at position 1, and the message asks for
        // msgstr[1].
        if (plural.misindexedLine != 0) {
            report.error(
                "expected msgstr[" +
                    std::to_string(std::find_if(plural.forms.begin(), plural.forms.end(),
                                                [&](const PluralForm& form) {
                                                    return form.line == plural.misindexedLine;
                                                }) -
                                   plural.forms.begin()) +
                    "]: the forms of a plural entry are msgstr[0], msgstr[1], ... in order",
                Code::PluralIndex, plural.misindexedLine);
            good = false;
            continue;
        }
        // The last index has the most digits, so its context is the longest and one test covers
        // every form. Two forms and a context of 5 bytes give 2 + 1 + 5 = 8.
        std::size_t longest = formContext(plural.forms.size() - 1, plural.context).size();
        if (longest > kPoTextLimit) {
            report.error("the context of the last plural form would hold " +
                             std::to_string(longest) + " characters, more than " +
                             std::to_string(kPoTextLimit) +
                             " (the context and 2 + its index's digits)",
                         Code::PluralContextTooLong,
                         plural.contextLine != 0 ? plural.contextLine : plural.singularLine);
            good = false;
            continue;
        }
        if (plural.singular.empty()) {
            report.note("the plural entry has an empty msgid: its forms are not written",
                        Code::PluralNotWritten, plural.singularLine);
            continue;
        }
        // One empty form keeps the whole entry out, so the first one found is reported and the
        // loop ends.
        for (std::size_t form = 0; form < plural.forms.size(); ++form) {
            if (!plural.forms[form].text.empty())
                continue;
            report.note("msgstr[" + std::to_string(form) +
                            "] is empty, which the archive cannot hold: none of the entry's forms "
                            "are written, and a loader shows its last form for every count",
                        Code::PluralNotWritten, plural.forms[form].line);
            break;
        }
    }
    return good;
}

std::optional<std::string> withPlurals(const std::string& text, const Judge& facts,
                                       std::string_view lineEnd, ConvReport& report) {
    std::string output = text;
    std::vector<AppendedEntry> appended = pluralEntries(facts);
    if (appended.empty())
        return output;
    // Without this, the line end that opens the appendix would merely finish the last line and
    // leave no blank line.
    if (!output.empty() && output.back() != '\n')
        output += lineEnd;
    output += appendixText(appended, lineEnd);
    // The text is compared with the finished output, including the added line end, so what is
    // checked is exactly what is returned.
    std::string problem = checkReadBack(text, output, appended);
    if (!problem.empty()) {
        report.error(problem + "; nothing written", Code::PluralReadBack);
        return std::nullopt;
    }
    std::size_t plurals = 0;
    // Counts source entries, whereas appended.size() counts the triples with the rule among them:
    // two entries of two forms read "2 plural entries appended (5 entries)".
    for (std::size_t i = 0; i < facts.entries().size(); ++i)
        plurals += facts.writesForms(i) ? std::size_t{1} : std::size_t{0};
    report.note("the rule and the forms of " + std::to_string(plurals) +
                    (plurals == 1 ? " plural entry" : " plural entries") + " appended (" +
                    std::to_string(appended.size()) + " entries)",
                Code::PluralsAppended);
    return output;
}

} // namespace mkt::conv
