// Turning what the codepage reader decides into diagnostics.
#include "check/CodepageCheck.h"

#include "text/HexDigits.h"

#include <string>

namespace mkt::check {

namespace {

constexpr std::uint32_t kMappingCount = 256; // one per byte value

// Lists the six characters that std::isspace accepts in the C locale, so the result does not hang
// on the locale or on whether char is signed.
bool isScanSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

// Keeps a view of the line, not a copy: the caller's buffer must still hold the line when
// mappingScanned looks at it.
void CodepageFileCheck::lineRead(std::string_view text, bool lineFeed) {
    ++line_;
    text_ = text;
    lineFeed_ = lineFeed;
    if (!lineFeed)
        diagnostics_.add(line_, 0, Code::NoFinalNewline,
                         "the last line ends without a line feed; it is read all the same");
}

// Judges the line that the latest lineRead stored, so that call must come first. detail.end is
// used as an index into that line.
void CodepageFileCheck::mappingScanned(int numbers, const MappingScanDetail& detail,
                                       std::uint32_t word) {
    std::size_t first = 0;
    while (first < text_.size() && isScanSpace(text_[first]))
        ++first;
    if (numbers == 0) {
        if (detail.outOfRange) {
            diagnostics_.add(line_, first + 1, Code::NumberOutOfRange,
                             "number beyond the range -2147483648 to 2147483647: the line is "
                             "malformed, and the file is rejected");
            return;
        }
        // The end test must come first: on a blank line first equals the size, and text_[first]
        // would lie past the text.
        std::string why = first == text_.size() ? "a line of white space only"
                          : text_[first] == '#' ? "a comment must start in the first column"
                                                : "it does not start with a decimal number";
        diagnostics_.add(line_, first + 1, Code::MalformedMapping,
                         "malformed mapping line (" + why + "): the file is rejected");
        return;
    }
    ++mappings_;
    std::size_t end = detail.end;
    // With "12x 5" and end at 2, the byte there is x, so the message says that "12x" reads as 12,
    // at column 3, as columns count from 1.
    if (end < text_.size() && !isScanSpace(text_[end])) {
        std::string number(text_.substr(first, end - first));
        // The search starts at end, so a space between two numbers does not cut the quoted text.
        // Without a later blank it gives npos, and substr then stops at the end of the line.
        std::string glued(text_.substr(first, text_.find_first_of(" \t", end) - first));
        std::string message = "\"" + glued + "\" reads as " + number;
        if (numbers == 1)
            message += " with no second number, so bit 31 is set (the word is 0x";
        else
            message += " (the word is 0x";
        // High byte first: 0x80000041 is written as 80, 00, 00, 41.
        for (int shift = 24; shift >= 0; shift -= 8)
            text::appendHexDigits(message, static_cast<unsigned char>(word >> shift),
                                  text::HexCase::Upper);
        message += ")";
        diagnostics_.add(line_, end + 1, Code::GluedNumber, message);
    }
}

// Marks the end even when the count is wrong, so that finish can tell an empty file from one that
// never opened.
void CodepageFileCheck::readingEnded(std::uint32_t count) {
    ended_ = true;
    if (count != kMappingCount)
        diagnostics_.add(0, 0, Code::MappingCount,
                         "the file holds " + std::to_string(count) +
                             " mappings; a codepage file needs one for each byte value 0 to "
                             "255: it is rejected");
}

void CodepageFileCheck::finish(bool mapped) {
    if (mapped)
        return;
    // A failed read goes before the open test, since it may also have given no line. When neither
    // case holds, nothing is added here.
    if (failed_)
        diagnostics_.add(0, 0, Code::ReadFailed, "reading the file failed: it is skipped");
    else if (line_ == 0 && !ended_)
        diagnostics_.add(0, 0, Code::Unreadable,
                         "cannot open the file: mktranslations reports it and goes on without");
}

} // namespace mkt::check
