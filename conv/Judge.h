// What each line of a PO file is to the compiler's reader and catalog: which
// field it extends and whether the archive keeps that field's text, with the
// facts of every entry that --plurals needs.
#pragma once

#include "catalog/CatalogObserver.h"
#include "catalog/HeaderField.h"
#include "catalog/LanguageCatalog.h"
#include "po/PoReadObserver.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mkt::conv {

// What a line is to the reader, and to the archive.
enum class LineRole : std::uint8_t {
    Other,       // comments, keywords other than msgstr, blank lines
    KeptText,    // a msgstr line of an entry the archive keeps
    DroppedText, // a msgstr line whose text the archive never holds
    HeaderText,  // a msgstr line of a header entry: only its Language: value is kept
};

// One msgstr[N] form of a plural entry: its keyword line and its text as the
// reader unquotes it.
struct PluralForm {
    long line = 0;
    std::string text;
};

// What --plurals needs of a plural entry (one with a msgid_plural line).
struct PluralFacts {
    bool plural = false;
    std::string singular;  // the msgid before msgid_plural replaced it
    std::string context;   // the msgctxt as read, empty for none
    long singularLine = 0; // the msgid line
    long contextLine = 0;  // the msgctxt keyword line
    long reservedLine = 0; // the first msgctxt line holding the byte 0x04, and its column
    std::size_t reservedColumn = 0;
    std::vector<PluralForm> forms;
    long misindexedLine = 0; // the first msgstr line that is not msgstr[<count so far>]
};

struct EntryFacts {
    long idLine = 0; // the line of the keyword that set the message ID
    bool nonAsciiId = false;
    bool kept = false;
    // Not kept because an earlier entry has its message ID (a plural
    // entry's is its msgid_plural): that entry's index.
    std::optional<std::size_t> duplicateOf;
    // With --plurals, of a plural entry or one whose context holds the
    // reserved byte; an empty record for any other.
    const PluralFacts& plural() const {
        static const PluralFacts kNone;
        return pluralFacts ? *pluralFacts : kNone;
    }
    std::unique_ptr<PluralFacts> pluralFacts; // apart: most entries have none
};

// Watches the compiler's reader and catalog and tells, per line, which field
// it extends and whether the archive keeps that field's text.
//
// With plurals set (--plurals, and the file has a rule), every form of a kept
// plural entry whose forms are written is kept text, not only the last one.
class Judge : public PoReadObserver, public CatalogObserver {
public:
    explicit Judge(std::size_t lineCount, bool plurals = false)
        : roles_(lineCount + 2, LineRole::Other), plurals_(plurals) {
        // An entry takes two lines at least: no rehash and no copies of the
        // arrays while reading (room that is never used is never touched).
        stored_.reserve(lineCount / 2 + 1);
        entries_.reserve(lineCount / 2 + 1);
        lines_.reserve(lineCount / 2 + 1);
    }

    void catalogCreated(LanguageCatalog& catalog) override { catalog.setObserver(this); }
    void lineRead(long lineNumber, std::string_view text) override {
        line_ = lineNumber;
        text_ = text;
    }
    void keywordLine(PoField field, std::string_view text) override;
    void continuationLine(PoField field, std::string_view text) override;
    void headerApplied(std::string_view text) override;
    void entryCommitted(PoEntryFate fate, std::string_view msgid, std::string_view msgctxt,
                        std::string_view) override;
    void entryStored(const CatalogEntry& entry) override;
    void entryDuplicate(const CatalogEntry& kept) override;
    void entryPurged(const CatalogEntry& removed) override;

    // After the read: the role of every line.
    void finish();

    // Whether --plurals writes the forms of entry index: a kept plural
    // entry with a singular and forms msgstr[0], msgstr[1], ... that all
    // hold text, in a file with a rule. (Entries that make --plurals fail
    // do not matter here: nothing is written then.)
    bool writesForms(std::size_t index) const;

