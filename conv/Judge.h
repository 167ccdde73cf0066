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
    PluralFacts plural;
};

// Watches the compiler's reader and catalog and tells, per line, which field
// it extends and whether the archive keeps that field's text.
//
// With plurals set (--plurals, and the file has a rule), every form of a kept
// plural entry whose forms are written is kept text, not only the last one.
class Judge : public PoReadObserver, public CatalogObserver {
public:
    explicit Judge(std::size_t lineCount, bool plurals = false)
        : roles_(lineCount + 2, LineRole::Other), plurals_(plurals) {}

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
    void entryPurged(const CatalogEntry& removed) override;

    // After the read: the role of every line.
    void finish();

    // Whether --plurals writes the forms of entry index: a kept plural
    // entry with a singular and forms msgstr[0], msgstr[1], ... that all
    // hold text, in a file with a rule. (Entries that make --plurals fail
    // do not matter here: nothing is written then.)
    bool writesForms(std::size_t index) const;

    // The header's Plural-Forms value (the last header's that has one), or
    // empty, and the msgstr lines of the header entry that gave it.
    const std::string& rule() const { return rule_; }
    const std::vector<long>& ruleLines() const { return lines_[ruleHeader_]; }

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

    std::vector<LineRole> roles_;
    bool plurals_ = false;
    long line_ = 0;
    std::string_view text_;
    long idLine_ = 0;
    std::string msgid_; // the msgid field as last seen
    PluralFacts pendingPlural_;
    std::string rule_;
    std::size_t ruleHeader_ = 0;
    std::vector<std::vector<long>> dropped_; // per entry: the msgstr lines of its earlier forms
    std::vector<long> pendingText_;
    std::vector<long> pendingDropped_;
    std::vector<EntryFacts> entries_;
    std::vector<std::vector<long>> lines_;
    std::vector<bool> headers_;
    std::size_t current_ = 0;
    std::unordered_map<const CatalogEntry*, std::size_t> stored_;
};

// Reads the bytes through the compiler's reader, as it reads a file holding
// them, with judge attached; the catalog read into *keep when keep is given.
void judgeBytes(std::string_view bytes, Judge& judge,
                std::unique_ptr<LanguageCatalog>* keep = nullptr);

} // namespace mkt::conv
