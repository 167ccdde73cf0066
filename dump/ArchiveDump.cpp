// Summary, PO and mapping-file output of an archive's contents.
#include "dump/ArchiveDump.h"

#include "catalog/HeaderField.h"
#include "loader/mkt_format.h"
#include "po/PoLimits.h"
#include "po/PoWriter.h"
#include "text/CharacterNames.h"
#include "text/HexDigits.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace mkt::dump {

using loader::Entry;
using loader::Language;
using loader::Text;
using loader::TranslationArchive;

namespace {

// A string for the summary: quoted, with control bytes, quote and backslash
// escaped; bytes from 0x80 on are shown as they are.
std::string quoted(Text text) {
    if (!text)
        return "(absent)";
    std::string out = "\"";
    for (char c : *text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            text::appendHexDigits(out, byte, text::HexCase::Lower);
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// What the compiler makes of a header text: the display name and charset
// that a catalog named code ends up with.
struct HeaderResult {
    std::string displayName;
    std::string charset;
};

HeaderResult readBack(std::string_view header, std::string_view code) {
    PoHeaderFields fields = readHeaderFields(header);
    return HeaderResult{fields.displayName.value_or(std::string(code)),
                        fields.charset.value_or(std::string())};
}

// A header text that gives back exactly this display name and charset, or
// nothing. Both fields are found by their first occurrence anywhere in the
// text, so a value that holds the other's key needs the other line first;
// the candidates try the usual order, the reverse and, where the display
// name is the code, no "Language:" line at all.
// A Plural-Forms line, when given, follows the other lines of each candidate.
std::optional<std::string> makeHeader(std::string_view code, std::string_view displayName,
                                      std::string_view charset, std::string_view pluralLine) {
    const std::string language = "Language: " + std::string(displayName) + "\n";
    const std::string contentType =
        charset.empty() ? std::string("Content-Type: text/plain\n")
                        : "Content-Type: text/plain; charset=" + std::string(charset) + "\n";
    const std::string mime = "MIME-Version: 1.0\n";
    const std::string encoding = "Content-Transfer-Encoding: 8bit\n";
    const std::vector<std::string> candidates{
        language + mime + contentType + encoding,
        contentType + language + mime + encoding,
        mime + contentType + encoding,
        language + contentType,
        contentType + language,
        contentType,
    };
    for (const std::string& candidate : candidates) {
        const std::string header = candidate + std::string(pluralLine);
        if (header.size() > kPoTextLimit)
            continue;
        HeaderResult result = readBack(header, code);
        if (result.displayName == displayName && result.charset == charset)
            return header;
    }
    return std::nullopt;
}

// Why a string cannot be one of the reader's fields, or nothing.
std::optional<std::string> fieldProblem(Text text, std::string_view what) {
    if (!text)
        return std::string(what) + " is absent";
    if (text->size() > kPoTextLimit)
        return std::string(what) + " is longer than " + std::to_string(kPoTextLimit) + " bytes";
    return std::nullopt;
}

// The archive's plural convention (docs/archive-format.md, loader/mkt_format.h):
// form entries of message ID S with the context MARK, the form index in
// decimal, MARK and the real context, and the rule as the translation of
// "Plural-Forms" with the context MARK alone.

bool isReservedContext(Text context) {
    return context && !context->empty() && context->front() == MKT_FORMAT_PLURAL_MARK;
}

// A form context parsed: the real context, and the form index, or nothing
// when the digits are not one the convention writes (a leading zero, or an
// index beyond any real rule's), which the loader may still take.
struct FormContext {
    std::optional<std::size_t> index;
    std::string_view context;
};

constexpr std::size_t kMaxFormDigits = 4;

std::optional<FormContext> parseFormContext(std::string_view context) {
    if (context.size() < 3 || context[0] != MKT_FORMAT_PLURAL_MARK)
        return std::nullopt;
    std::size_t end = 1;
    while (end < context.size() && context[end] >= '0' && context[end] <= '9')
        ++end;
    if (end == 1 || end == context.size() || context[end] != MKT_FORMAT_PLURAL_MARK)
        return std::nullopt;
    FormContext form{std::nullopt, context.substr(end + 1)};
    if (end - 1 <= kMaxFormDigits && (context[1] != '0' || end == 2)) {
        std::size_t index = 0;
        for (std::size_t k = 1; k < end; ++k)
            index = index * 10 + static_cast<std::size_t>(context[k] - '0');
        form.index = index;
    }
    return form;
}

// The entries of a language that dumptranslations writes as one PO plural
// entry: the plural ID's entry, which the compiler makes of msgid_plural and
// the last msgstr[N], and the forms of its singular.
struct PluralEntry {
    std::string_view singular;
    std::vector<std::string_view> forms;
};

// Which entries carry the plural convention, and which plain entries are
// shown as plural entries. The form entries and the rule compile only as
// they are, with their reserved contexts, so they are always written so;
// the plural entry is how the plain entry of the plural ID reads back the
// same. A plain entry is paired with the singular S and context C of a set
// of form entries only when that is certain: the forms run from 0 without
// a gap, each written as the convention writes it, S has no entry without
// context (the compiler leaves out a form
// equal to it, so forms might be missing), and exactly one entry of
// context C, and no other set, has the last form as its translation.
struct PluralLayout {
    std::optional<std::string_view> rule;
    std::vector<bool> reserved;
    std::vector<std::optional<PluralEntry>> folded; // by entry index
};

PluralLayout findPlurals(const TranslationArchive& archive, std::size_t index) {
    Language language = archive.language(index);
    PluralLayout layout;
    layout.reserved.resize(language.entryCount);
    layout.folded.resize(language.entryCount);
    struct FormSet {
        std::size_t message;
        std::string_view context;
        std::vector<std::optional<std::string_view>> forms;
        bool unusual = false; // holds a form context the convention does not write
    };
    std::vector<FormSet> sets;
    for (std::size_t i = 0; i < language.entryCount; ++i) {
        Entry entry = archive.entry(index, i);
        if (!isReservedContext(entry.context))
            continue;
        layout.reserved[i] = true;
        std::string_view msgid = archive.messageId(entry.messageIndex);
        if (*entry.context == MKT_FORMAT_PLURAL_RULE_CONTEXT &&
            msgid == MKT_FORMAT_PLURAL_RULE_MSGID && entry.translation)
            layout.rule = *entry.translation;
        auto form = parseFormContext(*entry.context);
        if (!form || !entry.translation)
            continue;
        auto set = std::find_if(sets.begin(), sets.end(), [&](const FormSet& s) {
            return s.message == entry.messageIndex && s.context == form->context;
        });
        if (set == sets.end())
            set = sets.insert(sets.end(), FormSet{entry.messageIndex, form->context, {}});
        if (!form->index) {
            set->unusual = true;
            continue;
        }
        if (set->forms.size() <= *form->index)
            set->forms.resize(*form->index + 1);
        set->forms[*form->index] = *entry.translation;
    }
    if (!layout.rule)
        return layout;

    auto plainEntry = [&](std::size_t message, std::string_view context) {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < language.entryCount; ++i) {
            Entry entry = archive.entry(index, i);
            if (layout.reserved[i] || entry.messageIndex != message)
                continue;
            if (entry.context ? *entry.context == context : context.empty())
                found.push_back(i);
        }
        return found;
    };
    std::vector<std::vector<std::size_t>> candidates(sets.size());
    std::vector<std::size_t> claims(language.entryCount);
    for (std::size_t s = 0; s < sets.size(); ++s) {
        const FormSet& set = sets[s];
        bool complete = std::all_of(set.forms.begin(), set.forms.end(),
                                    [](const auto& form) { return form.has_value(); });
        if (!complete || set.unusual || !plainEntry(set.message, "").empty())
            continue;
        for (std::size_t i = 0; i < language.entryCount; ++i) {
            Entry entry = archive.entry(index, i);
            bool sameContext = entry.context ? *entry.context == set.context : set.context.empty();
            if (!layout.reserved[i] && sameContext && entry.translation == *set.forms.back()) {
                candidates[s].push_back(i);
                ++claims[i];
            }
        }
    }
    for (std::size_t s = 0; s < sets.size(); ++s) {
        if (candidates[s].size() != 1 || claims[candidates[s][0]] != 1)
            continue;
        PluralEntry entry{archive.messageId(sets[s].message), {}};
        for (const auto& form : sets[s].forms)
            entry.forms.push_back(*form);
        layout.folded[candidates[s][0]] = std::move(entry);
    }
    return layout;
}

std::string entryName(std::size_t index) {
    return "entry " + std::to_string(index);
}

constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

// Adds the code points of a UTF-8 text to used; false, with the offset of the
// first byte of the faulty sequence in bad, when the text is no UTF-8
// (overlong forms, surrogates and values past U+10FFFF included).
bool addUtf8CodePoints(std::string_view text, std::set<std::uint32_t>& used, std::size_t& bad) {
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t codePoint = 0;
        std::size_t length = text::decodeUtf8(text, at, codePoint);
        if (length == 0) {
            bad = at;
            return false;
        }
        used.insert(codePoint);
        at += length;
    }
    return true;
}

} // namespace

