// The PO reader: line classification, entry boundaries, fuzzy flags, commits.
#include "po/PoReader.h"

#include "platform/TextFile.h"

#include <cstring>
#include <ostream>

namespace mkt {

char* unquotePoLine(char* line, std::ostream& diag) {
    const char* read = std::strchr(line, '"');
    if (!read) {
        line[0] = '\0';
        return line;
    }
    ++read;
    char* write = line;
    while (*read != '\0' && *read != '"') {
        if (*read != '\\') {
            *write++ = *read++;
            continue;
        }
        char escaped = read[1];
        if (escaped == '\0')
            break; // a lone backslash ends the text; there is nothing to escape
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
            diag << "Unsupported special character \"\\" << escaped
                 << "\" in string. Please contact Korvane developers.\n";
            break;
        }
    }
    *write = '\0';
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

enum class Field { MsgId, MsgCtxt, MsgStr };

// The state of one readPoCatalog call: the line last read and the pending
// entry gathered since the last entry boundary.
struct PoReaderState {
    std::string line;
    std::string msgid;
    std::string msgctxt;
    std::string msgstr;
    Field current = Field::MsgStr;
    bool fuzzyPending = false;
    bool fuzzyCurrent = false;
    // 1-based line of the pending entry's first text past the limit, or 0.
    long overlongLine = 0;

    std::string& field(Field which) {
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

class PoReader {
public:
    PoReader(const std::string& path, LanguageCatalog& catalog, MsgIdSet& ids, std::ostream& diag)
        : path_(path), catalog_(catalog), ids_(ids), diag_(diag) {
        for (std::string* buffer : {&s_.line, &s_.msgid, &s_.msgctxt, &s_.msgstr})
            buffer->reserve(kPoTextLimit + 1);
    }

    void read(TextFile& file) {
        LineInfo info;
        long lineNumber = 0;
        while (file.readLine(s_.line, kPoTextLimit, info)) {
            ++lineNumber;
            // A line that fits is seen with its line feed; one of exactly the
            // limit is seen without it, and the line feed alone then reads as
            // an empty line, which does nothing.
            if (info.newline && info.length < kPoTextLimit)
                s_.line.push_back('\n');
            // The text of a line ends at its first NUL.
            s_.line.resize(std::strlen(s_.line.c_str()));
            handleLine(info.length > kPoTextLimit, lineNumber);
        }
        if (s_.current == Field::MsgStr)
            commit();
    }

private:
    void handleLine(bool overlong, long lineNumber) {
        char* text = s_.line.data();
        if (text[0] == '#') {
            if (text[1] == ',' && std::strstr(text, "fuzzy"))
                s_.fuzzyPending = true;
            // Flags written above an obsolete entry belong to it, not to the
            // next live entry.
            else if (text[1] == '~')
                s_.fuzzyPending = false;
            return;
        }
        if (text[0] == '\n')
            return;
        if (std::strncmp(text, "msgid", 5) == 0)
            startField(Field::MsgId, true);
        else if (std::strncmp(text, "msgctxt", 7) == 0)
            startField(Field::MsgCtxt, true);
        else if (std::strncmp(text, "msgstr", 6) == 0)
            startField(Field::MsgStr, false);
        else
            append(lineNumber);
        if (overlong)
            markOverlong(lineNumber);
    }

    // A keyword line: commit first where it makes an entry boundary, then
    // the line's text replaces the field, which becomes the current one.
    void startField(Field which, bool boundary) {
        if (boundary && s_.current == Field::MsgStr)
            commit();
        std::string& target = s_.field(which);
        target.assign(unquotePoLine(s_.line.data(), diag_));
        s_.current = which;
    }

    // A continuation line extends the current field, up to the limit.
    void append(long lineNumber) {
        const char* text = unquotePoLine(s_.line.data(), diag_);
        std::size_t length = std::strlen(text);
        std::string& target = s_.field(s_.current);
        std::size_t room = kPoTextLimit - target.size();
        if (length > room) {
            length = room;
            markOverlong(lineNumber);
        }
        target.append(text, length);
    }

    void markOverlong(long lineNumber) {
        if (s_.overlongLine == 0)
            s_.overlongLine = lineNumber;
    }

    void commit() {
        if (!s_.msgstr.empty() && !s_.fuzzyCurrent) {
            // A header read by its keys keeps what was cut off its long
            // lines; any other text that lost its end would be wrong.
            if (s_.overlongLine != 0 && !s_.msgid.empty()) {
                diag_ << "WARNING: Line " << s_.overlongLine << " of \"" << path_
                      << "\" holds text longer than 1023 characters; its entry is dropped.\n";
            } else {
                ids_.add(s_.msgid);
                catalog_.insertEntry(s_.msgstr, s_.msgid, s_.msgctxt);
            }
        }
        s_.msgctxt.clear();
        s_.msgstr.clear();
        s_.msgid.clear();
        s_.overlongLine = 0;
        s_.fuzzyCurrent = s_.fuzzyPending;
        s_.fuzzyPending = false;
    }

    const std::string& path_;
    LanguageCatalog& catalog_;
    MsgIdSet& ids_;
    std::ostream& diag_;
    PoReaderState s_;
};

} // namespace

std::unique_ptr<LanguageCatalog> readPoCatalog(const std::string& path, MsgIdSet& ids,
                                               std::ostream& diag) {
    std::unique_ptr<TextFile> file = TextFile::open(path);
    if (!file)
        return nullptr;
    auto catalog = std::make_unique<LanguageCatalog>(languageCodeFromPath(path));
    PoReader(path, *catalog, ids, diag).read(*file);
    return catalog;
}

} // namespace mkt
