// Watching one PO file being read: what is left out, changed or ignored, and why.
#pragma once

#include "catalog/CatalogObserver.h"
#include "catalog/LanguageCatalog.h"
#include "check/Diagnostic.h"
#include "check/FormatCheck.h"
#include "check/StoredEntries.h"
#include "fonts/Measure.h"
#include "po/PoReadObserver.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace mkt::check {

// The bytes of an entry's text; an absent one is empty.
inline std::string_view view(const OptionalText& text) {
    return text ? std::string_view(*text) : std::string_view();
}

// What became of the entries of one PO file. Every msgid line of the file
// (msgid_plural lines aside, unless one begins an entry) is counted exactly
// once: as a header, as kept, or under one reason for leaving it out; a
// header applied without msgid line counts as a header too.
struct PoCounts {
    std::size_t headers = 0;             // header entries, whatever became of them
    std::size_t headersWithoutMsgid = 0; // of those, applied without a msgid line
    std::size_t kept = 0;
    std::size_t untranslated = 0;
    std::size_t fuzzy = 0;
    std::size_t duplicates = 0;
    std::size_t redundant = 0; // context entries left out or removed later
    std::size_t overlong = 0;
    std::size_t empty = 0;
    std::size_t missingMsgstr = 0;
    std::size_t emptyPluralId = 0; // plural entries taken as a header
    std::size_t plurals = 0;       // kept plural entries, of which one form remains

    std::size_t leftOut() const {
        return untranslated + fuzzy + duplicates + redundant + overlong + empty + missingMsgstr +
               emptyPluralId;
    }
};

// A kept plural entry, reported once the run's message IDs are all known.
struct PluralEntry {
    long line = 0;
    std::string pluralId;
    std::string singularId;
    std::string form;      // "msgstr[2]", or empty when the forms carry no index
    std::size_t forms = 0; // msgstr[N] lines
    std::string context;
};

// A kept entry whose message ID is not ASCII: its bytes must be the same in
// every catalog for one lookup to find them all.
struct NonAsciiId {
    long line = 0;
    std::string msgid;
};

// Where the bytes of a file stand against its charset: the first place of
// each byte value 128 to 255 in the msgstr lines of the entries the reader
// passes on, and those lines whose bytes are no UTF-8.
struct ByteUse {
    struct Place {
        long line = 0;
        std::size_t column = 0;
        std::size_t count = 0;
    };
    std::array<Place, 128> high;
    std::vector<std::pair<long, std::size_t>> invalidUtf8; // line, column
};

// What the run asks of every PO file.
struct PoCheckOptions {
    std::optional<std::size_t> maxLength; // for entries without a max-length flag
    bool measure = false;                 // keep the kept entries for the font checks
};

// A kept entry for the font checks, which run once every map is read: its
// kept msgstr (the last form of a plural) begins at line, and flag is its
// max-width flag. entry is null once the catalog removed it.
struct MeasuredEntry {
    const CatalogEntry* entry = nullptr;
    long line = 0;
    std::optional<fonts::WidthLimit> flag;
};

// Observes readPoCatalog on one file and the catalog it fills, and reports
// into diagnostics. Bookkeeping the reader has no use for, such as the line
// of each kept entry, lives here.
class PoFileCheck final : public PoReadObserver, public CatalogObserver {
public:
    PoFileCheck(DiagnosticList& diagnostics, const PoCheckOptions& options)
        : diagnostics_(diagnostics), options_(options) {}
    PoFileCheck(const PoFileCheck&) = delete;
    PoFileCheck& operator=(const PoFileCheck&) = delete;

    // Ends the file: reports what the end of the input leaves pending, the
    // header's fields and the checks on kept entries. catalog is what the
    // reader returned (null when it returned nothing); its observer is
    // detached.
    void finish(LanguageCatalog* catalog);

