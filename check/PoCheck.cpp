// Turning what the PO reader and the catalog decide into diagnostics.
#include "check/PoCheck.h"

#include "catalog/HeaderField.h"
#include "check/FormatCheck.h"
#include "po/PoReader.h"

#include <algorithm>

namespace mkt::check {

namespace {

std::string_view fieldName(PoField field) {
    switch (field) {
    case PoField::MsgId:
        return "msgid";
    case PoField::MsgCtxt:
        return "msgctxt";
    case PoField::MsgStr:
        break;
    }
    return "msgstr";
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view view(const OptionalText& text) {
    return text ? std::string_view(*text) : std::string_view();
}

std::string lineRef(long line) {
    return "line " + std::to_string(line);
}

// The flags of a "#," line, split at commas and white space.
std::vector<std::string_view> flagWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 2;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ',' || isBlank(text[at])))
            ++at;
        std::size_t start = at;
        while (at < text.size() && text[at] != ',' && !isBlank(text[at]))
            ++at;
        if (at > start)
            words.push_back(text.substr(start, at - start));
    }
    return words;
}

// msgid, msgid_plural, msgctxt, msgstr and msgstr[N] are the keywords a PO
// file uses; the reader tests only their first letters.
bool isExactKeyword(std::string_view word) {
    if (word == "msgid" || word == "msgid_plural" || word == "msgctxt" || word == "msgstr")
        return true;
    if (!word.starts_with("msgstr[") || !word.ends_with("]") || word.size() < 9)
        return false;
    std::string_view index = word.substr(7, word.size() - 8);
    return std::all_of(index.begin(), index.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

void PoFileCheck::Pending::clear() {
    firstLine = 0;
    msgidLine = 0;
    msgstrLine = 0;
    anyField = false;
    plural = false;
    msgstrText = false;
    msgstrEscapes = false;
    msgid.clear();
    singular.clear();
    form.clear();
    longLines.clear();
    fieldFullLine = 0;
    headerLines.clear();
    flags = Flags{};
}

std::size_t PoFileCheck::KeyHash::operator()(EntryKey key) const {
    std::hash<std::string_view> hash;
    return hash(key.msgid) ^ (hash(key.msgctxt) * 0x9E3779B97F4A7C15u);
}

std::size_t PoFileCheck::KeyHash::operator()(const std::pmr::string& key) const {
    return (*this)(KeyEqual::split(key));
}

PoFileCheck::EntryKey PoFileCheck::KeyEqual::split(const std::pmr::string& key) {
    std::string_view text = key;
    std::size_t separator = text.find('\0');
    return EntryKey{text.substr(separator + 1), text.substr(0, separator)};
}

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
    if (lineNumber == 1 && text.starts_with("\xEF\xBB\xBF")) {
        bomLine_ = true;
        add(1, 1, "byte-order-mark",
            "byte-order mark at the start of the file: the first line is read as a "
            "continuation line, not as what follows the mark; save the file without it");
    }
    if (!text.empty() && text[0] == '#')
        commentLine(text.substr(0, text.find('\0')));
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
    for (std::string_view word : flagWords(text)) {
        if (word == "fuzzy")
            lineFuzzyWord_ = true;
        else if (word == "c-format")
            flags_.cFormat = true;
        else if (word == "no-c-format")
            flags_.cFormat = false;
    }
}

void PoFileCheck::fuzzyFlag() {
    flags_.fuzzyLine = line_;
    flags_.fuzzyWord = lineFuzzyWord_;
}

void PoFileCheck::nulByte(std::size_t column) {
    text_ = text_.substr(0, column - 1);
    nulLine_ = true;
    add(line_, column, "nul-byte", "NUL byte: the rest of the line is ignored");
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
        if (pending_.longLines.empty() || pending_.longLines.back() != line_)
            pending_.longLines.push_back(line_);
    } else if (pending_.fieldFullLine == 0) {
        pending_.fieldFullLine = line_;
    }
}

void PoFileCheck::escapeDropped(std::size_t column, char escaped) {
    ++lineEscapes_;
    if (escaped == '\n')
        return add(line_, column, "trailing-backslash",
                   "backslash at the end of the line: it and the line feed are dropped (a PO "
                   "string does not continue on the next line)");
    if (escaped == '\0')
        return add(line_, column, "trailing-backslash",
                   "backslash at the end of the text: it is dropped");
    std::string pair = "\\";
    pair += escaped;
    add(line_, column, "unsupported-escape",
        "unsupported escape \"" + pair + "\": both characters are dropped");
}

