// Turning what the PO reader and the catalog decide into diagnostics.
#include "check/PoCheck.h"

#include "catalog/HeaderField.h"
#include "check/FormatCheck.h"
#include "loader/mkt_format.h"
#include "loader/plural/mkt_plural.h"
#include "po/PoLimits.h"
#include "po/PoReader.h"
#include "po/PoTextColumn.h"
#include "text/Utf8.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

namespace mkt::check {

namespace {

// The counts 0 to kRuleProbe tell which forms of a rule serve one count
// alone; a rule's forms beyond kMaxRuleForms are not told apart.
constexpr unsigned long kRuleProbe = 1000;
constexpr std::size_t kMaxRuleForms = 64;

std::string_view fieldName(PoField field) {
    switch (field) {
    case PoField::MsgId:
        return "msgid";
    case PoField::MsgCtxt:
        return "msgctxt";
    case PoField::MsgStr:
        // MsgStr shares the return after the switch, so the function has a value on every path,
        // even for a number outside the enumerators.
        break;
    }
    return "msgstr";
}

// Whether text begins with the literal prefix; the compiler turns the
// fixed-size comparison into a few loads.
template <std::size_t N> bool startsWith(std::string_view text, const char (&prefix)[N]) {
    // N counts the literal's closing zero, hence N - 1: "msgid" has N = 6 and five bytes are
    // compared. The size test comes first, since memcmp would otherwise read past the end of a
    // shorter text.
    return text.size() >= N - 1 && std::memcmp(text.data(), prefix, N - 1) == 0;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string lineRef(long line) {
    return "line " + std::to_string(line);
}

// msgid, msgid_plural, msgctxt, msgstr and msgstr[N] are the keywords a PO
// file uses; the reader tests only their first letters. True when the line's
// first word, up to a blank or a quote, is one of them.
bool startsWithExactKeyword(std::string_view text) {
    // The end of the text is tested before text[at] is read. Callers may pass only a position up
    // to text.size(), which the prefix tests before each call make sure of.
    auto endsWord = [&](std::size_t at) {
        return at == text.size() || text[at] == ' ' || text[at] == '\t' || text[at] == '"';
    };
    // Position 12 is the five letters of "msgid" and the seven of "_plural". "msgidx" fails both
    // tests, so it is reported although the reader takes it for a msgid.
    if (startsWith(text, "msgid"))
        return endsWord(5) || (startsWith(text.substr(5), "_plural") && endsWord(12));
    if (startsWith(text, "msgctxt"))
        return endsWord(7);
    if (!startsWith(text, "msgstr"))
        return false;
    if (endsWord(6))
        return true;
    if (text.size() < 7 || text[6] != '[')
        return false;
    // For "msgstr[0]" the digits move at from 7 to 8, where the bracket closes, and the word must
    // end at 9. "msgstr[]" leaves at on 7 and is refused, as an index needs at least one digit.
    std::size_t at = 7;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        ++at;
    return at > 7 && at < text.size() && text[at] == ']' && endsWord(at + 1);
}

// Calls use(word) for each flag of a "#," line, split at commas and white
// space.
template <typename Use> void forEachFlagWord(std::string_view text, Use use) {
    // The scan starts past the two characters "#,", which commentLine has already matched.
    // Separators in a row make no empty words: "#, fuzzy,, c-format" gives two.
    std::size_t at = 2;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ',' || isBlank(text[at])))
            ++at;
        std::size_t start = at;
        while (at < text.size() && text[at] != ',' && !isBlank(text[at]))
            ++at;
        if (at > start)
            use(text.substr(start, at - start));
    }
}

FormatBits formatBit(FormatKind kind) {
    return static_cast<FormatBits>(1u << static_cast<unsigned>(kind));
}

// What the checks of a kept entry say, taken back when the entry is removed.
bool saidOfKeptEntry(Code code) {
    return isFormatMismatch(code) || code == Code::PlaceholderMismatch ||
           code == Code::NewlineMismatch || code == Code::MaxLength || code == Code::LoosePercent;
}

// The characters of UTF-8 text; a byte that begins no sequence counts as one.
std::size_t utf8Characters(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) {
        std::size_t length = text::utf8SequenceLength(text, at);
        at += length == 0 ? 1 : length;
    }
    return count;
}

} // namespace

void PoFileCheck::Pending::clear() {
    firstLine = 0;
    msgidLine = 0;
    msgstrLine = 0;
    keptMsgstrLine = 0;
    anyField = false;
    plural = false;
    msgstrText = false;
    msgstrEscapes = false;
    msgid.clear();
    singular.clear();
    form.clear();
    forms = 0;
    longLines.clear();
    fieldFullLine = 0;
    headerLines.clear();
    headerRaw.clear();
    flags = Flags{};
}

// From here on the catalog reports each decision on an entry to this object. The link lasts until
// finish takes the observer off again.
void PoFileCheck::catalogCreated(LanguageCatalog& catalog) {
    catalog_ = &catalog;
    catalog.setObserver(this);
}

