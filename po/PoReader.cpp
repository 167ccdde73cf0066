// The PO reader: line classification, entry boundaries, fuzzy flags, commits.
#include "po/PoReader.h"

#include "platform/TextFile.h"
#include "po/ByteScan.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <vector>

namespace mkt {

namespace {

void reportUnsupported(char escaped, std::ostream& diag) {
    diag << "Unsupported special character \"\\" << escaped
         << "\" in string. Please contact Korvane developers.\n";
}

// Unquotes the first quoted string of a line into out and returns the number
// of bytes written, at most the length of the line; out may be the line
// itself. The line is text, followed by a line feed when lineFeed is set; its
// first skip bytes are known to hold no quote (a keyword's letters).
// Only the observed instance tells observer (never null there) what it
// does, so that the compiler's own reading pays nothing for it.
template <bool kObserved = false>
std::size_t unquoteText(std::string_view text, std::size_t skip, bool lineFeed, char* out,
                        std::ostream& diag, PoReadObserver* observer = nullptr) {
    const char* read = text.data();
    const char* end = read + text.size();
    // The opening quote stands within the first few bytes of a keyword or
    // continuation line; look there before scanning the rest.
    const char* quote = read + skip;
    const char* near = quote + std::min<std::size_t>(text.size() - skip, 8);
    while (quote < near && *quote != '"')
        ++quote;
    if (quote == near) {
        quote =
            static_cast<const char*>(std::memchr(near, '"', static_cast<std::size_t>(end - near)));
        if (!quote) {
            if constexpr (kObserved)
                observer->noString();
            return 0;
        }
    }
    read = quote + 1;
    char* write = out;
    for (;;) {
        // One scan finds where the plain run ends: at the closing quote, an
        // escape or the end of the text.
        const char* stop = findQuoteOrBackslash(read, end);
        std::size_t plain = static_cast<std::size_t>(stop - read);
        std::memmove(write, read, plain);
        write += plain;
        read = stop;
        if (read == end) {
            if (lineFeed)
                *write++ = '\n';
            if constexpr (kObserved)
                observer->stringUnterminated();
            break;
        }
        if (*read == '"') {
            if constexpr (kObserved)
                observer->stringClosed(static_cast<std::size_t>(read - text.data()) + 1);
            break;
        }
        if (read + 1 == end) {
            // A backslash at the end of the text escapes the line feed, which
            // is no supported escape; without a line feed it ends the text.
            if (lineFeed)
                reportUnsupported('\n', diag);
            if constexpr (kObserved)
                observer->escapeDropped(static_cast<std::size_t>(read - text.data()) + 1,
                                        lineFeed ? '\n' : '\0');
            break;
        }
        char escaped = read[1];
        read += 2;
        switch (escaped) {
        case '"':
            *write++ = '"';
            break;
        case '\'':
            *write++ = '\'';
            break;
        case '\\':
            *write++ = '\\';
            break;
        case 'n':
            *write++ = '\n';
            break;
        case 't':
            *write++ = '\t';
            break;
        default:
            reportUnsupported(escaped, diag);
            if constexpr (kObserved)
                observer->escapeDropped(static_cast<std::size_t>(read - text.data()) - 1, escaped);
            break;
        }
    }
    return static_cast<std::size_t>(write - out);
}

} // namespace

char* unquotePoLine(char* line, std::ostream& diag) {
    std::size_t length =
        unquoteText(std::string_view(line, std::strlen(line)), 0, false, line, diag);
    line[length] = '\0';
    return line;
}

std::string languageCodeFromPath(std::string_view path) {
    std::size_t start = path.empty() ? 0 : path.size() - 1;
    while (start > 0 && path[start - 1] != '/' && path[start - 1] != '\\')
        --start;
    std::string_view name = path.substr(start);
    name = name.substr(0, name.find('.'));
    return std::string(name.substr(0, kPoTextLimit));
}

namespace {

using Field = PoField;

// One field of the pending entry. It holds at most kPoTextLimit characters;
// the room beyond lets a continuation line be unquoted straight into it
// before what passes the limit is cut off.
struct FieldText {
    char text[2 * kPoTextLimit + 2];
    std::size_t size = 0;

    std::string_view view() const { return std::string_view(text, size); }
    bool empty() const { return size == 0; }
};

// The state of one readPoCatalog call: the pending entry gathered since the
// last entry boundary.
struct PoReaderState {
    FieldText msgid;
    FieldText msgctxt;
    FieldText msgstr;
    Field current = Field::MsgStr;
    bool fuzzyPending = false;
    bool fuzzyCurrent = false;
    // 1-based line of the pending entry's first text past the limit, or 0.
    long overlongLine = 0;