std::string formatSummary(const TranslationArchive& archive, std::string_view path) {
    std::string out;
    out.append(path).append(": ").append(std::to_string(archive.bytes().size())).append(" bytes");
    if (archive.partCount() > 1)
        out.append(", ").append(std::to_string(archive.partCount())).append(" archives joined");
    out.append("\n");
    out += "message IDs: " + std::to_string(archive.messageCount()) + "\n";
    out += "languages: " + std::to_string(archive.languageCount()) + "\n";
    for (std::size_t i = 0; i < archive.languageCount(); ++i) {
        Language language = archive.language(i);
        out += "  " + std::to_string(i) + ": code " + quoted(language.code) + ", display name " +
               quoted(language.displayName) + ", charset " + quoted(language.charset) + ", " +
               std::to_string(language.entryCount) +
               (language.entryCount == 1 ? " entry\n" : " entries\n");
        // The compiler refuses a charset that names no map, so such an
        // archive cannot be compiled back from its dumps.
        if (!archive.findCodepage(language.charset.value_or("")))
            out += "     no codepage map serves its charset, so mktranslations would refuse it\n";
    }
    out += "codepage maps: " + std::to_string(archive.codepageCount()) + "\n";
    for (std::size_t i = 0; i < archive.codepageCount(); ++i)
        out += "  " + std::to_string(i) + ": " + quoted(archive.codepage(i).name()) + "\n";
    return out;
}