void PoFileCheck::lineRead(long lineNumber, std::string_view text) {
    previousIsField_ = lineIsField_;
    lineIsField_ = false;
    line_ = lineNumber;
    text_ = text;
    bomLine_ = false;
    lineEscapes_ = 0;
    closeColumn_ = 0;
    unterminated_ = false;
    noString_ = false;
    nulLine_ = false;
    if (lineNumber == 1 && startsWith(text, "\xEF\xBB\xBF")) {
        bomLine_ = true;
        add(1, 1, Code::ByteOrderMark,
            "byte-order mark at the start of the file: the first line is read as a "
            "continuation line, not as what follows the mark; save the file without it");
    }
    if (!text.empty() && text[0] == '#') {
        // Only "#~" and "#," lines matter, and a NUL past their second byte
        // ends them.
        if (text.size() > 1 && (text[1] == '~' || text[1] == ','))
            commentLine(text.substr(0, text.find('\0')));
    } else {
        // Scanned once the line turns out to extend a msgstr field.
        scanText_ = bomLine_ ? text.substr(3) : text;
        scanPending_ = true;
    }
}

void PoFileCheck::scanIfTranslation(PoField field) {
    if (scanPending_ && field == PoField::MsgStr)
        scanBytes(scanText_);
    scanPending_ = false;
}

void PoFileCheck::keepEntryBytes(bool kept) {
    if (kept) {
        for (std::size_t b = 0; b < bytes_.high.size(); ++b) {
            const ByteUse::Place& place = entryBytes_.high[b];
            if (place.count == 0)
                continue;
            ByteUse::Place& into = bytes_.high[b];
            if (into.count == 0) {
                into.line = place.line;
                into.column = place.column;
            }
            into.count += place.count;
        }
        bytes_.invalidUtf8.insert(bytes_.invalidUtf8.end(), entryBytes_.invalidUtf8.begin(),
                                  entryBytes_.invalidUtf8.end());
    }
    entryBytes_ = ByteUse{};
}

namespace {

// The first byte from at on with its high bit set, or text.size(); eight
// bytes at a time, since most lines are ASCII.
inline std::size_t firstHighByte(std::string_view text, std::size_t at) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    constexpr bool kLittle = std::endian::native == std::endian::little;
    // The high bits of the eight bytes from at, in memory order.
    auto highBits = [&](std::size_t from) {
        // memcpy reads eight bytes at any alignment, which a pointer cast could not do lawfully.
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + from, 8);
        return word & kHighBits;
    };
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t high = highBits(at);
        if (high == 0)
            continue;
        // In little-endian order the byte at the lowest address holds the lowest bits. If byte 3
        // is the first high one, bit 31 is the lowest set bit, and 31 / 8 gives 3.
        if constexpr (kLittle)
            return at + static_cast<std::size_t>(std::countr_zero(high)) / 8;
        // On other byte orders the place cannot be read off this way. The word is known to hold a
        // high byte, and the byte loop at the end finds it.
        break;
    }
    // The last eight bytes at once, without those before at.
    if (kLittle && at < text.size() && text.size() >= 8) {
        // The loop has left one to seven bytes. With 13 bytes and at = 8, from is 5, and the mask
        // clears the three low bytes that were already looked at. The shift is therefore at most
        // 56 bits, below the width of the word.
        std::size_t from = text.size() - 8;
        std::uint64_t high = highBits(from) & (~std::uint64_t{0} << ((at - from) * 8));
        return high == 0 ? text.size()
                         : from + static_cast<std::size_t>(std::countr_zero(high)) / 8;
    }
    // This serves texts shorter than eight bytes and big-endian machines. When at is already the
    // end, it is returned as it is.
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80)
        ++at;
    return at;
}

} // namespace

// Comments, message IDs and contexts reach no text that a charset decodes,
// and dropped entries no archive: the bytes of msgstr lines count, gathered
// per entry and kept when the reader passes the entry on.
// Until the header names the charset, the bytes are checked both as UTF-8
// and for the 8-bit map; after it, only as the charset needs.
void PoFileCheck::scanBytes(std::string_view text) {
    // Columns count from the start of the line, a byte-order mark included.
    std::size_t offset = text_.size() - text.size();
    bool asUtf8 = !charsetFound_ || utf8_;
    bool asBytes = !charsetFound_ || !utf8_;
    auto note = [&](std::size_t at) {
        ByteUse::Place& place = entryBytes_.high[static_cast<unsigned char>(text[at]) - 0x80];
        if (place.count++ == 0) {
            place.line = line_;
            place.column = offset + at + 1;
        }
    };
    bool invalid = false;
    // Non-ASCII text runs on: the byte after a character is looked at
    // before a scan for the next one starts.
    auto next = [&](std::size_t at) {
        return at < text.size() && static_cast<unsigned char>(text[at]) >= 0x80
                   ? at
                   : firstHighByte(text, at);
    };
    for (std::size_t at = firstHighByte(text, 0); at < text.size(); at = next(at)) {
        if (!asUtf8) {
            note(at++);
            continue;
        }
        std::size_t length = text::utf8SequenceLength(text, at);
        if (length == 0 && text.size() >= kPoTextLimit && text.size() - at < 4)
            break; // a line cut at the limit may end inside a character
        if (length == 0) {
            if (asBytes)
                note(at);
            if (!invalid)
                entryBytes_.invalidUtf8.emplace_back(line_, offset + at + 1);
            invalid = true;
            ++at;
            continue;
        }
        if (asBytes)
            for (std::size_t k = 0; k < length; ++k)
                note(at + k);
        at += length;
    }
}

