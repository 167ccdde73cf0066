// PO header field extraction.
#include "catalog/HeaderField.h"

namespace mkt {

std::optional<std::string> extractHeaderField(std::string_view text, std::string_view key) {
    std::size_t at = text.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::size_t start = at + key.size();
    while (start < text.size()) {
        char c = text[start];
        // A line feed is not skipped, so a key with nothing after it ends at its own line instead
        // of taking the next line as its value.
        if (c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f')
            break;
        ++start;
    }
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
        end = text.size();
    // Also reached when only skipped characters follow the key, as in "Language: \r\n", where
    // start has moved up to the line feed.
    if (end == start)
        return std::nullopt;
    return std::string(text.substr(start, end - start));
}

PoHeaderFields readHeaderFields(std::string_view header) {
    // Each call searches from the start of header, so the two fields may come in either order.
    return PoHeaderFields{extractHeaderField(header, "Language:"),
                          extractHeaderField(header, "charset=")};
}

} // namespace mkt