bool formatPo(const TranslationArchive& archive, std::size_t index, std::string& out,
              std::string& error) {
    Language language = archive.language(index);
    // The code comes from the file name: its stem up to the first dot.
    if (!language.code || language.code->size() > kPoTextLimit ||
        language.code->find_first_of("./\\") != std::string_view::npos) {
        error = "the code " + quoted(language.code) + " cannot be the name of a PO file";
        return false;
    }
    if (!language.displayName || !language.charset) {
        error = "the display name or charset is absent";
        return false;
    }
    PluralLayout plurals = findPlurals(archive, index);
    // The rule goes back into the header, where a PO file names it, unless
    // it would change what the compiler reads from the header; its entry is
    // written in any case, since the compiler keeps no header field.
    std::optional<std::string> header;
    if (plurals.rule && plurals.rule->find('\n') == std::string_view::npos)
        header = makeHeader(*language.code, *language.displayName, *language.charset,
                            "Plural-Forms: " + std::string(*plurals.rule) + "\n");
    if (!header)
        header = makeHeader(*language.code, *language.displayName, *language.charset, "");
    if (!header) {
        error = "no PO header gives back the display name " + quoted(language.displayName) +
                " and the charset " + quoted(language.charset);
        return false;
    }

    std::string text = "# Written by dumptranslations from a translation archive.\n";
    appendPoField(text, "msgid", "", PoLayout::Gettext);
    appendPoField(text, "msgstr", *header, PoLayout::Gettext);
    // The entries of the plural convention, written after all others.
    std::string convention;
    // The translation of the current message's entry without context, if any.
    bool havePlain = false;
    std::string_view plainTranslation;
    for (std::size_t i = 0; i < language.entryCount; ++i) {
        Entry entry = archive.entry(index, i);
        std::string_view msgid = archive.messageId(entry.messageIndex);
        if (i == 0 || archive.entry(index, i - 1).messageIndex != entry.messageIndex)
            havePlain = false;
        std::optional<std::string> problem = fieldProblem(entry.translation, "its translation");
        if (!problem)
            problem = fieldProblem(msgid, "its message ID");
        if (!problem && entry.context)
            problem = fieldProblem(entry.context, "its context");
        if (!problem && msgid.empty())
            problem = "its message ID is empty, which would make it a PO header";
        if (!problem && entry.translation->empty())
            problem = "its translation is empty, which a PO file leaves untranslated";
        if (!problem && entry.context && entry.context->empty())
            problem = "its context is present but empty, which a PO file cannot express";
        if (!problem && entry.context && havePlain && plainTranslation == *entry.translation)
            problem = "it repeats the translation of its message's entry without context";
        if (problem) {
            error = entryName(i) + " cannot be written: " + *problem;
            return false;
        }
        if (!entry.context) {
            havePlain = true;
            plainTranslation = *entry.translation;
        }
        std::string& target = plurals.reserved[i] ? convention : text;
        target += "\n";
        if (entry.context)
            appendPoField(target, "msgctxt", *entry.context, PoLayout::Gettext);
        if (const std::optional<PluralEntry>& plural = plurals.folded[i]) {
            appendPoField(target, "msgid", plural->singular, PoLayout::Gettext);
            appendPoField(target, "msgid_plural", msgid, PoLayout::Gettext);
            for (std::size_t form = 0; form < plural->forms.size(); ++form)
                appendPoField(target, "msgstr[" + std::to_string(form) + "]", plural->forms[form],
                              PoLayout::Gettext);
        } else {
            appendPoField(target, "msgid", msgid, PoLayout::Gettext);
            appendPoField(target, "msgstr", *entry.translation, PoLayout::Gettext);
        }
    }
    if (!convention.empty())
        text += "\n# The plural forms and the plural rule as the archive holds them: entries\n"
                "# whose contexts start with the byte 0x04 (see translations.dat(5)).\n"
                "# mktranslations compiles them as they are.\n" +
                convention;
    out = std::move(text);
    return true;
}