void PoFileCheck::commentLine(std::string_view text) {
    if (text.size() > 1 && text[1] == '~') {
        // Flags above an obsolete entry are its own.
        flags_ = Flags{};
        return;
    }
    if (text.size() < 2 || text[1] != ',')
        return;
    lineFuzzyWord_ = false;
    forEachFlagWord(text, [&](std::string_view word) {
        if (word == "fuzzy") {
            lineFuzzyWord_ = true;
            return;
        }
        if (startsWith(word, "max-length:")) {
            std::size_t value = 0;
            std::string_view digits = word.substr(11);
            auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (error == std::errc() && end == digits.data() + digits.size())
                flags_.maxLength = value;
            return;
        }
        if (startsWith(word, "max-width:")) {
            if (std::optional<fonts::WidthLimit> limit = fonts::parseWidthLimit(word.substr(10)))
                flags_.maxWidth = limit;
            return;
        }
        bool negated = startsWith(word, "no-");
        std::string_view name = negated ? word.substr(3) : word;
        for (const FormatFamily& family : formatFamilies()) {
            if (name != family.flag)
                continue;
            FormatBits bit = formatBit(family.kind);
            flags_.formats = negated ? flags_.formats & ~bit : flags_.formats | bit;
            flags_.noFormats = negated ? flags_.noFormats | bit : flags_.noFormats & ~bit;
        }
    });
}

// The line and the kind of match are stored with the flags, so that entryCommitted can point at
// the flag line and tell a real "fuzzy" from one inside a longer word.
void PoFileCheck::fuzzyFlag() {
    flags_.fuzzyLine = line_;
    flags_.fuzzyWord = lineFuzzyWord_;
}

void PoFileCheck::nulByte(std::size_t column) {
    // Columns start at 1, so column - 1 bytes stand before the NUL. The shape checks that follow
    // then see only what the reader uses, and nulLine_ keeps them from also reporting an unclosed
    // string.
    text_ = text_.substr(0, column - 1);
    nulLine_ = true;
    add(line_, column, Code::NulByte, "NUL byte: the rest of the line is ignored");
}

long PoFileCheck::Pending::overlongLine() const {
    long first = longLines.empty() ? 0 : longLines.front();
    if (fieldFullLine != 0 && (first == 0 || fieldFullLine < first))
        first = fieldFullLine;
    return first;
}

void PoFileCheck::overlong() {
    // A line past the limit arrives cut to it; otherwise the field is full.
    if (text_.size() >= kPoTextLimit) {
        // The same line can be reported more than once, so it is compared with the last one
        // stored. For a full field only the first line counts, since all later text is lost
        // anyway.
        if (pending_->longLines.empty() || pending_->longLines.back() != line_)
            pending_->longLines.push_back(line_);
    } else if (pending_->fieldFullLine == 0) {
        pending_->fieldFullLine = line_;
    }
}

void PoFileCheck::escapeDropped(std::size_t column, char escaped) {
    // The count is raised before any of the returns, because noteMsgstr uses it to tell a
    // translation that lost its escapes from one that was never written. It must therefore be
    // complete before the line's field callback comes.
    ++lineEscapes_;
    if (escaped == '\n') {
        add(line_, column, Code::TrailingBackslash,
            "backslash at the end of the line: it and the line feed are dropped (a PO "
            "string does not continue on the next line)");
        return;
    }
    if (escaped == '\0') {
        add(line_, column, Code::TrailingBackslash,
            "backslash at the end of the text: it is dropped");
        return;
    }
    std::string pair = "\\";
    pair += escaped;
    add(line_, column, Code::UnsupportedEscape,
        "unsupported escape \"" + pair + "\": both characters are dropped");
}

void PoFileCheck::readFailed(long lineNumber) {
    // The flag makes finish stop before the checks on the whole file, which would draw wrong
    // conclusions from a part of it.
    readFailed_ = true;
    add(0, 0, Code::ReadFailed,
        lineNumber == 0
            ? std::string("reading the file failed: mktranslations fails")
            : "reading the file failed after " + lineRef(lineNumber) + ": mktranslations fails");
}

// The text passed in is the field's whole text so far, not just this line's. msgstrText stays set
// once a form had text, which is how an entry with a filled first form and an empty last one is
// recognised.
void PoFileCheck::noteMsgstr(std::string_view text) {
    if (!text.empty())
        pending_->msgstrText = true;
    if (lineEscapes_ != 0)
        pending_->msgstrEscapes = true;
    // An empty msgid may mean the header. For each of its lines the total text size so far and a
    // copy of the raw line are kept, so that a place in the header can be traced back to a line.
    // The two lists must grow together, since headerRule uses one index for both.
    if (pending_->msgid.empty()) {
        pending_->headerLines.emplace_back(line_, text.size());
        pending_->headerRaw.emplace_back(text_);
    }
}

// The report waits until it is clear that no string line fills the field. The line is reset after
// reporting, so that the next caller does not report it again.
void PoFileCheck::flushNoString() {
    if (noStringLine_ == 0)
        return;
    add(noStringLine_, 0, Code::NoString,
        std::string(fieldName(noStringField_)) +
            " line without a quoted string, and no string line follows: the field is left "
            "empty");
    noStringLine_ = 0;
}

