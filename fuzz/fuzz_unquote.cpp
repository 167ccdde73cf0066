// Fuzzes unquotePoLine on a NUL-terminated copy of the input that ends right
// at its terminator, so that any read or write past it is caught, and
// compares the result and the messages with a plain model of the escapes.
#include "po/PoReader.h"

#include "fuzz/Invariants.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using mkt::fuzz::check;

// The unquoted text of line, written out of place: the content of its first
// quoted string with the five escapes; any other pair is dropped with a
// message, and a lone backslash at the end ends the text silently.
std::string modelUnquote(std::string_view line, std::string& diag) {
    std::string out;
    std::size_t at = line.find('"');
    if (at == std::string_view::npos)
        return out;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] != '\\') {
            out.push_back(line[at]);
            continue;
        }
        if (at + 1 == line.size())
            break;
        char escaped = line[++at];
        switch (escaped) {
        case '"':
        case '\'':
        case '\\':
            out.push_back(escaped);
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 't':
            out.push_back('\t');
            break;
        default:
            diag += "Unsupported special character \"\\";
            diag += escaped;
            diag += "\" in string. Please contact Korvane developers.\n";
            break;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The line as C text ends at its first NUL.
    std::string_view input(reinterpret_cast<const char*>(data), size);
    input = input.substr(0, input.find('\0'));
    auto line = std::make_unique<char[]>(input.size() + 1);
    std::memcpy(line.get(), input.data(), input.size());
    line[input.size()] = '\0';

    std::ostringstream diag;
    char* result = mkt::unquotePoLine(line.get(), diag);
    check(result == line.get(), "the line itself is returned");
    std::size_t length = std::strlen(result);
    check(length <= input.size(), "the result is never longer than the line");

    std::string expectedDiag;
    std::string expected = modelUnquote(input, expectedDiag);
    check(std::string_view(result, length) == expected, "unquoted text as the escape table says");
    check(diag.str() == expectedDiag, "one message per unsupported escape, worded exactly");
    return 0;
}
