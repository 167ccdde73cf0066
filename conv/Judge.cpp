/*
 * Records, while a PO file is read, which msgstr lines belong to which entry and what the catalog
 * did with that entry, then turns this into one role per line. Line callbacks fill pending state;
 * committing an entry moves that state into parallel per-entry arrays and sets the current index,
 * which the stored, duplicate and header callbacks rely on. Duplicates and purges find the entry
 * they refer to through a hash index keyed by the catalog entry's address. Roles are settled only
 * after the whole read, because a later purge or header can still change what an earlier entry
 * counts for.
 */
#include "conv/Judge.h"

#include "catalog/MsgIdSet.h"
#include "loader/mkt_format.h"
#include "po/PoReader.h"

#include <map>
#include <sstream>

namespace mkt::conv {

void Judge::keywordLine(PoField field, std::string_view text) {
    if (field == PoField::MsgStr) {
        // A new msgstr keyword (the next plural form) replaces the field.
        pendingDropped_.insert(pendingDropped_.end(), pendingText_.begin(), pendingText_.end());
        pendingText_.assign(1, line_);
        if (plurals_)
            addForm(text);
    } else if (field == PoField::MsgId) {
        idLine_ = line_;
        if (!plurals_)
            return;
        // Both msgid and msgid_plural arrive as the same field, so the raw line tells them apart.
        // The singular is saved at the first msgid_plural only; a repeated one would overwrite it
        // with the previous plural.
        if (text_.starts_with("msgid_plural")) {
            if (!pendingPlural_.plural)
                pendingPlural_.singular = msgid_;
            pendingPlural_.plural = true;
        } else {
            // A msgid line starts the entry's facts afresh, also one that
            // replaces a msgid left without msgstr.
            pendingPlural_.singularLine = line_;
            // The context facts stay: msgctxt comes before msgid, so they already belong to this
            // entry.
            pendingPlural_.plural = false;
            pendingPlural_.forms.clear();
            pendingPlural_.misindexedLine = 0;
        }
        msgid_ = text;
    } else if (plurals_) {
        pendingPlural_.contextLine = line_;
        noteReservedMark();
    }
}

void Judge::continuationLine(PoField field, std::string_view text) {
    if (field == PoField::MsgStr) {
        pendingText_.push_back(line_);
        // Assigned, not appended: text has to be the whole field read so far, as for msgid_ below.
        if (!pendingPlural_.forms.empty())
            pendingPlural_.forms.back().text = text;
    } else if (!plurals_) {
        return;
    } else if (field == PoField::MsgId) {
        msgid_ = text;
    } else {
        noteReservedMark();
    }
}

// Takes current_ as the header's index, so the header must have been committed first. A later
// header without the field leaves the earlier rule in force.
void Judge::headerApplied(std::string_view text) {
    if (std::optional<std::string> rule = extractHeaderField(text, "Plural-Forms:")) {
        rule_ = *rule;
        ruleHeader_ = current_;
    }
}

void Judge::entryCommitted(PoEntryFate fate, std::string_view msgid, std::string_view msgctxt,
                           std::string_view) {
    EntryFacts facts;
    facts.idLine = idLine_;
    auto nonAscii = [](std::string_view text) {
        return std::any_of(text.begin(), text.end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    };
    facts.nonAsciiId = nonAscii(msgid) || nonAscii(msgctxt);
    if (plurals_) {
        if (pendingPlural_.plural || pendingPlural_.reservedLine != 0) {
            facts.pluralFacts = std::make_unique<PluralFacts>(std::move(pendingPlural_));
            facts.pluralFacts->context = msgctxt;
        }
        // A move leaves plain fields such as plural and misindexedLine as they were; without the
        // reset the next entry would inherit them.
        pendingPlural_ = PluralFacts{};
    }
    msgid_.clear();
    bool header = fate == PoEntryFate::Passed && msgid.empty();
    entries_.push_back(std::move(facts));
    // Added even when the entry has no msgstr line, so that the lists stay aligned with entries_.
    lines_.add(pendingText_);
    dropped_.add(pendingDropped_);
    headers_.push_back(header);
    pendingText_.clear();
    pendingDropped_.clear();
    current_ = entries_.size() - 1;
    if (header)
        entries_[current_].kept = true;
}

const char Judge::EntryIndex::erasedMark_ = 0;

// Makes the table the smallest power of two, 16 or more, that holds twice count: 100 gives 256
// slots and a shift of 56. It never shrinks. Erased marks are not carried over, and set() counts
// used_ anew.
void Judge::EntryIndex::reserve(std::size_t count) {
    std::size_t size = 16;
    int bits = 4;
    while (size < 2 * count) {
        size *= 2;
        ++bits;
    }
    if (size <= slots_.size())
        return;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(size, Slot{});
    shift_ = 64 - bits;
    used_ = 0;
    for (const Slot& slot : old)
        if (slot.key && slot.key != &erasedMark_)
            set(static_cast<const CatalogEntry*>(slot.key), slot.value);
}

// Keeps the top bits of the product: with 16 slots the shift is 60 and the result 0 to 15. Needs a
// table, since the initial shift of 64 is undefined for a 64-bit value; callers grow or return
// first.
std::size_t Judge::EntryIndex::home(const void* key) const {
    auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift_);
}

void Judge::EntryIndex::grow() {
    reserve(slots_.size());
}

// Grows before more than three quarters of the slots are used: with 16 slots, the 13th key doubles
// the table. So a free slot is always left, which is what ends the probe loops here, in find() and
// in erase(). Erased slots are passed over, not reused.
void Judge::EntryIndex::set(const CatalogEntry* key, std::size_t value) {
    if (4 * (used_ + 1) > 3 * slots_.size())
        grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = home(key);; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (slot.key == key) {
            slot.value = value;
            return;
        }
        if (!slot.key) {
            slot = {key, value};
            ++used_;
            return;
        }
    }
}