void PoFileCheck::keywordLine(PoField field, std::string_view text) {
    scanIfTranslation(field);
    flushNoString();
    lineIsField_ = true;
    current_ = field;
    checkLineShape(true);
    keywordSeen_ = true;
    if (!pending_->anyField)
        pending_->firstLine = line_;
    pending_->anyField = true;
    switch (field) {
    case PoField::MsgId:
        if (startsWith(text_, "msgid_plural")) {
            pending_->plural = true;
            if (!pluralSeen_)
                firstPluralLine_ = line_;
            pluralSeen_ = true;
            pending_->singular = pending_->msgid;
            // A msgid_plural line that begins an entry stands for its msgid.
            if (pending_->msgidLine == 0)
                pending_->msgidLine = line_;
        } else {
            // Without a msgstr line since, no boundary came between: this
            // msgid replaces the earlier one, with or without a msgctxt line
            // between them.
            if (pending_->msgidLine != 0) {
                ++counts_.missingMsgstr;
                add(pending_->msgidLine, 0, Code::MissingMsgstr,
                    "msgid " + quoted(pending_->msgid) + " has no msgstr: the msgid at " +
                        lineRef(line_) + " replaces it, and the entry is lost");
                pending_->plural = false;
                pending_->singular.clear();
            }
            pending_->msgidLine = line_;
        }
        pending_->msgid = text;
        break;
    case PoField::MsgCtxt:
        break;
    case PoField::MsgStr:
        if (pending_->msgstrLine == 0)
            pending_->msgstrLine = line_;
        pending_->keptMsgstrLine = line_;
        if (startsWith(text_, "msgstr[")) {
            pending_->form = text_.substr(0, text_.find_first_of(" \t\""));
            ++pending_->forms;
        }
        noteMsgstr(text);
        break;
    }
}

void PoFileCheck::continuationLine(PoField field, std::string_view text) {
    scanIfTranslation(field);
    lineIsField_ = true;
    checkLineShape(false);
    if (noStringLine_ != 0 && field == noStringField_ && !text.empty())
        noStringLine_ = 0; // the string lines fill the field after all
    if (!pending_->anyField)
        pending_->firstLine = line_;
    pending_->anyField = true;
    if (field == PoField::MsgId)
        pending_->msgid = text;
    else if (field == PoField::MsgStr)
        noteMsgstr(text);
}

// Keyword lines are checked for their spelling, continuation lines for what stands before the
// string and for their position. What follows the string is then checked the same way for both.
void PoFileCheck::checkLineShape(bool keyword) {
    if (bomLine_)
        return;
    std::string_view text = text_;
    if (keyword) {
        if (!startsWithExactKeyword(text)) {
            std::size_t end = 0;
            while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '"')
                ++end;
            std::string_view word = text.substr(0, end);
            std::string_view taken = startsWith(word, "msgid")     ? "msgid"
                                     : startsWith(word, "msgctxt") ? "msgctxt"
                                                                   : "msgstr";
            add(line_, 1, Code::UnknownKeyword,
                "\"" + std::string(word) + "\" is no keyword; it is read as " + std::string(taken));
        }
        // A missing string is only remembered here, because string lines may still follow.
        // flushNoString makes the report if none does.
        if (noString_) {
            noStringLine_ = line_;
            noStringField_ = current_;
        }
    } else {
        std::size_t first = 0;
        while (first < text.size() && isBlank(text[first]))
            ++first;
        if (first == text.size())
            return; // blank: adds nothing
        if (text[first] != '"') {
            std::size_t end = first;
            while (end < text.size() && !isBlank(text[end]) && text[end] != '"')
                ++end;
            std::string word(text.substr(first, end - first));
            std::string into = std::string(fieldName(current_));
            std::string effect =
                noString_ ? "it adds nothing" : "its string is added to the " + into + " field";
            // White space before the word decides between the two messages: it explains why a
            // correctly spelled keyword was not taken as one.
            if (first > 0 && (startsWith(word, "msgid") || startsWith(word, "msgstr") ||
                              startsWith(word, "msgctxt")))
                add(line_, first + 1, Code::IndentedKeyword,
                    "keyword \"" + word +
                        "\" after white space: the line is read as a continuation line, and " +
                        effect);
            else
                add(line_, first + 1, Code::UnknownKeyword,
                    "\"" + word +
                        "\" is no keyword: the line is read as a continuation line, and " + effect);
            // The line has its report. Going on would add one on its position or on its quotes for
            // the same mistake.
            return;
        }
        if (!keywordSeen_)
            add(line_, first + 1, Code::StrayContinuation,
                "string before the first keyword line: it is read into the msgstr of a header");
        else if (!previousIsField_)
            add(line_, first + 1, Code::StrayContinuation,
                "string after a blank or comment line: it is added to the " +
                    std::string(fieldName(current_)) + " of the entry at " +
                    lineRef(pending_->line()));
    }
    // A NUL or the length limit that cuts a string short is reported as such.
    if (unterminated_ && !nulLine_ && text.size() < kPoTextLimit) {
        add(line_, text.find('"') + 1, Code::UnterminatedString,
            "string without closing quote: its text runs to the end of the line, line feed "
            "included");
    } else if (closeColumn_ != 0) {
        // The column of the closing quote, counted from 1, is at the same time the index of the
        // byte after it. In msgid "a" x the quote is in column 9, the scan starts at index 9,
        // finds the x at index 10 and reports column 11. A value of 0 means no closing quote was
        // noted.
        std::size_t at = closeColumn_;
        while (at < text.size() && isBlank(text[at]))
            ++at;
        if (at < text.size())
            add(line_, at + 1, Code::TextAfterString, "text after the closing quote is ignored");
    }
}

std::string PoFileCheck::describe(std::string_view msgid, std::string_view msgctxt) const {
    std::string text = quoted(msgid);
    if (!msgctxt.empty())
        text += " (context " + quoted(msgctxt) + ")";
    return text;
}