    const PoCounts& counts() const { return counts_; }
    const std::vector<PluralEntry>& plurals() const { return plurals_; }
    // The line that gave the catalog its charset; 0 when none did.
    long charsetLine() const { return charsetLine_; }
    const ByteUse& byteUse() const { return bytes_; }
    const std::vector<NonAsciiId>& nonAsciiIds() const { return nonAsciiIds_; }
    // With options.measure, every kept entry in order.
    const std::vector<MeasuredEntry>& measured() const { return measured_; }
    // The (context, message ID) pair of every entry read, kept or not:
    // the source strings, header and plural-convention entries aside.
    const std::vector<std::pair<std::string, std::string>>& sourcePairs() const {
        return sourcePairs_;
    }
    // The line of the msgid of a stored entry of the catalog; 0 for one
    // this check did not see stored.
    long storedLine(const CatalogEntry& entry) const;

    // PoReadObserver
    void catalogCreated(LanguageCatalog& catalog) override;
    void lineRead(long lineNumber, std::string_view text) override;
    void nulByte(std::size_t column) override;
    void overlong() override;
    void fuzzyFlag() override;
    void keywordLine(PoField field, std::string_view text) override;
    void continuationLine(PoField field, std::string_view text) override;
    void noString() override { noString_ = true; }
    void stringClosed(std::size_t column) override { closeColumn_ = column; }
    void stringUnterminated() override { unterminated_ = true; }
    void escapeDropped(std::size_t column, char escaped) override;
    void readFailed(long lineNumber) override;
    // True once the reader reported a read that failed after the file opened.
    bool readFailed() const { return readFailed_; }
    void entryCommitted(PoEntryFate fate, std::string_view msgid, std::string_view msgctxt,
                        std::string_view msgstr) override;

    // CatalogObserver
    void headerApplied(std::string_view text) override;
    void entryStored(const CatalogEntry& entry) override;
    void entryDuplicate(const CatalogEntry& kept) override;
    void entryRedundant(const CatalogEntry& lead) override;
    void entryPurged(const CatalogEntry& removed) override;

private:
    // Flags lines since the last entry boundary; they belong to the entry
    // that begins at the next one.
    struct Flags {
        long fuzzyLine = 0;       // the last fuzzy flag line
        bool fuzzyWord = true;    // that line names the flag fuzzy as a word of its own
        FormatBits formats = 0;   // bit per FormatKind: its flag stands
        FormatBits noFormats = 0; // bit per FormatKind: its "no-" flag stands
        std::optional<std::size_t> maxLength;
        std::optional<fonts::WidthLimit> maxWidth;
    };

    // The entry gathered since the last boundary.
    struct Pending {
        long firstLine = 0; // the entry's first keyword or continuation line
        long msgidLine = 0; // the last msgid line (not msgid_plural)
        long msgstrLine = 0;
        long keptMsgstrLine = 0; // the last msgstr keyword line: the form kept
        bool anyField = false;   // a keyword or continuation line was read
        bool plural = false;
        bool msgstrText = false;     // some msgstr line gave text
        bool msgstrEscapes = false;  // an escape was dropped from a msgstr line
        std::string msgid;           // the msgid field as last seen
        std::string singular;        // the msgid field before msgid_plural replaced it
        std::string form;            // the last indexed msgstr keyword
        std::size_t forms = 0;       // msgstr[N] lines
        std::vector<long> longLines; // lines longer than the limit
        long fieldFullLine = 0;      // the first line past which a field is full
        long overlongLine() const;   // the first of either, or 0
        // msgstr lines of a possible header: line, size of the field after it.
        std::vector<std::pair<long, std::size_t>> headerLines;
        std::vector<std::string> headerRaw; // their raw text, in the same order
        Flags flags;

        long line() const { return msgidLine != 0 ? msgidLine : firstLine; }
        // Empties the record for the next entry, keeping its memory.
        void clear();
    };

