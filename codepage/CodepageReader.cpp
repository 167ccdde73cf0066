// The codepage mapping file reader and its messages.
#include "codepage/CodepageReader.h"

#include "loader/ArchiveFormat.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>

namespace mkt {

std::string codepageNameFromPath(std::string_view path) {
    std::size_t separator = path.find_last_of("/\\");
    std::size_t start = separator == std::string_view::npos ? 0 : separator + 1;
    std::size_t dot = path.rfind('.');
    // A dot before the last separator belongs to a folder name: "maps.d/latin" gives "latin",
    // while "maps/koi8-r.cp" gives "koi8-r".
    if (dot == std::string_view::npos || dot < start)
        return std::string(path.substr(start));
    return std::string(path.substr(start, dot - start));
}

namespace {

bool isScanSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

enum class Scan { NoNumber, Number, OutOfRange };

// One "%d" conversion from position at: white space, an optional sign, then
// decimal digits. Advances at past the number when one is read.
Scan scanDecimal(std::string_view line, std::size_t& at, std::int32_t& value) {
    std::size_t i = at;
    while (i < line.size() && isScanSpace(line[i]))
        ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
        negative = line[i] == '-';
        ++i;
    }
    // 2^31, the magnitude of the smallest 32-bit value. It does not fit in an int32 itself, hence
    // the 64-bit arithmetic.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    std::size_t digits = 0;
    // Clamping to kLimit + 1 keeps a long run of digits from overflowing while still marking it as
    // too large; the loop runs on so that i ends past the last digit.
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits)
        magnitude = std::min(magnitude * 10 + (line[i] - '0'), kLimit + 1);
    if (digits == 0)
        return Scan::NoNumber;
    // Only a number moves the caller's position, an out-of-range one included; a lone sign or
    // white space leaves it where it was.
    at = i;
    // The negative side reaches one further: -2147483648 is a number, 2147483648 is out of range.
    if (magnitude > (negative ? kLimit : kLimit - 1))
        return Scan::OutOfRange;
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return Scan::Number;
}

// Scans line as the format "%d %d" does, into first and second; returns how
// many numbers were read (0, 1 or 2). A line whose first or second number
// lies outside the signed 32-bit range reads none: it is malformed. detail,
// when given, learns where the scan stopped and whether a number was too big.
int scanMappingLine(std::string_view line, std::int32_t& first, std::int32_t& second,
                    MappingScanDetail* detail) {
    // The scan sees the line as C text, which ends at a NUL.
    line = line.substr(0, line.find('\0'));
    std::size_t at = 0;
    Scan scan = scanDecimal(line, at, first);
    if (scan == Scan::Number)
        scan = scanDecimal(line, at, second);
    if (detail) {
        detail->end = at;
        detail->outOfRange = scan == Scan::OutOfRange;
    }
    if (at == 0 || scan == Scan::OutOfRange)
        return 0;
    return scan == Scan::Number ? 2 : 1;
}

} // namespace

std::unique_ptr<CodepageMap> readCodepageFile(const std::string& path, std::ostream& diag,
                                              CodepageReadObserver* observer) {
    std::string name = codepageNameFromPath(path);
    std::unique_ptr<TextFile> file = TextFile::open(path);
    if (!file) {
        diag << "ERROR: Could not open file \"" << path << "\"!";
        return nullptr;
    }
    CodepageMap::Table words{};
    std::uint32_t count = 0;
    std::string line;
    LineInfo info;
    while (count < words.size()) {
        if (!file->readLine(line, kCodepageLineLimit, info)) {
            if (file->failed()) {
                if (observer)
                    observer->readFailed();
                diag << "ERROR: Reading from file \"" << path << "\" failed!";
                return nullptr;
            }
            break;
        }
        // The line is C text, which ends at a NUL: a line that begins with one
        // is empty.
        std::string_view text(line.c_str());
        if (observer)
            observer->lineRead(text, info.newline);
        if (text.empty() || text[0] == '#')
            continue;
        std::int32_t first = 0;
        std::int32_t second = 0;
        MappingScanDetail detail;
        int numbers = scanMappingLine(text, first, second, observer ? &detail : nullptr);
        if (numbers == 0) {
            if (observer)
                observer->mappingScanned(0, detail, 0);
            diag << "ERROR: Line \"" << text << "\" is malformed!";
            return nullptr;
        }
        if (numbers == 1)
            second = 1;
        std::uint32_t word = first == -1 ? count : static_cast<std::uint32_t>(first);
        if (second != 0)
            word |= format::kMappingFlag;
        if (observer)
            observer->mappingScanned(numbers, detail, word);
        words[count++] = word;
    }
    if (observer)
        observer->readingEnded(count);
    if (count != words.size()) {
        diag << "ERROR: File \"" << path
             << "\" does not contain mappings for exactly 256 characters!";
        return nullptr;
    }
    return std::make_unique<CodepageMap>(name, words);
}

} // namespace mkt