void PoFileCheck::entryCommitted(PoEntryFate fate, std::string_view msgid, std::string_view msgctxt,
                                 std::string_view msgstr) {
    keepEntryBytes(fate == PoEntryFate::Passed);
    flushNoString();
    std::swap(done_, pending_);
    Pending& done = *done_;
    pending_->clear();
    pending_->flags = flags_;
    flags_ = Flags{};
    if (!done.anyField)
        return; // the start of the file: nothing was pending
    long line = done.line();
    if (!msgid.empty() && !msgctxt.starts_with(MKT_FORMAT_PLURAL_MARK))
        sourcePairs_.emplace_back(std::string(msgctxt), std::string(msgid));

    if (msgid.empty() && done.plural && !done.singular.empty()) {
        // The catalog keys a plural entry by its plural ID: an empty one
        // makes it a header entry, whose text is no translation.
        ++counts_.emptyPluralId;
        add(line, 0, Code::EmptyPluralId,
            "plural entry " + describe(done.singular, msgctxt) +
                " left out: its msgid_plural is empty, so mktranslations takes it as a header "
                "entry" +
                (fate == PoEntryFate::Passed ? std::string(" and reads its last form as header "
                                                           "fields")
                                             : std::string()));
        return;
    }
    if (msgid.empty()) {
        // A header without msgid line (quoted lines before the first keyword,
        // or msgctxt and msgstr alone) is applied all the same: it counts.
        if (done.msgidLine != 0) {
            ++counts_.headers;
        } else if (fate == PoEntryFate::Passed) {
            ++counts_.headers;
            ++counts_.headersWithoutMsgid;
        }
        if (fate == PoEntryFate::Fuzzy) {
            fuzzyHeader_ = true;
            add(line, 0, Code::FuzzyHeader,
                "the header entry is marked fuzzy (" + lineRef(done.flags.fuzzyLine) +
                    ") and left out: the catalog gets no charset, and mktranslations fails");
        }
        return;
    }

    switch (fate) {
    case PoEntryFate::Untranslated:
        if (done.msgstrText && done.plural) {
            ++counts_.empty;
            add(line, 0, Code::EmptyTranslation,
                "plural entry " + describe(msgid, msgctxt) + " left out: its last form " +
                    (done.form.empty() ? std::string("msgstr") : done.form) +
                    " is empty, and only the last form is kept");
        } else if (done.msgstrText || done.msgstrEscapes) {
            ++counts_.empty;
            add(line, 0, Code::EmptyTranslation,
                "entry " + describe(msgid, msgctxt) +
                    " left out: its translation is empty once the dropped escapes are gone");
        } else {
            ++counts_.untranslated;
            add(line, 0, Code::Untranslated,
                "untranslated entry left out: " + describe(msgid, msgctxt));
        }
        return;
    case PoEntryFate::Fuzzy:
        if (msgstr.empty() && !done.msgstrText && !done.msgstrEscapes) {
            // Fuzzy and untranslated: as msgfmt --statistics counts it.
            ++counts_.untranslated;
            add(line, 0, Code::Untranslated,
                "untranslated entry left out: " + describe(msgid, msgctxt) + " (also fuzzy)");
            return;
        }
        ++counts_.fuzzy;
        if (done.flags.fuzzyWord)
            add(line, 0, Code::Fuzzy,
                "fuzzy entry left out: " + describe(msgid, msgctxt) + " (flag at " +
                    lineRef(done.flags.fuzzyLine) + ")");
        else
            add(line, 0, Code::FuzzyInWord,
                "entry " + describe(msgid, msgctxt) + " left out as fuzzy: the flags at " +
                    lineRef(done.flags.fuzzyLine) +
                    " hold \"fuzzy\" only inside another word, which the reader takes as the "
                    "flag");
        return;
    case PoEntryFate::Overlong:
        ++counts_.overlong;
        add(done.overlongLine() != 0 ? done.overlongLine() : line, 0, Code::OverlongEntry,
            "entry " + describe(msgid, msgctxt) + " (" + lineRef(line) +
                ") left out: its text is longer than " + std::to_string(kPoTextLimit) +
                " characters");
        return;
    case PoEntryFate::Passed:
        committingMsgstr_ = msgstr;
        committingMsgctxt_ = msgctxt;
        return;
    }
}

void PoFileCheck::headerApplied(std::string_view text) {
    headerFound_ = true;
    if (headerLine_ == 0)
        headerLine_ = done_->line();
    for (long cut : done_->longLines)
        add(cut, 0, Code::LineCut,
            "header line longer than " + std::to_string(kPoTextLimit) +
                " characters: it is cut there");
    if (done_->fieldFullLine != 0)
        add(done_->fieldFullLine, 0, Code::LineCut,
            "the header passes " + std::to_string(kPoTextLimit) +
                " characters here: the header keeps its first " + std::to_string(kPoTextLimit) +
                ", and the rest of it from this line on is lost");
    headerRule(text);
    // The fields as the catalog reads them.
    PoHeaderFields fields = readHeaderFields(text);
    if (fields.displayName)
        languageFound_ = true;
    if (fields.charset) {
        charsetFound_ = true;
        utf8_ = text::isUtf8Charset(*fields.charset);
        charsetLine_ = done_->line();
        // The header line whose text holds the key.
        std::size_t at = text.find("charset=");
        for (const auto& [line, size] : done_->headerLines) {
            if (size > at) {
                charsetLine_ = line;
                break;
            }
        }
    }
}

