// Archive bytes for tests: the integers and string records of hand-made
// archives, laid out by the writer's own shifts, and whole archives built in
// memory through the writer's own checks and layout.
#pragma once

#include "archive/ArchiveWriter.h"
#include "archive/BigEndian.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace mkt {

inline void putU8(std::string& out, std::uint32_t value) {
    char byte;
    storeU8(&byte, value);
    out.push_back(byte);
}

inline void putU16BE(std::string& out, std::uint32_t value) {
    char bytes[2];
    storeU16BE(bytes, value);
    out.append(bytes, sizeof bytes);
}

inline void putU32BE(std::string& out, std::uint32_t value) {
    char bytes[4];
    storeU32BE(bytes, value);
    out.append(bytes, sizeof bytes);
}

// Appends the string record of text (nothing passed means absent).
// REQUIRES: text is shorter than the field limit, so its length field fits.
inline void putString(std::string& out, std::optional<std::string_view> text) {
    if (!text) {
        putU16BE(out, 0);
        return;
    }
    putU16BE(out, static_cast<std::uint32_t>(text->size() + 1));
    out.append(*text);
    out.push_back('\0');
}

// The archive that writeArchive would write, or nothing after its one
// message on diag.
inline std::optional<std::string> buildArchive(const CatalogList& catalogs, const MsgIdSet& ids,
                                               const CodepageList& codepages, std::ostream& diag) {
    std::optional<ArchiveLayout> layout = checkArchive(catalogs, ids, codepages, diag);
    if (!layout)
        return std::nullopt;
    std::string out;
    out.reserve(layout->total);
    layOutArchive(*layout, catalogs, ids, codepages, [&out](std::string_view piece) {
        out.append(piece);
        return true;
    });
    return out;
}

} // namespace mkt