void PoFileCheck::readFailed(long lineNumber) {
    readFailed_ = true;
    add(0, 0, "read-failed",
        lineNumber == 0
            ? std::string("reading the file failed: mktranslations fails")
            : "reading the file failed after " + lineRef(lineNumber) + ": mktranslations fails");
}

void PoFileCheck::noteMsgstr(std::string_view text) {
    if (!text.empty())
        pending_.msgstrText = true;
    if (lineEscapes_ != 0)
        pending_.msgstrEscapes = true;
    if (pending_.msgid.empty())
        pending_.headerLines.emplace_back(line_, text.size());
}

void PoFileCheck::keywordLine(PoField field, std::string_view text) {
    lineIsField_ = true;
    current_ = field;
    checkLineShape(true);
    keywordSeen_ = true;
    if (!pending_.anyField)
        pending_.firstLine = line_;
    pending_.anyField = true;
    switch (field) {
    case PoField::MsgId:
        if (text_.starts_with("msgid_plural")) {
            pending_.plural = true;
            pending_.singular = pending_.msgid;
            // A msgid_plural line that begins an entry stands for its msgid.
            if (pending_.msgidLine == 0)
                pending_.msgidLine = line_;
        } else {
            // Without a msgstr line since, no boundary came between: this
            // msgid replaces the earlier one, with or without a msgctxt line
            // between them.
            if (pending_.msgidLine != 0) {
                ++counts_.missingMsgstr;
                add(pending_.msgidLine, 0, "missing-msgstr",
                    "msgid " + quoted(pending_.msgid) + " has no msgstr: the msgid at " +
                        lineRef(line_) + " replaces it, and the entry is lost");
                pending_.plural = false;
                pending_.singular.clear();
            }
            pending_.msgidLine = line_;
        }
        pending_.msgid = text;
        break;
    case PoField::MsgCtxt:
        break;
    case PoField::MsgStr:
        if (pending_.msgstrLine == 0)
            pending_.msgstrLine = line_;
        if (text_.starts_with("msgstr["))
            pending_.form = text_.substr(0, text_.find_first_of(" \t\""));
        noteMsgstr(text);
        break;
    }
}

void PoFileCheck::continuationLine(PoField field, std::string_view text) {
    lineIsField_ = true;
    checkLineShape(false);
    if (!pending_.anyField)
        pending_.firstLine = line_;
    pending_.anyField = true;
    if (field == PoField::MsgId)
        pending_.msgid = text;
    else if (field == PoField::MsgStr)
        noteMsgstr(text);
}