// The rule as the loader's evaluator reads it: the number of forms, or why
// it is refused and where, at the byte of the header's raw lines.
void PoFileCheck::headerRule(std::string_view text) {
    std::optional<std::string> rule = extractHeaderField(text, "Plural-Forms:");
    if (!rule)
        return;
    pluralFormsFound_ = true;
    nplurals_.reset();
    ruleCode_.clear();
    formServesOne_.clear();
    ruleRefusal_.clear();
    unsigned char code[MKT_PLURAL_CODE_CAPACITY];
    mkt_plural_error refusal{};
    std::size_t size = mkt_plural_compile(rule->data(), rule->size(), code, sizeof code, &refusal);
    if (size != 0) {
        nplurals_ = mkt_plural_count(code, size);
        ruleCode_.assign(code, code + size);
        return;
    }
    ruleRefusal_ = refusal.message;
    // The value ends the field's text at its line feed: it starts there
    // minus its length.
    std::size_t key = text.find("Plural-Forms:");
    std::size_t valueEnd = text.find('\n', key);
    if (valueEnd == std::string_view::npos)
        valueEnd = text.size();
    std::size_t offset = valueEnd - rule->size() + refusal.column - 1;
    // The header line whose text reaches past offset, else the last one.
    const auto& lines = done_->headerLines;
    ruleLine_ = done_->line();
    ruleColumn_ = 0;
    if (lines.empty() || lines.size() != done_->headerRaw.size())
        return;
    std::size_t i = 0;
    while (i + 1 < lines.size() && lines[i].second <= offset)
        ++i;
    std::size_t before = i == 0 ? 0 : lines[i - 1].second;
    std::string_view raw = done_->headerRaw[i];
    std::size_t quote = raw.find('"');
    ruleLine_ = lines[i].first;
    if (quote == std::string_view::npos)
        return;
    std::size_t at = rawPlaceOf({raw}, {0, quote + 1}, offset - std::min(offset, before)).second;
    ruleColumn_ = at + 1;
}

// An entry of the plural convention: the rule's context is the byte 0x04
// alone, a form's 0x04, the form's index, 0x04 and the entry's context.
// Any other context that holds the byte is an error: it could meet one of
// those.
void PoFileCheck::noteReserved(std::string_view msgid, std::string_view msgctxt) {
    std::size_t mark = msgctxt.find(MKT_FORMAT_PLURAL_MARK);
    if (mark == std::string_view::npos)
        return;
    if (msgctxt == MKT_FORMAT_PLURAL_RULE_CONTEXT && msgid == MKT_FORMAT_PLURAL_RULE_MSGID) {
        ruleEntry_ = true;
        return;
    }
    std::size_t index = 0;
    const char* first = msgctxt.data() + 1;
    const char* last = msgctxt.data() + msgctxt.size();
    auto [end, error] = std::from_chars(first, last, index);
    bool digitsOnly = end != first && (*first != '0' || end == first + 1);
    if (mark == 0 && error == std::errc() && digitsOnly && end != last &&
        *end == MKT_FORMAT_PLURAL_MARK &&
        std::find(end + 1, last, MKT_FORMAT_PLURAL_MARK) == last) {
        std::size_t rest = static_cast<std::size_t>(end - msgctxt.data()) + 1;
        formEntries_.emplace(std::string(msgid), std::string(msgctxt.substr(rest)), index);
        return;
    }
    add(done_->line(), 0, Code::ReservedContext,
        "the context of " + quoted(msgid) + " holds the byte 0x04 at " + std::to_string(mark + 1) +
            " but is none of the plural convention's (0x04 alone for the rule, 0x04, the "
            "form's index, 0x04 and the context for a form), which it could meet");
}

// A plural entry whose every form has its entry, in a file that holds the
// rule, is not collapsed: a loader finds each form.
void PoFileCheck::dropPluralsWithForms() {
    // Without the rule entry a loader could not choose among the forms, so having them all does
    // not help.
    if (!ruleEntry_)
        return;
    std::erase_if(plurals_, [&](const PluralEntry& plural) {
        // Entries without a msgstr[N] line have no forms to look up. They stay, as the loop below
        // would otherwise find nothing missing and drop them.
        if (plural.forms == 0)
            return false;
        for (std::size_t i = 0; i < plural.forms; ++i)
            if (!formEntries_.contains({plural.singularId, plural.context, i}))
                return false;
        // erase_if asks once for each element, so counting inside the condition stays exact.
        --counts_.plurals;
        return true;
    });
}

void PoFileCheck::entryStored(const CatalogEntry& entry) {
    std::string_view msgid = view(entry.msgid);
    noteReserved(msgid, view(entry.msgctxt));
    long line = done_->line();
    std::uint32_t measured = StoredEntries::kNotMeasured;
    if (options_.measure) {
        measured = static_cast<std::uint32_t>(measured_.size());
        measured_.push_back(MeasuredEntry{&entry, done_->keptMsgstrLine, done_->flags.maxWidth});
    }
    stored_.assign(&entry, {line, done_->plural, measured});
    if (firstHighByte(msgid, 0) != msgid.size())
        nonAsciiIds_.push_back(NonAsciiId{line, std::string(msgid)});
    checkKept(entry, line, done_->flags, done_->plural);
}

