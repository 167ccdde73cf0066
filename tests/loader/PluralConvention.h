// A test helper, not the preparation step: it stands in for it by turning a
// PO file's plural entries into the per-form entries and the rule entry of
// the archive's plural convention (docs/archive-format.md, "Plural forms"),
// appended after the file's last line, so that the loader's plural lookups
// can be tested on archives the real compiler makes.
#pragma once

#include <string>
#include <vector>

namespace mkt::test {

// A plural entry of a PO file, its texts unquoted.
struct PoPluralEntry {
    bool hasContext = false;
    std::string context;
    std::string msgid;
    std::string msgidPlural;
    std::vector<std::string> forms;
    // Its per-form entries were appended: it was neither fuzzy nor partly
    // or wholly untranslated, and its texts hold no escape the compiler and
    // gettext decode differently.
    bool converted = false;
};

struct PluralConversion {
    std::string po;   // the file with the entries appended
    std::string rule; // the header's Plural-Forms value, empty without one
    std::string charset;
    std::vector<PoPluralEntry> entries;
};

// The entries of the convention for one plural entry: msgctxt EOT i EOT
// context, msgid, msgstr form i. Texts are written quoted with \" \\ \n \t.
std::string formEntries(const std::string& msgid, const std::string& context,
                        const std::vector<std::string>& forms);
// The rule's entry: msgctxt EOT, msgid "Plural-Forms", msgstr the rule.
std::string ruleEntry(const std::string& rule);

// po with its plural entries' forms and its rule appended (the rule only
// when the header has one and some entry was converted).
PluralConversion appendPluralForms(const std::string& po);

} // namespace mkt::test