void PoFileCheck::checkLineShape(bool keyword) {
    if (bomLine_)
        return;
    std::string_view text = text_;
    if (keyword) {
        std::size_t end = 0;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '"')
            ++end;
        std::string_view word = text.substr(0, end);
        if (!isExactKeyword(word)) {
            std::string_view taken = word.starts_with("msgid")     ? "msgid"
                                     : word.starts_with("msgctxt") ? "msgctxt"
                                                                   : "msgstr";
            add(line_, 1, "unknown-keyword",
                "\"" + std::string(word) + "\" is no keyword; it is read as " + std::string(taken));
        }
        if (noString_)
            add(line_, 0, "no-string",
                std::string(fieldName(current_)) + " line without a quoted string: the field "
                                                   "is left empty");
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
            if (first > 0 && (word.starts_with("msgid") || word.starts_with("msgstr") ||
                              word.starts_with("msgctxt")))
                add(line_, first + 1, "indented-keyword",
                    "keyword \"" + word +
                        "\" after white space: the line is read as a continuation line, and " +
                        effect);
            else
                add(line_, first + 1, "unknown-keyword",
                    "\"" + word +
                        "\" is no keyword: the line is read as a continuation line, and " + effect);
            return;
        }
        if (!keywordSeen_)
            add(line_, first + 1, "stray-continuation",
                "string before the first keyword line: it is read into the msgstr of a header");
        else if (!previousIsField_)
            add(line_, first + 1, "stray-continuation",
                "string after a blank or comment line: it is added to the " +
                    std::string(fieldName(current_)) + " of the entry at " +
                    lineRef(pending_.line()));
    }
    // A NUL or the length limit that cuts a string short is reported as such.
    if (unterminated_ && !nulLine_ && text.size() < kPoTextLimit) {
        add(line_, text.find('"') + 1, "unterminated-string",
            "string without closing quote: its text runs to the end of the line, line feed "
            "included");
    } else if (closeColumn_ != 0) {
        std::size_t at = closeColumn_;
        while (at < text.size() && isBlank(text[at]))
            ++at;
        if (at < text.size())
            add(line_, at + 1, "text-after-string", "text after the closing quote is ignored");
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
    std::swap(done_, pending_);
    Pending& done = done_;
    pending_.clear();
    pending_.flags = flags_;
    flags_ = Flags{};
    if (!done.anyField)
        return; // the start of the file: nothing was pending
    long line = done.line();

    if (msgid.empty()) {
        if (done.msgidLine != 0)
            ++counts_.headers;
        if (fate == PoEntryFate::Fuzzy) {
            fuzzyHeader_ = true;
            add(line, 0, "fuzzy-header",
                "the header entry is marked fuzzy (" + lineRef(done.flags.fuzzyLine) +
                    ") and left out: the catalog gets no charset, and mktranslations fails");
        }
        return;
    }

    switch (fate) {
    case PoEntryFate::Untranslated:
        if (done.msgstrText && done.plural) {
            ++counts_.empty;
            add(line, 0, "empty-translation",
                "plural entry " + describe(msgid, msgctxt) + " left out: its last form " +
                    (done.form.empty() ? std::string("msgstr") : done.form) +
                    " is empty, and only the last form is kept");
        } else if (done.msgstrText || done.msgstrEscapes) {
            ++counts_.empty;
            add(line, 0, "empty-translation",
                "entry " + describe(msgid, msgctxt) +
                    " left out: its translation is empty once the dropped escapes are gone");
        } else {
            ++counts_.untranslated;
            add(line, 0, "untranslated",
                "untranslated entry left out: " + describe(msgid, msgctxt));
        }
        return;
    case PoEntryFate::Fuzzy:
        ++counts_.fuzzy;
        if (done.flags.fuzzyWord)
            add(line, 0, "fuzzy",
                "fuzzy entry left out: " + describe(msgid, msgctxt) + " (flag at " +
                    lineRef(done.flags.fuzzyLine) + ")");
        else
            add(line, 0, "fuzzy-in-word",
                "entry " + describe(msgid, msgctxt) + " left out as fuzzy: the flags at " +
                    lineRef(done.flags.fuzzyLine) +
                    " hold \"fuzzy\" only inside another word, which the reader takes as the "
                    "flag");
        return;
    case PoEntryFate::Overlong:
        ++counts_.overlong;
        add(done.overlongLine() != 0 ? done.overlongLine() : line, 0, "overlong-entry",
            "entry " + describe(msgid, msgctxt) + " (" + lineRef(line) +
                ") left out: its text is longer than 1023 characters");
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
        headerLine_ = done_.line();
    for (long cut : done_.longLines)
        add(cut, 0, "line-cut", "header line longer than 1023 characters: it is cut there");
    if (done_.fieldFullLine != 0)
        add(done_.fieldFullLine, 0, "line-cut",
            "the header passes 1023 characters here: the header keeps its first 1023, and "
            "the rest of it from this line on is lost");
    if (extractHeaderField(text, "Language:"))
        languageFound_ = true;
    if (extractHeaderField(text, "charset=")) {
        charsetFound_ = true;
        charsetLine_ = done_.line();
        std::size_t at = text.find("charset=");
        for (const auto& [line, size] : done_.headerLines) {
            if (size > at) {
                charsetLine_ = line;
                break;
            }
        }
    }
}

void PoFileCheck::entryStored(const CatalogEntry& entry) {
    std::string_view msgid = view(entry.msgid);
    std::string_view msgctxt = view(entry.msgctxt);
    std::pmr::string key(&memory_);
    key.reserve(msgctxt.size() + 1 + msgid.size());
    key.append(msgctxt);
    key.push_back('\0');
    key.append(msgid);
    long line = done_.line();
    stored_.insert_or_assign(std::move(key), Stored{line, done_.plural});
    checkKept(entry, line, done_.flags.cFormat, done_.plural);
}

long PoFileCheck::storedLine(const CatalogEntry& entry) const {
    auto found = stored_.find(EntryKey{view(entry.msgid), view(entry.msgctxt)});
    return found == stored_.end() ? 0 : found->second.line;
}

void PoFileCheck::entryDuplicate(const CatalogEntry& kept) {
    ++counts_.duplicates;
    std::string what = describe(view(kept.msgid), view(kept.msgctxt));
    std::string first = lineRef(storedLine(kept));
    if (view(kept.msgstr) == committingMsgstr_)
        add(done_.line(), 0, "duplicate-same",
            "duplicate of " + what + " at " + first + ", translation included; left out");
    else
        add(done_.line(), 0, "duplicate",
            "duplicate of " + what + " at " + first + ": that one's translation " +
                quoted(view(kept.msgstr)) + " is kept, this one's " + quoted(committingMsgstr_) +
                " is lost");
}

void PoFileCheck::entryRedundant(const CatalogEntry& lead) {
    ++counts_.redundant;
    add(done_.line(), 0, "redundant-context",
        "context entry " + describe(view(lead.msgid), committingMsgctxt_) +
            " left out: its translation equals that of the entry without context at " +
            lineRef(storedLine(lead)) + ", which a loader falls back to");
}

void PoFileCheck::entryPurged(const CatalogEntry& removed) {
    ++counts_.redundant;
    auto found = stored_.find(EntryKey{view(removed.msgid), view(removed.msgctxt)});
    long line = found == stored_.end() ? 0 : found->second.line;
    add(line, 0, "redundant-context",
        "context entry " + describe(view(removed.msgid), view(removed.msgctxt)) +
            " removed: the entry without context at " + lineRef(done_.line()) +
            " has the same translation, which a loader falls back to");
    if (found == stored_.end())
        return;
    // What was said of the removed entry no longer holds.
    diagnostics_.remove(line, {"format-mismatch", "newline-mismatch"});
    if (found->second.plural) {
        --counts_.plurals;
        std::erase_if(plurals_, [&](const PluralEntry& plural) { return plural.line == line; });
    }
    stored_.erase(found);
}

// The checks on an entry the archive keeps; an entry removed later takes
// back what they said.
void PoFileCheck::checkKept(const CatalogEntry& entry, long line, bool cFormat, bool plural) {
    std::string_view msgid = view(entry.msgid);
    std::string_view msgstr = view(entry.msgstr);
    if (cFormat)
        if (auto problem = checkCFormat(msgid, msgstr, plural))
            add(line, 0, "format-mismatch",
                "c-format entry " + describe(msgid, view(entry.msgctxt)) + ": " + *problem);
    if (auto problem = checkLineFeeds(msgid, msgstr))
        add(line, 0, "newline-mismatch",
            "entry " + describe(msgid, view(entry.msgctxt)) + ": " + *problem);
    if (plural) {
        ++counts_.plurals;
        plurals_.push_back(PluralEntry{line, std::string(msgid), done_.singular, done_.form});
    }
}

void PoFileCheck::finish(LanguageCatalog* catalog) {
    if (current_ != PoField::MsgStr && pending_.msgidLine != 0) {
        ++counts_.missingMsgstr;
        add(pending_.msgidLine, 0, "missing-msgstr",
            "msgid " + quoted(pending_.msgid) +
                " has no msgstr: the file ends first, and the entry is lost");
    }
    // A catalog whose read failed is gone already; only one that was handed
    // back still holds this observer.
    if (catalog && catalog_)
        catalog_->setObserver(nullptr);
    catalog_ = nullptr;
    if (!catalog || readFailed_)
        return;
    if (!headerFound_) {
        if (!fuzzyHeader_)
            add(0, 0, "no-header",
                "no header entry: the catalog has no charset, and mktranslations fails");
    } else {
        if (!languageFound_)
            add(headerLine_, 0, "no-language",
                "the header has no \"Language:\" field: the display name is the code \"" +
                    catalog->code() + "\"");
        if (!charsetFound_)
            add(headerLine_, 0, "no-charset",
                "the header has no \"charset=\": the catalog has no charset, and "
                "mktranslations fails");
    }
    counts_.kept = static_cast<std::size_t>(catalog->entryCount());
}

} // namespace mkt::check