std::string formatCodepage(const loader::CodepageTable& map) {
    std::string out = "# Written by dumptranslations from a translation archive.\n"
                      "# One line per byte value from 0: the mapping word without bit 31,\n"
                      "# then 1 when bit 31 is set, else 0.\n";
    for (unsigned c = 0; c < 256; ++c) {
        std::uint32_t word = map.word(static_cast<std::uint8_t>(c));
        out += std::to_string(word & MKT_FORMAT_MAPPING_VALUE);
        out += (word & MKT_FORMAT_MAPPING_FLAG) ? " 1" : " 0";
        out += "  # 0x";
        text::appendHexDigits(out, static_cast<unsigned char>(c), text::HexCase::Upper);
        out += "\n";
    }
    return out;
}

} // namespace mkt::dump

namespace mkt::dump {

bool formatGlyphs(const TranslationArchive& archive, std::size_t index, std::string& out,
                  std::string& error) {
    Language language = archive.language(index);
    std::string_view charset = language.charset.value_or("");
    std::set<std::uint32_t> used;
    if (loader::equalNoCase(charset, "utf-8")) {
        for (std::size_t i = 0; i < language.entryCount; ++i) {
            std::size_t bad = 0;
            if (!addUtf8CodePoints(archive.entry(index, i).translation.value_or(""), used, bad)) {
                error = "the translation of " + entryName(i) + " is not UTF-8 (byte " +
                        std::to_string(bad) + ")";
                return false;
            }
        }
    } else {
        std::optional<loader::CodepageTable> map = archive.findCodepage(charset);
        if (!map) {
            error = "no codepage map serves its charset " + quoted(language.charset);
            return false;
        }
        bool seen[256] = {};
        for (std::size_t i = 0; i < language.entryCount; ++i)
            for (char c : archive.entry(index, i).translation.value_or(""))
                seen[static_cast<unsigned char>(c)] = true;
        for (unsigned c = 0; c < 256; ++c) {
            if (!seen[c])
                continue;
            std::uint32_t codePoint =
                map->word(static_cast<std::uint8_t>(c)) & MKT_FORMAT_MAPPING_VALUE;
            used.insert(text::isScalarValue(codePoint) ? codePoint : kReplacementCharacter);
        }
    }
    std::string text;
    for (std::uint32_t codePoint : used)
        text += text::codePointText(codePoint) + "\n";
    out = std::move(text);
    return true;
}

} // namespace mkt::dump