std::optional<std::size_t> Judge::EntryIndex::find(const CatalogEntry* key) const {
    if (slots_.empty())
        return std::nullopt;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = home(key);; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.key == key)
            return slot.value;
        if (!slot.key)
            return std::nullopt;
    }
}

// Marks the slot instead of freeing it: a free slot ends a probe, so keys placed beyond this one
// would no longer be found. used_ keeps counting it.
void Judge::EntryIndex::erase(const CatalogEntry* key) {
    if (slots_.empty())
        return;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = home(key);; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (slot.key == key) {
            slot.key = &erasedMark_;
            return;
        }
        if (!slot.key)
            return;
    }
}

// current_ must be the entry just committed, so this has to follow its entryCommitted.
void Judge::entryStored(const CatalogEntry& entry) {
    stored_.set(&entry, current_);
    entries_[current_].kept = true;
}

void Judge::entryDuplicate(const CatalogEntry& kept) {
    if (std::optional<std::size_t> found = stored_.find(&kept))
        entries_[current_].duplicateOf = *found;
}

bool Judge::formsCandidate(std::size_t index) const {
    const EntryFacts& entry = entries_[index];
    return entry.kept ||
           (entry.plural().plural && entry.duplicateOf && pluralDuplicateLine(index) == 0);
}

long Judge::pluralDuplicateLine(std::size_t index) const {
    return index < firstWithForms_.size() ? firstWithForms_[index] : 0;
}

void Judge::findFormCollisions() {
    firstWithForms_.assign(entries_.size(), 0);
    std::map<std::pair<std::string_view, std::string_view>, long> seen;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const EntryFacts& entry = entries_[i];
        const PluralFacts& plural = entry.plural();
        if (!plural.plural || (!entry.kept && !entry.duplicateOf))
            continue;
        auto [first, added] =
            seen.try_emplace({plural.singular, plural.context}, plural.singularLine);
        if (!added && !entry.kept)
            firstWithForms_[i] = first->second;
    }
}

void Judge::entryPurged(const CatalogEntry& removed) {
    if (std::optional<std::size_t> found = stored_.find(&removed)) {
        entries_[*found].kept = false;
        stored_.erase(&removed);
    }
}

void Judge::finish() {
    if (plurals_)
        findFormCollisions();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        LineRole formsRole = writesForms(i) ? LineRole::KeptText : LineRole::DroppedText;
        for (long line : dropped_.of(i))
            role(line) = formsRole;
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        LineRole kind = headers_[i]                          ? LineRole::HeaderText
                        : entries_[i].kept || writesForms(i) ? LineRole::KeptText
                                                             : LineRole::DroppedText;
        for (long line : lines_.of(i))
            role(line) = kind;
    }
}

// Final only after the read, since the rule may come from a header further down. One empty or
// misnumbered form rules out the whole entry.
bool Judge::writesForms(std::size_t index) const {
    const EntryFacts& entry = entries_[index];
    const PluralFacts& plural = entry.plural();
    return plurals_ && !rule_.empty() && formsCandidate(index) && plural.plural &&
           !plural.singular.empty() && !plural.forms.empty() && plural.misindexedLine == 0 &&
           std::none_of(plural.forms.begin(), plural.forms.end(),
                        [](const PluralForm& form) { return form.text.empty(); });
}

std::vector<std::vector<long>> Judge::headerLines() const {
    std::vector<std::vector<long>> result;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (headers_[i])
            result.emplace_back(lines_.of(i).begin(), lines_.of(i).end());
    return result;
}

// The form is stored even when its index is wrong, so later ones are still measured against the
// count: msgstr[0] followed by msgstr[2] notes the second line, where msgstr[1] was expected.
void Judge::addForm(std::string_view text) {
    PluralFacts& plural = pendingPlural_;
    std::string expected = "msgstr[" + std::to_string(plural.forms.size()) + "]";
    if (!text_.starts_with(expected) && plural.misindexedLine == 0)
        plural.misindexedLine = line_;
    plural.forms.push_back({line_, std::string(text)});
}

void Judge::noteReservedMark() {
    std::size_t at = text_.find(MKT_FORMAT_PLURAL_MARK);
    if (at != std::string_view::npos && pendingPlural_.reservedLine == 0) {
        pendingPlural_.reservedLine = line_;
        // Counted in bytes from 1, within the raw line rather than the unquoted text.
        pendingPlural_.reservedColumn = at + 1;
    }
}

void judgeBytes(std::string_view bytes, Judge& judge, std::unique_ptr<LanguageCatalog>* keep) {
    MsgIdSet ids;
    // Neither the IDs nor the catalog keep order while the file is read:
    // hash indexes instead of sorted insertion, whose moves cost the square
    // of the entries. The judge asks which entries are kept, never in which
    // order, and the kept set is decided the same either way.
    ids.stopSortingBeyond(0);
    std::ostringstream ignored;
    // The name gives the catalog its code, which nothing here reads.
    static const std::string kName = "input.po";
    std::unique_ptr<LanguageCatalog> catalog = readPoCatalog(bytes, kName, ids, ignored, &judge);
    // The catalog can outlive the judge through keep, so it must not go on holding a pointer to
    // it.
    catalog->setObserver(nullptr);
    judge.charset = catalog->charsetName();
    judge.finish();
    if (keep)
        *keep = std::move(catalog);
}

} // namespace mkt::conv
