// The substitution tables of convtranslations.
#include "conv/Substitutions.h"

#include "conv/SourceLine.h"
#include "text/Utf8.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

namespace mkt {

// Each replacement is ASCII or empty, so it fits a target whatever bytes its map defines. The
// table is returned by value: a project's entries change the caller's copy only. Of a code point
// listed twice just one entry would be kept, without any message.
SubstitutionTable builtinSubstitutions() {
    return {
        // Quotation marks.
        {0x2018, "'"},
        {0x2019, "'"},
        {0x201A, "'"},
        {0x201B, "'"},
        {0x2032, "'"},
        {0x2039, "'"},
        {0x203A, "'"},
        {0x00B4, "'"},
        {0x02BC, "'"},
        {0x201C, "\""},
        {0x201D, "\""},
        {0x201E, "\""},
        {0x201F, "\""},
        {0x2033, "\""},
        {0x00AB, "\""},
        {0x00BB, "\""},
        // Dashes and the minus sign.
        {0x2010, "-"},
        {0x2011, "-"},
        {0x2012, "-"},
        {0x2013, "-"},
        {0x2014, "-"},
        {0x2015, "-"},
        {0x2212, "-"},
        {0x00AD, ""},
        // Ellipsis and bullets.
        {0x2026, "..."},
        {0x2022, "*"},
        {0x00B7, "."},
        {0x2219, "."},
        // Spaces.
        {0x00A0, " "},
        {0x2002, " "},
        {0x2003, " "},
        {0x2004, " "},
        {0x2005, " "},
        {0x2006, " "},
        {0x2007, " "},
        {0x2008, " "},
        {0x2009, " "},
        {0x200A, " "},
        {0x202F, " "},
        {0x205F, " "},
        {0x3000, " "},
        // Invisible characters: zero-width space, joiners, marks, byte order mark.
        {0x200B, ""},
        {0x200C, ""},
        {0x200D, ""},
        {0x200E, ""},
        {0x200F, ""},
        {0x2060, ""},
        {0xFEFF, ""},
        // Bidirectional embeddings, overrides and isolates: formatting that
        // an 8-bit map has no byte for, dropped with their pops.
        {0x202A, ""},
        {0x202B, ""},
        {0x202C, ""},
        {0x202D, ""},
        {0x202E, ""},
        {0x2066, ""},
        {0x2067, ""},
        {0x2068, ""},
        {0x2069, ""},
        // Symbols.
        {0x20AC, "EUR"},
        {0x2122, "(TM)"},
        {0x00A9, "(C)"},
        {0x00AE, "(R)"},
        {0x00D7, "x"},
        {0x2190, "<-"},
        {0x2192, "->"},
        {0x21D2, "=>"},
        {0x2264, "<="},
        {0x2265, ">="},
        {0x2260, "!="},
        {0x2248, "~"},
        {0x2044, "/"},
    };
}

namespace {

// Reads FROM at the start of text and sets length to the bytes it takes; what follows it is the
// caller's to check. Text that does not begin with U+ and something after it is read as one
// literal UTF-8 character, so "U x" replaces the letter U.
bool parseCharacter(std::string_view text, std::size_t& length, std::uint32_t& codePoint) {
    if (text.size() > 2 && (text[0] == 'U' || text[0] == 'u') && text[1] == '+') {
        std::size_t i = 2;
        std::uint32_t value = 0;
        // At most six digits are taken, up to index 8. A seventh is left in place, where the
        // caller finds it instead of a blank and reports the line.
        for (; i < text.size() && i < 8; ++i) {
            char c = text[i];
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                               : -1;
            if (digit < 0)
                break;
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        // Index 6 means four digits: "U+0041" ends there and is accepted, "U+41" ends at 4 and is
        // refused.
        if (i < 6 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        length = i;
        codePoint = value;
        return true;
    }
    length = text::decodeUtf8(text, 0, codePoint);
    return length != 0;
}

} // namespace

// Trouble with the file itself returns at once and leaves table untouched. A bad line only clears
// good, so one run reports the faults of later lines too. After false the table may hold part of
// the file, which is why Resources withholds it.
bool readSubstitutions(const std::string& path, SubstitutionTable& table, std::ostream& diag) {
    // A device or a pipe could give bytes without end, and a folder none.
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(path, error);
    // When status itself fails, the open below gets its turn to report.
    if (!error && !std::filesystem::is_regular_file(status)) {
        diag << path << ": error: the substitution table is not a regular file [io]\n";
        return false;
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        diag << path << ": error: cannot open the substitution table [io]\n";
        return false;
    }
    // One byte more than the limit is asked for, so a file that is too large shows by its count
    // without being read to its end.
    std::string contents(kSubstitutionTableLimit + 1, '\0');
    stream.read(contents.data(), static_cast<std::streamsize>(contents.size()));
    // A file shorter than the buffer sets eofbit and failbit, which is the normal case; only
    // badbit means a read error.
    if (stream.bad()) {
        diag << path << ": error: reading the substitution table failed [io]\n";
        return false;
    }
    contents.resize(static_cast<std::size_t>(stream.gcount()));
    if (contents.size() > kSubstitutionTableLimit) {
        diag << path << ": error: the substitution table is larger than " << kSubstitutionTableLimit
             << " bytes [io]\n";
        return false;
    }
    std::istringstream file(contents);
    std::string line;
    long number = 0;
    bool good = true;
    while (std::getline(file, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A literal # as FROM would be taken for a comment; it has to be written U+0023.
        if (line.empty() || line[0] == '#')
            continue;
        std::size_t length = 0;
        std::uint32_t from = 0;
        bool parsed = parseCharacter(line, length, from);
        if (!parsed || (length < line.size() && line[length] != ' ' && line[length] != '\t')) {
            diag << path << ':' << number
                 << ": error: expected \"FROM TO\", FROM a character or U+XXXX "
                    "[substitution-syntax]\n";
            good = false;
            continue;
        }
        // Just one blank is dropped, so further ones belong to the replacement. "U+20AC EUR" has
        // length 6 and gives "EUR" from index 7; a line that ends after FROM gives an empty text.
        std::string to = length < line.size() ? line.substr(length + 1) : std::string();
        std::uint32_t ignored;
        for (std::size_t at = 0; at < to.size();) {
            std::size_t step = text::decodeUtf8(to, at, ignored);
            if (step == 0) {
                // The column is a byte position counted from 1: with length 6, the first byte of
                // TO is column 8.
                diag << path << ':' << number << ':' << length + 2 + at
                     << ": error: invalid UTF-8 sequence [invalid-utf8]\n";
                good = false;
                break;
            }
            at += step;
        }
        if (std::size_t control = conv::findUnwritableControl(to); control != std::string::npos) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(to[control]));
            diag << path << ':' << number << ':' << length + 2 + control
                 << ": error: the replacement holds the control byte " << byte
                 << ", which a PO string cannot hold (a tab is written as \\t) "
                    "[substitution-syntax]\n";
            good = false;
        }
        // Assignment, not insert: a later line wins over an earlier one and over a built-in entry.
        table[from] = to;
    }
    return good;
}

} // namespace mkt
