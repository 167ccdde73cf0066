// Catalog and message-ID set invariants for the fuzz targets.
#include "fuzz/Invariants.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace mkt::fuzz {

// The precision bounds the output, because a string_view need not end in a zero byte.
void fail(std::string_view what) {
    std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

namespace {

// Absent text fits, so optional fields need no test of their own.
bool fits(std::optional<std::string_view> text) {
    return !text || text->size() <= kPoTextLimit;
}

// Negative when a comes before b in entry order, 0 for the same msgid and
// context.
int entryOrder(const CatalogEntry& a, const CatalogEntry& b) {
    int order = a.msgid->compare(*b.msgid);
    if (order != 0)
        return order;
    // An absent context sorts before a present one: absent against "menu" gives 0 - 1 = -1, and
    // two absent ones give 0.
    if (!a.msgctxt || !b.msgctxt)
        return (a.msgctxt ? 1 : 0) - (b.msgctxt ? 1 : 0);
    return a.msgctxt->compare(*b.msgctxt);
}

// Two absent fields are equal, but an absent field differs from a present empty one. The values
// are compared only when both are present.
bool sameField(std::optional<std::string_view> a, std::optional<std::string_view> b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

} // namespace

void checkIdSet(const MsgIdSet& ids) {
    check(ids.count() >= 0 && ids.count() <= ids.capacity(), "ID count within the capacity");
    // A capacity of 0 passes too, as a set that has not grown may have.
    check(ids.capacity() % MsgIdSet::kGrowthStep == 0, "ID capacity a multiple of 100");
    // With no IDs the second call asks for position 0, so an empty set must answer null there as
    // well.
    check(ids.itemAt(-1) == nullptr && ids.itemAt(ids.count()) == nullptr,
          "itemAt null out of range");
    check(ids.indexOf("") == -1, "the empty ID is never held");
    const std::string* previous = nullptr;
    for (std::int32_t i = 0; i < ids.count(); ++i) {
        const std::string* id = ids.itemAt(i);
        check(id != nullptr, "every ID present");
        check(!id->empty(), "no empty ID");
        check(id->size() <= kPoTextLimit, "no ID over kPoTextLimit characters");
        // Strict order rules out duplicates too, since two equal neighbours fail. The first ID has
        // no predecessor to compare with.
        check(!previous || *previous < *id, "IDs strictly ascending");
        check(ids.indexOf(*id) == i, "indexOf finds an ID at its position");
        previous = id;
    }
}

void checkCatalog(const LanguageCatalog& catalog, const MsgIdSet& ids) {
    check(catalog.entryCount() >= 0 && catalog.entryCount() <= catalog.capacity(),
          "entry count within the capacity");
    check(catalog.capacity() % LanguageCatalog::kGrowthStep == 0,
          "entry capacity a multiple of 100");
    check(catalog.entryAt(-1) == nullptr && catalog.entryAt(catalog.entryCount()) == nullptr,
          "entryAt null out of range");
    check(catalog.code().size() <= kPoTextLimit, "no code over kPoTextLimit characters");
    check(catalog.displayName().size() <= kPoTextLimit,
          "no display name over kPoTextLimit characters");
    check(catalog.charsetName().size() <= kPoTextLimit, "no charset over kPoTextLimit characters");
    const CatalogEntry* previous = nullptr;
    // The first entry of the current msgid group.
    const CatalogEntry* lead = nullptr;
    for (std::int32_t i = 0; i < catalog.entryCount(); ++i) {
        const CatalogEntry* entry = catalog.entryAt(i);
        check(entry != nullptr, "every entry present");
        // This must come before the calls below that dereference msgid, entryOrder among them.
        check(entry->msgid && !entry->msgid->empty(), "no empty msgid");
        check(entry->msgstr && !entry->msgstr->empty(), "a non-empty translation");
        check(!entry->msgctxt || !entry->msgctxt->empty(), "an empty context is stored as absent");
        check(fits(entry->msgid) && fits(entry->msgstr) && fits(entry->msgctxt),
              "no field over kPoTextLimit characters");
        // This holds in one direction only: the set may hold IDs for which this catalog has no
        // entry.
        check(ids.indexOf(*entry->msgid) >= 0, "every entry's msgid in the ID set");
        if (previous) {
            // Both entries have a msgid here, since the previous one passed the same checks in its
            // own round. Zero is tested apart from a positive order so that a duplicate gets its
            // own message.
            int order = entryOrder(*previous, *entry);
            check(order != 0, "no duplicate msgid and context");
            check(order < 0, "entries in entry order");
        }
        // Entries sharing a msgid are neighbours in entry order, and the one without context comes
        // first. So if a group has such an entry, it is the lead.
        if (!previous || *previous->msgid != *entry->msgid)
            lead = entry;
        // With "Open" translated as "X" without context, an entry for "Open" in context "menu" may
        // not be "X" as well. When the lead itself has a context, the group has no plain
        // translation to repeat and nothing is compared.
        if (entry != lead && !lead->msgctxt)
            check(*entry->msgstr != *lead->msgstr,
                  "no context entry repeating the translation without context");
        previous = entry;
    }
}

void checkSameCatalog(const LanguageCatalog& a, const LanguageCatalog& b) {
    check(a.code() == b.code(), "same code");
    check(a.displayName() == b.displayName(), "same display name");
    check(a.charsetName() == b.charsetName(), "same charset");
    // Equal counts must be established first, because the loop runs to a's count and dereferences
    // b's entries at the same positions.
    check(a.entryCount() == b.entryCount(), "same number of entries");
    for (std::int32_t i = 0; i < a.entryCount(); ++i) {
        const CatalogEntry& x = *a.entryAt(i);
        const CatalogEntry& y = *b.entryAt(i);
        // The text is compared, so two catalogs with separate storage can still match.
        check(sameField(x.msgid, y.msgid) && sameField(x.msgstr, y.msgstr) &&
                  sameField(x.msgctxt, y.msgctxt),
              "same entries");
    }
}

void checkSameIdSet(const MsgIdSet& a, const MsgIdSet& b) {
    // As with catalogs, the count check keeps the loop from dereferencing a null item of the
    // shorter set.
    check(a.count() == b.count(), "same number of IDs");
    for (std::int32_t i = 0; i < a.count(); ++i)
        check(*a.itemAt(i) == *b.itemAt(i), "same IDs");
}

} // namespace mkt::fuzz