// Entries that were not recorded give 0, which the callers take as no known place and then leave
// out the related location.
long PoFileCheck::storedLine(const CatalogEntry& entry) const {
    const StoredEntries::Stored* found = stored_.find(&entry);
    return found == nullptr ? 0 : found->line;
}

void PoFileCheck::entryDuplicate(const CatalogEntry& kept) {
    ++counts_.duplicates;
    std::string what = describe(view(kept.msgid), view(kept.msgctxt));
    long firstLine = storedLine(kept);
    std::string first = lineRef(firstLine);
    // An identical translation loses nothing, so it has a code of its own. Where the two differ,
    // both texts are quoted, because the later one is dropped.
    Diagnostic& diagnostic =
        view(kept.msgstr) == committingMsgstr_
            ? add(done_->line(), 0, Code::DuplicateSame,
                  "duplicate of " + what + " at " + first + ", translation included; left out")
            : add(done_->line(), 0, Code::Duplicate,
                  "duplicate of " + what + " at " + first + ": that one's translation " +
                      quoted(view(kept.msgstr)) + " is kept, this one's " +
                      quoted(committingMsgstr_) + " is lost");
    if (firstLine != 0)
        diagnostic.related.push_back(RelatedLocation{{}, firstLine, "the entry kept is here"});
}

void PoFileCheck::entryRedundant(const CatalogEntry& lead) {
    ++counts_.redundant;
    // The entry is left out of the archive, but a form found through the fallback is still found.
    // Its context is therefore noted like that of a stored entry.
    noteReserved(view(lead.msgid), committingMsgctxt_);
    long leadLine = storedLine(lead);
    Diagnostic& diagnostic =
        add(done_->line(), 0, Code::RedundantContext,
            "context entry " + describe(view(lead.msgid), committingMsgctxt_) +
                " left out: its translation equals that of the entry without context at " +
                lineRef(leadLine) + ", which a loader falls back to");
    if (leadLine != 0)
        diagnostic.related.push_back(
            RelatedLocation{{}, leadLine, "the entry without context is here"});
}

void PoFileCheck::entryPurged(const CatalogEntry& removed) {
    ++counts_.redundant;
    const StoredEntries::Stored* found = stored_.find(&removed);
    long line = found == nullptr ? 0 : found->line;
    add(line, 0, Code::RedundantContext,
        "context entry " + describe(view(removed.msgid), view(removed.msgctxt)) +
            " removed: the entry without context at " + lineRef(done_->line()) +
            " has the same translation, which a loader falls back to");
    if (found == nullptr)
        return;
    // What was said of the removed entry no longer holds.
    diagnostics_.remove(line, saidOfKeptEntry);
    std::erase_if(nonAsciiIds_, [&](const NonAsciiId& id) { return id.line == line; });
    if (found->measured != StoredEntries::kNotMeasured)
        measured_[found->measured].entry = nullptr;
    if (found->plural) {
        --counts_.plurals;
        std::erase_if(plurals_, [&](const PluralEntry& plural) { return plural.line == line; });
    }
    stored_.erase(&removed);
}

// Whether the form that a plural entry keeps (its last msgstr[N]) may leave
// out arguments: the header's rule gives it one count at most. Without a
// rule that the loader evaluates, or without an index, the form is given
// the benefit of the doubt (plural-forms and plural-rule speak of the rule).
bool PoFileCheck::keptFormServesOne() {
    std::string_view form = done_->form;
    if (ruleCode_.empty() || !startsWith(form, "msgstr["))
        return true;
    if (formServesOne_.empty()) {
        // As msgfmt -c, a form that one count alone uses (the singular in
        // many languages) may leave the number out. Told once per rule, on
        // the first form that leaves an argument out.
        std::vector<unsigned> uses(std::min<std::size_t>(*nplurals_, kMaxRuleForms), 0);
        for (unsigned long n = 0; n <= kRuleProbe; ++n)
            if (unsigned long used = mkt_plural_form(ruleCode_.data(), ruleCode_.size(), n);
                used < uses.size())
                ++uses[used];
        formServesOne_.assign(uses.size(), false);
        for (std::size_t i = 0; i < uses.size(); ++i)
            formServesOne_[i] = uses[i] <= 1;
    }
    std::size_t index = 0;
    auto [end, error] = std::from_chars(form.data() + 7, form.data() + form.size(), index);
    if (error != std::errc() || index >= formServesOne_.size())
        return true;
    return formServesOne_[index];
}

