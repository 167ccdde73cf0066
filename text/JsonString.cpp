/*
 * Builds a JSON string in one pass over the bytes: those from 0x80 up are copied as whole UTF-8
 * sequences or escaped singly, ASCII goes through the switch.
 */
#include "text/JsonString.h"

#include "text/HexDigits.h"
#include "text/Utf8.h"

namespace mkt::text {

namespace {

void appendEscape(std::string& out, std::string_view prefix, unsigned char value) {
    out += prefix;
    appendHexDigits(out, value, HexCase::Lower);
}

} // namespace

void appendJsonString(std::string& out, std::string_view bytes) {
    out += '"';
    for (std::size_t at = 0; at < bytes.size();) {
        auto c = static_cast<unsigned char>(bytes[at]);
        if (c >= 0x80) {
            std::size_t length = utf8SequenceLength(bytes, at);
            if (length == 0) {
                appendEscape(out, "\\udc", c);
                ++at;
                continue;
            }
            out += bytes.substr(at, length);
            at += length;
            continue;
        }
        ++at;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20 || c == 0x7F)
                appendEscape(out, "\\u00", c);
            else
                out += static_cast<char>(c);
        }
    }
    out += '"';
}

std::string jsonString(std::string_view bytes) {
    std::string out;
    // Exact when nothing needs an escape; otherwise out grows further.
    out.reserve(bytes.size() + 2);
    appendJsonString(out, bytes);
    return out;
}

} // namespace mkt::text
