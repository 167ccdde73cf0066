// Fuzzes readCodepageFile: the input is a codepage mapping file. The reader
// must give either a map and no message or no map and exactly one message,
// and agree with a plain model of the format built on strtoll; making a long
// line longer still must change nothing.
#include "codepage/CodepageReader.h"

#include "fuzz/FuzzSupport.h"
#include "fuzz/Invariants.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using namespace mkt;
using namespace mkt::fuzz;

const std::string kPath = "fuzz.cp";

struct Outcome {
    std::optional<CodepageMap::Table> words;
    std::string message;
};

// One "%d" from text at position at: true with the value when a number in
// the signed 32-bit range was read.
bool scanNumber(const std::string& text, std::size_t& at, std::int64_t& value, bool& inRange) {
    const char* start = text.c_str() + at;
    char* end = nullptr;
    errno = 0;
    long long number = std::strtoll(start, &end, 10);
    if (end == start)
        return false;
    at += static_cast<std::size_t>(end - start);
    inRange = errno != ERANGE && number >= std::numeric_limits<std::int32_t>::min() &&
              number <= std::numeric_limits<std::int32_t>::max();
    value = number;
    return true;
}

Outcome modelRead(std::string_view bytes) {
    Outcome outcome;
    CodepageMap::Table words{};
    std::uint32_t count = 0;
    std::size_t pos = 0;
    while (count < words.size() && pos < bytes.size()) {
        std::size_t feed = bytes.find('\n', pos);
        std::string_view line;
        if (feed == std::string_view::npos) {
            // A last line without a line feed counts like any other.
            line = bytes.substr(pos);
            pos = bytes.size();
        } else {
            line = bytes.substr(pos, feed - pos);
            pos = feed + 1;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
        }
        // Only the first 1023 characters of a line are seen. A line is C
        // text: it ends at its first NUL, and one that begins with a NUL is
        // empty.
        line = line.substr(0, kCodepageLineLimit);
        std::string text(line.substr(0, line.find('\0')));
        if (text.empty() || text[0] == '#')
            continue;
        std::size_t at = 0;
        std::int64_t first = 0;
        std::int64_t second = 1;
        bool firstInRange = false;
        bool secondInRange = true;
        bool malformed = !scanNumber(text, at, first, firstInRange) || !firstInRange;
        if (!malformed && scanNumber(text, at, second, secondInRange))
            malformed = !secondInRange;
        if (malformed) {
            outcome.message = "ERROR: Line \"" + text + "\" is malformed!";
            return outcome;
        }
        std::uint32_t word =
            first == -1 ? count : static_cast<std::uint32_t>(static_cast<std::int32_t>(first));
        if (second != 0)
            word |= 0x80000000u;
        words[count++] = word;
    }
    if (count != words.size()) {
        outcome.message =
            "ERROR: File \"" + kPath + "\" does not contain mappings for exactly 256 characters!";
        return outcome;
    }
    outcome.words = words;
    return outcome;
}

// Every line of at least 1023 characters gets many more bytes after its
// 1023rd, unless that is a carriage return, which may yet stand before the
// line feed and so not belong to the line.
std::string lengthenedLongLines(std::string_view bytes) {
    std::string out;
    std::size_t column = 0;
    for (char c : bytes) {
        out.push_back(c);
        column = c == '\n' ? 0 : column + 1;
        if (column == kCodepageLineLimit && c != '\r')
            out.append(5000, 'l');
    }
    return out;
}

Outcome readFile(std::string_view bytes) {
    std::ostringstream diag;
    std::unique_ptr<CodepageMap> map;
    {
        InScratchDir in;
        writeFile(kPath, bytes);
        map = readCodepageFile(kPath, diag);
    }
    Outcome outcome;
    outcome.message = diag.str();
    if (map) {
        check(map->name() == "fuzz", "the map is named after the file's stem");
        CodepageMap::Table words{};
        for (std::uint32_t c = 0; c < 256; ++c)
            words[c] = map->lookup(static_cast<std::uint8_t>(c));
        outcome.words = words;
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    createScratchDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Outcome read = readFile(bytes);
    Outcome expected = modelRead(bytes);
    if (read.message != expected.message)
        fail("the model's message, or none with a map: the reader wrote \"" + read.message +
             "\", the model \"" + expected.message + "\"");
    check(read.words.has_value() || !read.message.empty(), "no map without a message");
    check(read.words.has_value() == expected.words.has_value(),
          "a map exactly when the model has one");
    check(!read.words || *read.words == *expected.words, "every word as the model reads it");

    std::string lengthened = lengthenedLongLines(bytes);
    if (lengthened.size() != bytes.size()) {
        Outcome longer = readFile(lengthened);
        check(longer.message == read.message && longer.words == read.words,
              "a long line's bytes after its 1023rd change nothing");
    }
    return 0;
}