// The checks on an entry the archive keeps; an entry removed later takes
// back what they said.
void PoFileCheck::checkKept(const CatalogEntry& entry, long line, const Flags& flags, bool plural) {
    std::string_view msgid = view(entry.msgid);
    std::string_view msgstr = view(entry.msgstr);
    // Most entries carry no format flag.
    if (flags.formats != 0) {
        for (const FormatFamily& family : formatFamilies()) {
            if ((flags.formats & formatBit(family.kind)) == 0)
                continue;
            // A plural form may leave arguments out where one count alone
            // uses it; the same check without that leave tells whether the
            // kept form does.
            std::optional<std::string> problem = family.check(msgid, msgstr, plural);
            if (!problem && plural) {
                problem = family.check(msgid, msgstr, false);
                if (problem && keptFormServesOne())
                    problem.reset();
                else if (problem)
                    *problem += "; " + done_->form +
                                ", the form the archive keeps, serves more than one count";
            }
            if (!problem)
                continue;
            add(line, 0, family.mismatch,
                std::string(family.flag) + " entry " + describe(msgid, view(entry.msgctxt)) + ": " +
                    *problem);
        }
    }
    if ((flags.formats & formatBit(FormatKind::C)) != 0)
        if (std::optional<std::string_view> percent = loosePercent(msgstr))
            add(line, 0, Code::LoosePercent,
                "c-format entry " + describe(msgid, view(entry.msgctxt)) + ": msgstr's \"" +
                    std::string(*percent) +
                    "\" prints a percent sign in glibc, but ISO C leaves it undefined: write "
                    "\"%%\"");
    if (flags.formats == 0 && (flags.noFormats & formatBit(FormatKind::PythonBrace)) == 0)
        if (auto problem = checkPlaceholders(msgid, msgstr))
            add(line, 0, Code::PlaceholderMismatch,
                "entry " + describe(msgid, view(entry.msgctxt)) + ": " + *problem);
    checkLength(entry, line, flags);
    if (auto problem = checkLineFeeds(msgid, msgstr))
        add(line, 0, Code::NewlineMismatch,
            "entry " + describe(msgid, view(entry.msgctxt)) + ": " + *problem);
    if (plural) {
        ++counts_.plurals;
        plurals_.push_back(PluralEntry{line, std::string(msgid), done_->singular, done_->form,
                                       done_->forms, std::string(view(entry.msgctxt))});
    }
}

void PoFileCheck::checkLength(const CatalogEntry& entry, long line, const Flags& flags) {
    // The entry's own flag goes before the general option, even when it allows more. With neither
    // there is no limit.
    std::optional<std::size_t> limit = flags.maxLength ? flags.maxLength : options_.maxLength;
    if (!limit)
        return;
    std::string_view msgstr = view(entry.msgstr);
    // In an 8-bit charset each byte is one character. In UTF-8 a two-byte letter counts once, so
    // ten of them fit a limit of 10.
    std::size_t length = utf8_ ? utf8Characters(msgstr) : msgstr.size();
    if (length <= *limit)
        return;
    std::string unit = utf8_ ? " characters" : " bytes";
    add(line, 0, Code::MaxLength,
        "translation of " + describe(view(entry.msgid), view(entry.msgctxt)) + " holds " +
            std::to_string(length) + unit + ", more than the " + std::to_string(*limit) +
            (flags.maxLength ? " of its max-length flag" : " that --max-length allows"));
}

void PoFileCheck::finish(LanguageCatalog* catalog) {
    flushNoString();
    // When the last keyword was msgid or msgctxt, no msgstr completed the pending entry. Without a
    // msgid line there is nothing to name, and no report is made.
    if (current_ != PoField::MsgStr && pending_->msgidLine != 0) {
        ++counts_.missingMsgstr;
        add(pending_->msgidLine, 0, Code::MissingMsgstr,
            "msgid " + quoted(pending_->msgid) +
                " has no msgstr: the file ends first, and the entry is lost");
    }
    // A read that failed released the catalog it had created.
    if (catalog)
        catalog->setObserver(nullptr);
    catalog_ = nullptr;
    // The checks below judge the file as a whole and need the catalog, so a failed read ends here.
    // The catalog has been detached by then.
    if (!catalog || readFailed_)
        return;
    if (!headerFound_) {
        // A fuzzy header was already reported as the cause, and the missing header is only its
        // result.
        if (!fuzzyHeader_)
            add(0, 0, Code::NoHeader,
                "no header entry: the catalog has no charset, and mktranslations fails");
    } else {
        if (!languageFound_)
            add(headerLine_, 0, Code::NoLanguage,
                "the header has no \"Language:\" field: the display name is the code \"" +
                    catalog->code() + "\"");
        if (!charsetFound_)
            add(headerLine_, 0, Code::NoCharset,
                "the header has no \"charset=\": the catalog has no charset, and "
                "mktranslations fails");
    }
    counts_.kept = static_cast<std::size_t>(catalog->entryCount());
    // The rule matters only for a file with a msgid_plural line. Without a header the report on
    // that has already been made.
    if (!pluralSeen_ || !headerFound_)
        return;
    // This must come before the test of nplurals_: a refused rule leaves that empty too and would
    // be reported as missing.
    if (!ruleRefusal_.empty()) {
        add(ruleLine_, ruleColumn_, Code::PluralRule,
            "the Plural-Forms rule is refused: " + ruleRefusal_ +
                "; a loader cannot evaluate it and shows the last form for every count");
        dropPluralsWithForms();
        return;
    }
    if (!nplurals_) {
        add(headerLine_, 0, Code::PluralForms,
            "the header has no Plural-Forms, though the file holds plural entries (the first at " +
                lineRef(firstPluralLine_) + ")");
        return;
    }
    // With nplurals 3, an entry that has only msgstr[0] and msgstr[1] is reported with 2 forms. An
    // entry with a plain msgstr has 0 and is passed over.
    for (const PluralEntry& plural : plurals_)
        if (plural.forms != 0 && plural.forms != *nplurals_)
            add(plural.line, 0, Code::PluralCount,
                "plural entry " + quoted(plural.pluralId) + " has " + std::to_string(plural.forms) +
                    " msgstr[N] forms, the header's nplurals " + std::to_string(*nplurals_));
    // Entries are dropped only after the loop, so that a wrong number of forms is reported even
    // for those whose forms all have entries.
    dropPluralsWithForms();
}

} // namespace mkt::check