    void commentLine(std::string_view text);
    void checkLineShape(bool keyword);
    void noteMsgstr(std::string_view text);
    void headerFields(std::string_view text);
    void checkKept(const CatalogEntry& entry, long line, const Flags& flags, bool plural);
    bool keptFormServesOne();
    void checkLength(const CatalogEntry& entry, long line, const Flags& flags);
    void headerRule(std::string_view text);
    void noteReserved(std::string_view msgid, std::string_view msgctxt);
    void dropPluralsWithForms();
    void scanBytes(std::string_view text);
    // Scans the line just read when it extends a msgstr field.
    void scanIfTranslation(PoField field);
    // Adds the bytes of the entry just committed to the file's when kept.
    void keepEntryBytes(bool kept);
    void flushNoString();
    std::string describe(std::string_view msgid, std::string_view msgctxt) const;
    Diagnostic& add(long line, std::size_t column, Code code, std::string message) {
        return diagnostics_.add(line, column, code, std::move(message));
    }

    DiagnosticList& diagnostics_;
    const PoCheckOptions& options_;
    LanguageCatalog* catalog_ = nullptr;
    PoCounts counts_;
    std::vector<PluralEntry> plurals_;

    // The line being handled; its text stays valid until the next line is read.
    long line_ = 0;
    std::string_view text_;
    bool lineIsField_ = false;
    bool previousIsField_ = false;
    bool bomLine_ = false;
    bool lineFuzzyWord_ = true;
    std::size_t lineEscapes_ = 0;
    std::size_t closeColumn_ = 0;
    bool unterminated_ = false;
    bool noString_ = false;
    bool nulLine_ = false;

    PoField current_ = PoField::MsgStr;
    bool keywordSeen_ = false;
    Flags flags_;
    // The entry being gathered, and the entry last committed (while the
    // catalog decides, the one passed on); a commit swaps the two records,
    // which keep their memory.
    std::array<Pending, 2> records_;
    Pending* pending_ = &records_[0];
    Pending* done_ = &records_[1];
    std::string_view committingMsgstr_;
    std::string_view committingMsgctxt_;
    // The stored entries by address: the catalog keeps each entry in place
    // while it lives and names the same object in its later callbacks.
    StoredEntries stored_;

    // A keyword line without string, reported unless a continuation line
    // fills its field.
    long noStringLine_ = 0;
    PoField noStringField_ = PoField::MsgStr;

    ByteUse bytes_;
    ByteUse entryBytes_; // the msgstr bytes of the entry being read
    std::string_view scanText_;
    bool scanPending_ = false;
    std::vector<NonAsciiId> nonAsciiIds_;
    std::vector<MeasuredEntry> measured_;
    std::vector<std::pair<std::string, std::string>> sourcePairs_;
    bool pluralSeen_ = false;
    long firstPluralLine_ = 0;
    std::optional<std::size_t> nplurals_; // from the header's Plural-Forms
    // The header's rule as the loader's evaluator compiled it, and by form:
    // true when it serves one count at most (of 0 to kRuleProbe), so that it
    // may leave the number out; told when first asked.
    std::vector<unsigned char> ruleCode_;
    std::vector<bool> formServesOne_;
    bool pluralFormsFound_ = false;
    // The header's rule as the loader's evaluator refuses it, and where.
    std::string ruleRefusal_;
    long ruleLine_ = 0;
    std::size_t ruleColumn_ = 0;
    // The entries of the plural convention that convtranslations --plurals
    // appends: the rule, and (singular, context, form) of each form entry
    // stored or left out as redundant with an equal entry without context.
    bool ruleEntry_ = false;
    std::set<std::tuple<std::string, std::string, std::size_t>> formEntries_;
    bool utf8_ = false; // the header's charset is UTF-8

    bool readFailed_ = false;
    bool headerFound_ = false;
    bool fuzzyHeader_ = false;
    bool languageFound_ = false;
    bool charsetFound_ = false;
    long headerLine_ = 0;
    long charsetLine_ = 0;
};

} // namespace mkt::check