    FieldText& field(Field which) {
        switch (which) {
        case Field::MsgId:
            return msgid;
        case Field::MsgCtxt:
            return msgctxt;
        case Field::MsgStr:
            break;
        }
        return msgstr;
    }
};

// The text of one line as the reader handles it: the kept bytes up to the
// first NUL, followed by a line feed when the line fitted and ended with one.
struct PoLine {
    std::string_view text;
    bool lineFeed;

    char at(std::size_t index) const {
        if (index < text.size())
            return text[index];
        return index == text.size() && lineFeed ? '\n' : '\0';
    }
};

// kObserved: the instance that tells an observer (never null) what it
// decides. The compiler's instance has no hooks at all: one instance testing
// observer_ for null at each hook costs 2.6 % to 4.3 % more instructions on
// every project set (callgrind, bench.py --reference-build, Release), far
// above the noise of instruction counts (under 0.1 % from run to run).
template <bool kObserved> class PoReader {
public:
    PoReader(const std::string& path, LanguageCatalog& catalog, MsgIdSet& ids, std::ostream& diag,
             PoReadObserver* observer)
        : path_(path), catalog_(catalog), ids_(ids), diag_(diag), observer_(observer) {}

    // False when a read failed; the IDs added so far are then taken back.
    bool read(TextFile& file) {
        LineInfo info;
        std::string_view kept;
        long lineNumber = 0;
        // One byte beyond the limit shows whether a NUL ends the text right
        // there, which makes the line exactly as long as the limit.
        while (file.readLineView(kept, kPoTextLimit + 1, info)) {
            ++lineNumber;
            if constexpr (kObserved)
                observer_->lineRead(lineNumber, kept);
            std::size_t length = info.length;
            // The text of a line ends at its first NUL.
            const void* nul =
                info.mayHoldNul ? std::memchr(kept.data(), '\0', kept.size()) : nullptr;
            if (nul) {
                length = static_cast<std::size_t>(static_cast<const char*>(nul) - kept.data());
                if constexpr (kObserved)
                    observer_->nulByte(length + 1);
            }
            // A line that fits is seen with its line feed; one of exactly the
            // limit is seen without it, and the line feed alone then reads as
            // an empty line, which does nothing.
            PoLine line{kept.substr(0, std::min(length, kPoTextLimit)),
                        !nul && info.newline && info.length < kPoTextLimit};
            handleLine(line, length > kPoTextLimit, lineNumber);
        }
        if (file.failed()) {
            if constexpr (kObserved)
                observer_->readFailed(lineNumber);
            ids_.truncate(idsBefore_);
            return false;
        }
        if (s_.current == Field::MsgStr)
            commit();
        return true;
    }

private:
    void handleLine(const PoLine& line, bool overlong, long lineNumber) {
        char first = line.at(0);
        if (first == '#') {
            char second = line.at(1);
            if (second == ',' && line.text.find("fuzzy") != std::string_view::npos) {
                s_.fuzzyPending = true;
                if constexpr (kObserved)
                    observer_->fuzzyFlag();
            }
            // Flags written above an obsolete entry belong to it, not to the
            // next live entry.
            else if (second == '~')
                s_.fuzzyPending = false;
            return;
        }
        if (first == '\n')
            return;
        if (line.text.starts_with("msgid"))
            startField(line, Field::MsgId, true, 5);
        else if (line.text.starts_with("msgctxt"))
            startField(line, Field::MsgCtxt, true, 7);
        else if (line.text.starts_with("msgstr"))
            startField(line, Field::MsgStr, false, 6);
        else
            append(line, lineNumber);
        if (overlong)
            markOverlong(lineNumber);
    }

    // A keyword line: commit first where it makes an entry boundary, then
    // the line's text replaces the field, which becomes the current one. The
    // keyword is the line's first keywordLength bytes.
    void startField(const PoLine& line, Field which, bool boundary, std::size_t keywordLength) {
        if (boundary && s_.current == Field::MsgStr)
            commit();
        FieldText& target = s_.field(which);
        target.size = unquoteText<kObserved>(line.text, keywordLength, line.lineFeed, target.text,
                                             diag_, observer_);
        s_.current = which;
        if constexpr (kObserved)
            observer_->keywordLine(which, target.view());
    }

    // A continuation line extends the current field, up to the limit.
    void append(const PoLine& line, long lineNumber) {
        FieldText& target = s_.field(s_.current);
        std::size_t length = unquoteText<kObserved>(line.text, 0, line.lineFeed,
                                                    target.text + target.size, diag_, observer_);
        std::size_t room = kPoTextLimit - target.size;
        if (length > room) {
            length = room;
            markOverlong(lineNumber);
        }
        target.size += length;
        if constexpr (kObserved)
            observer_->continuationLine(s_.current, target.view());
    }

    void markOverlong(long lineNumber) {
        if constexpr (kObserved)
            observer_->overlong();
        if (s_.overlongLine == 0)
            s_.overlongLine = lineNumber;
    }

    void commit() {
        if (!s_.msgstr.empty() && !s_.fuzzyCurrent) {
            // A header read by its keys keeps what was cut off its long
            // lines; any other text that lost its end would be wrong.
            if (s_.overlongLine != 0 && !s_.msgid.empty()) {
                diag_ << "WARNING: Line " << s_.overlongLine << " of \"" << path_
                      << "\" holds text longer than " << kPoTextLimit
                      << " characters; its entry is dropped.\n";
                notifyCommit(PoEntryFate::Overlong);
            } else {
                notifyCommit(PoEntryFate::Passed);
                ids_.add(s_.msgid.view());
                // A set past the archive's limit dooms the run whatever the
                // entries hold; only a header still counts then. An observer
                // hears of every entry all the same, and the catalog, doomed
                // too, stops keeping order.
                if (ids_.sorted() || s_.msgid.empty()) {
                    catalog_.insertEntry(s_.msgstr.view(), s_.msgid.view(), s_.msgctxt.view());
                } else if constexpr (kObserved) {
                    catalog_.stopSorting();
                    catalog_.insertEntry(s_.msgstr.view(), s_.msgid.view(), s_.msgctxt.view());
                }
            }
        } else {
            notifyCommit(s_.fuzzyCurrent ? PoEntryFate::Fuzzy : PoEntryFate::Untranslated);
        }
        s_.msgctxt.size = 0;
        s_.msgstr.size = 0;
        s_.msgid.size = 0;
        s_.overlongLine = 0;
        s_.fuzzyCurrent = s_.fuzzyPending;
        s_.fuzzyPending = false;
    }

    void notifyCommit(PoEntryFate fate) {
        if constexpr (kObserved)
            observer_->entryCommitted(fate, s_.msgid.view(), s_.msgctxt.view(), s_.msgstr.view());
    }

    const std::string& path_;
    LanguageCatalog& catalog_;
    MsgIdSet& ids_;
    std::ostream& diag_;
    PoReadObserver* observer_;
    PoReaderState s_;
    // The IDs the set held before this file, for taking back what it added.
    std::int32_t idsBefore_ = ids_.count();
};

} // namespace

namespace {

// The catalog that a read of path fills, told to observer.
std::unique_ptr<LanguageCatalog> newCatalog(const std::string& path, const MsgIdSet& ids,
                                            PoReadObserver* observer) {
    auto catalog = std::make_unique<LanguageCatalog>(languageCodeFromPath(path));
    // A run that stops sorting the IDs once their block cannot fit the
    // archive stops sorting each language's block at the same limit.
    catalog->stopSortingBeyond(ids.sortLimit());
    if (observer)
        observer->catalogCreated(*catalog);
    return catalog;
}

} // namespace

std::unique_ptr<LanguageCatalog> readPoCatalog(const std::string& path, MsgIdSet& ids,
                                               std::ostream& diag, PoReadStatus& status,
                                               PoReadObserver* observer) {
    std::unique_ptr<TextFile> file = TextFile::open(path);
    if (!file) {
        status = PoReadStatus::NotOpened;
        return nullptr;
    }
    std::unique_ptr<LanguageCatalog> catalog = newCatalog(path, ids, observer);
    bool read = observer ? PoReader<true>(path, *catalog, ids, diag, observer).read(*file)
                         : PoReader<false>(path, *catalog, ids, diag, nullptr).read(*file);
    if (!read) {
        diag << "ERROR: Reading from file \"" << path << "\" failed!\n";
        status = PoReadStatus::ReadFailed;
        return nullptr;
    }
    catalog->endInput();
    status = PoReadStatus::Read;
    return catalog;
}

// Text from memory never fails to read.
std::unique_ptr<LanguageCatalog> readPoCatalog(std::string_view bytes, const std::string& path,
                                               MsgIdSet& ids, std::ostream& diag,
                                               PoReadObserver* observer) {
    std::unique_ptr<TextFile> text = TextFile::fromBytes(bytes);
    std::unique_ptr<LanguageCatalog> catalog = newCatalog(path, ids, observer);
    if (observer)
        PoReader<true>(path, *catalog, ids, diag, observer).read(*text);
    else
        PoReader<false>(path, *catalog, ids, diag, nullptr).read(*text);
    catalog->endInput();
    return catalog;
}

std::unique_ptr<LanguageCatalog> readPoCatalog(const std::string& path, MsgIdSet& ids,
                                               std::ostream& diag, PoReadObserver* observer) {
    PoReadStatus status;
    return readPoCatalog(path, ids, diag, status, observer);
}

} // namespace mkt
