// The PO files of a run as a mod over a base archive, read with the loader.
#include "check/BaseCheck.h"

#include "loader/AsciiCase.h"
#include "loader/TranslationArchive.h"

#include <memory>
#include <set>
#include <string_view>
#include <utility>

namespace mkt::check {

namespace {

using loader::TranslationArchive;

// The contexts of the plural convention begin with the byte 0x04: the rule
// ("Plural-Forms" in the context 0x04 alone) and one entry per form.
bool isPluralConvention(std::string_view context) {
    return !context.empty() && context.front() == '\x04';
}

// What an entry of (msgid, context) is, for a message: the translation of
// "Open" (context "menu"), of form 1 of "file", or the Plural-Forms rule.
std::string describeKey(std::string_view msgid, std::string_view context) {
    if (context == "\x04")
        return "Plural-Forms rule";
    std::string what = "translation of ";
    if (isPluralConvention(context)) {
        std::string_view rest = context.substr(1);
        std::size_t mark = rest.find('\x04');
        what += "form " + std::string(rest.substr(0, mark)) + " of ";
        context = mark == std::string_view::npos ? std::string_view() : rest.substr(mark + 1);
    }
    what += quoted(msgid);
    if (!context.empty())
        what += " (context " + quoted(context) + ")";
    return what;
}

std::string_view textOf(const loader::Text& text) {
    return text.value_or(std::string_view());
}

// The positions [first, last) of the base language's entries of the
// message at index, which entry order keeps together.
std::pair<std::size_t, std::size_t> entriesOf(const TranslationArchive& base, std::size_t language,
                                              std::size_t message) {
    std::size_t count = base.language(language).entryCount;
    auto firstNotBelow = [&](std::size_t bound) {
        std::size_t low = 0;
        std::size_t high = count;
        while (low < high) {
            std::size_t middle = low + (high - low) / 2;
            if (base.entry(language, middle).messageIndex < bound)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    };
    return {firstNotBelow(message), firstNotBelow(message + 1)};
}

// The base's language that the catalog's language lies over: the n-th of
// the base's languages with its code for the n-th catalog of that code.
std::optional<std::size_t> matchLanguage(const TranslationArchive& base, std::string_view code,
                                         std::size_t occurrence) {
    for (std::size_t b = 0; b < base.languageCount(); ++b) {
        if (textOf(base.language(b).code) != code)
            continue;
        if (occurrence == 0)
            return b;
        --occurrence;
    }
    return std::nullopt;
}

class BaseCheck {
public:
    BaseCheck(const TranslationArchive& base, const ModCatalog& mod) : base_(base), mod_(mod) {}

    void run(std::optional<std::size_t> language) {
        const LanguageCatalog& catalog = *mod_.catalog;
        DiagnosticList& list = mod_.input->diagnostics;
        countAdditions(!language);
        if (!language)
            return;
        std::string_view baseCharset = textOf(base_.language(*language).charset);
        if (!catalog.charsetName().empty() &&
            !loader::equalNoCase(catalog.charsetName(), baseCharset)) {
            // The loader refuses the pair: what the entries would do does
            // not arise.
            list.add(mod_.charsetLine, 0, Code::BaseCharset,
                     "language " + quoted(catalog.code()) + " has the charset " +
                         quoted(catalog.charsetName()) + ", but the base gives it " +
                         quoted(baseCharset) + ": a loader refuses the mod over this base");
            return;
        }
        std::set<std::pair<std::string_view, std::string_view>> held;
        for (std::int32_t i = 0; i < catalog.entryCount(); ++i) {
            const CatalogEntry* entry = catalog.entryAt(i);
            held.emplace(view(entry->msgid), view(entry->msgctxt));
        }
        for (std::int32_t i = 0; i < catalog.entryCount(); ++i)
            checkEntry(*language, *catalog.entryAt(i), mod_.entryLines[static_cast<std::size_t>(i)],
                       held);
        // The merged rule is the base's where the mod brings none; one
        // that the loader refuses makes no plural lookup take forms.
        bool modRule = held.contains({"Plural-Forms", "\x04"});
        if (!modRule && base_.hasPluralRule(*language) && !base_.pluralRuleError(*language))
            for (const PluralEntry& plural : mod_.plurals)
                checkPlural(*language, plural, held);
    }

private:
    void countAdditions(bool newLanguage) {
        const LanguageCatalog& catalog = *mod_.catalog;
        std::set<std::string_view> added;
        for (std::int32_t i = 0; i < catalog.entryCount(); ++i) {
            std::string_view msgid = view(catalog.entryAt(i)->msgid);
            if (!base_.findMessage(msgid))
                added.insert(msgid);
        }
        InputReport& input = *mod_.input;
        input.overBase = true;
        input.addedMessageIds = added.size();
        input.addedLanguage = newLanguage;
        std::string message =
            "over the base: " +
            (added.empty() ? std::string("no message ID")
                           : std::to_string(added.size()) +
                                 (added.size() == 1 ? " message ID" : " message IDs")) +
            " added; " +
            (newLanguage ? "the language " + quoted(catalog.code()) + " is new"
                         : "the base has the language " + quoted(catalog.code()));
        input.diagnostics.add(0, 0, Code::BaseAdditions, message);
    }

    void checkEntry(std::size_t language, const CatalogEntry& entry, long line,
                    const std::set<std::pair<std::string_view, std::string_view>>& held) {
        std::string_view msgid = view(entry.msgid);
        std::string_view context = view(entry.msgctxt);
        std::string_view translation = view(entry.msgstr);
        DiagnosticList& list = mod_.input->diagnostics;
        std::optional<loader::Entry> found = base_.findEntry(language, msgid, context);
        if (found && textOf(found->context) == context)
            list.add(line, 0, Code::BaseOverride,
                     "overrides the base's " + describeKey(msgid, context) +
                         (textOf(found->translation) == translation ? ", with the same text" : ""));
        if (!context.empty())
            return;
        // A lookup with a context takes the exact entry of any layer before
        // the entry without context: the base's context entries of this
        // message that the mod does not give still answer their contexts.
        std::optional<std::size_t> message = base_.findMessage(msgid);
        if (!message)
            return;
        auto [first, last] = entriesOf(base_, language, *message);
        for (std::size_t at = first; at < last; ++at) {
            loader::Entry other = base_.entry(language, at);
            std::string_view otherContext = textOf(other.context);
            if (otherContext.empty() || isPluralConvention(otherContext) ||
                held.contains({msgid, otherContext}) || textOf(other.translation) == translation)
                continue;
            list.add(line, 0, Code::BaseContextWins,
                     "the base's " + describeKey(msgid, otherContext) +
                         " still answers that context, before this entry without context: give "
                         "the mod an entry of that context to override it");
        }
    }

    // A plural lookup with the rule takes the form entry of the singular in
    // the entry's context, else without context, before the entry under the
    // plural ID: where the base has such forms and the mod none, the mod's
    // collapsed entry answers no count that the base's forms cover.
    void checkPlural(std::size_t language, const PluralEntry& plural,
                     const std::set<std::pair<std::string_view, std::string_view>>& held) {
        std::optional<std::size_t> message = base_.findMessage(plural.singularId);
        if (!message)
            return;
        auto servesContext = [&](std::string_view context) {
            // "\x04" + index + "\x04" + the entry's context, or none
            if (!isPluralConvention(context))
                return false;
            std::size_t mark = context.find('\x04', 1);
            if (mark == std::string_view::npos)
                return false;
            std::string_view own = context.substr(mark + 1);
            return own == plural.context || own.empty();
        };
        bool baseForms = false;
        auto [first, last] = entriesOf(base_, language, *message);
        for (std::size_t at = first; at < last && !baseForms; ++at)
            baseForms = servesContext(textOf(base_.entry(language, at).context));
        if (!baseForms)
            return;
        std::string_view singular = plural.singularId;
        for (auto at = held.lower_bound({singular, {}}); at != held.end() && at->first == singular;
             ++at)
            if (servesContext(at->second))
                return; // forms of the mod's own: not what this check can judge
        mod_.input->diagnostics.add(
            plural.line, 0, Code::BaseFormsWin,
            "plural lookups of " + quoted(plural.singularId) +
                (plural.context.empty() ? std::string()
                                        : " (context " + quoted(plural.context) + ")") +
                " take the base's forms before this entry, whose one form stands under the "
                "plural ID " +
                quoted(plural.pluralId) +
                ": give the mod every form (convtranslations --plurals; PLURALS in CMake)");
    }

    const TranslationArchive& base_;
    const ModCatalog& mod_;
};

} // namespace

void checkAgainstBase(const std::vector<std::string>& bases, const std::vector<ModCatalog>& mods,
                      CheckReport& report) {
    DiagnosticList& list = report.base.emplace(bases.front());
    loader::LoadError error;
    std::unique_ptr<TranslationArchive> base = TranslationArchive::openLayers(bases, error);
    if (!base) {
        list.add(0, 0, Code::BaseRefused, "the base does not load: " + error.message());
        return;
    }
    report.baseLoaded = true;
    for (std::size_t m = 0; m < mods.size(); ++m) {
        std::size_t occurrence = 0;
        for (std::size_t earlier = 0; earlier < m; ++earlier)
            occurrence += mods[earlier].catalog->code() == mods[m].catalog->code();
        BaseCheck(*base, mods[m]).run(matchLanguage(*base, mods[m].catalog->code(), occurrence));
    }
}

} // namespace mkt::check