    // Whether the forms of entry index are --plurals' to write, as far as
    // the catalog tells: a kept entry, or a plural entry whose msgid_plural
    // an earlier entry has as its message ID (the forms live under contexts
    // of their own and are found by the singular), unless an earlier plural
    // entry has its singular and context.
    bool formsCandidate(std::size_t index) const;

    // For a plural entry not kept (an earlier entry has its msgid_plural)
    // whose singular and context an earlier plural entry with forms to write
    // has: that entry's msgid line, else 0.
    long pluralDuplicateLine(std::size_t index) const;

    // The header's Plural-Forms value (the last header's that has one), or
    // empty, and the msgstr lines of the header entry that gave it.
    const std::string& rule() const { return rule_; }
    std::span<const long> ruleLines() const { return lines_.of(ruleHeader_); }

    LineRole roleOf(long line) const {
        return line >= 0 && static_cast<std::size_t>(line) < roles_.size()
                   ? roles_[static_cast<std::size_t>(line)]
                   : LineRole::Other;
    }
    const std::vector<EntryFacts>& entries() const { return entries_; }
    // The msgstr lines of each header entry, in order.
    std::vector<std::vector<long>> headerLines() const;
    std::string charset;

private:
    LineRole& role(long line) { return roles_[static_cast<std::size_t>(line)]; }

    // A msgstr keyword line: the next form when it reads msgstr[<count so far>].
    void addForm(std::string_view text);

    void noteReservedMark();

    // Fills firstWithForms_.
    void findFormCollisions();

    std::vector<LineRole> roles_;
    bool plurals_ = false;
    long line_ = 0;
    std::string_view text_;
    long idLine_ = 0;
    std::string msgid_; // the msgid field as last seen
    PluralFacts pendingPlural_;
    std::string rule_;
    std::size_t ruleHeader_ = 0;
    // Line numbers per entry, all in one array: a vector per entry costs an
    // allocation for each of hundreds of thousands.
    class LineLists {
    public:
        void add(const std::vector<long>& lines) {
            all_.insert(all_.end(), lines.begin(), lines.end());
            ends_.push_back(all_.size());
        }
        void reserve(std::size_t entries) {
            all_.reserve(entries);
            ends_.reserve(entries);
        }
        std::span<const long> of(std::size_t entry) const {
            std::size_t begin = entry == 0 ? 0 : ends_[entry - 1];
            return std::span<const long>(all_).subspan(begin, ends_[entry] - begin);
        }

    private:
        std::vector<long> all_;
        std::vector<std::size_t> ends_;
    };
    LineLists dropped_; // per entry: the msgstr lines of its earlier forms
    std::vector<long> pendingText_;
    std::vector<long> pendingDropped_;
    std::vector<EntryFacts> entries_;
    LineLists lines_; // per entry: the msgstr lines of its last form
    std::vector<bool> headers_;
    std::size_t current_ = 0;
    // Catalog entry to the index of the judge's entry: open addressing on
    // the address, one probe where a node map costs two misses or three.
    class EntryIndex {
    public:
        void reserve(std::size_t count);
        void set(const CatalogEntry* key, std::size_t value);
        std::optional<std::size_t> find(const CatalogEntry* key) const;
        void erase(const CatalogEntry* key);

    private:
        struct Slot {
            const void* key = nullptr; // null: free; &erasedMark_: erased
            std::size_t value = 0;
        };
        std::size_t home(const void* key) const;
        void grow();
        static const char erasedMark_;
        std::vector<Slot> slots_;
        std::size_t used_ = 0; // taken and erased slots
        int shift_ = 64;
    };
    EntryIndex stored_;
    std::vector<long> firstWithForms_; // per entry, as pluralDuplicateLine gives
};

// Reads the bytes through the compiler's reader, as it reads a file holding
// them, with judge attached; the catalog read into *keep when keep is given.
void judgeBytes(std::string_view bytes, Judge& judge,
                std::unique_ptr<LanguageCatalog>* keep = nullptr);

} // namespace mkt::conv
