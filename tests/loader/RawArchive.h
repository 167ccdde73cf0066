// Lays out archives from plain descriptions, in any order the test wants, so
// that a test can make exactly one field wrong.
#pragma once

#include "loader/ArchiveFormat.h"
#include "tests/support/ArchiveBytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mkt::test {

using RawText = std::optional<std::string>;

struct RawEntry {
    std::uint32_t messageIndex;
    RawText translation;
    RawText context;
};

struct RawLanguage {
    RawText code;
    RawText displayName;
    RawText charset;
    std::vector<RawEntry> entries;
};

struct RawMap {
    RawText name;
    std::array<std::uint32_t, format::kCodepageWords> words{};
};

struct RawArchive {
    std::vector<RawLanguage> languages;
    std::vector<RawText> messageIds;
    std::vector<RawMap> maps;
};

inline std::optional<std::string_view> view(const RawText& text) {
    if (!text)
        return std::nullopt;
    return std::string_view(*text);
}

// The bytes of raw, with every size field and count computed from it.
inline std::string layOut(const RawArchive& raw) {
    std::string names;
    for (const RawLanguage& language : raw.languages) {
        putString(names, view(language.code));
        putString(names, view(language.displayName));
    }
    std::string mapNames;
    for (const RawMap& map : raw.maps)
        putString(mapNames, view(map.name));
    std::string messages;
    putU16BE(messages, static_cast<std::uint32_t>(raw.messageIds.size()));
    for (const RawText& id : raw.messageIds)
        putString(messages, view(id));
    std::vector<std::string> blocks;
    for (const RawLanguage& language : raw.languages) {
        std::string block;
        putU16BE(block, static_cast<std::uint32_t>(language.entries.size()));
        putString(block, view(language.charset));
        for (const RawEntry& entry : language.entries) {
            putU16BE(block, entry.messageIndex);
            putString(block, view(entry.translation));
            putString(block, view(entry.context));
        }
        blocks.push_back(block);
    }
    std::string out(format::kMagic);
    putU8(out, format::kVersion);
    putU16BE(out, static_cast<std::uint32_t>(raw.languages.size()));
    putU16BE(out, static_cast<std::uint32_t>(raw.maps.size()));
    putU16BE(out, static_cast<std::uint32_t>(names.size()));
    putU16BE(out, static_cast<std::uint32_t>(mapNames.size()));
    putU16BE(out, static_cast<std::uint32_t>(messages.size()));
    for (const std::string& block : blocks)
        putU16BE(out, static_cast<std::uint32_t>(block.size()));
    out += names + mapNames + messages;
    for (const std::string& block : blocks)
        out += block;
    for (const RawMap& map : raw.maps)
        for (std::uint32_t word : map.words)
            putU32BE(out, word);
    return out;
}

// One language de "Deutsch" ISO-8859-1 with Hello -> Hallo and Open (menu)
// -> Oeffnen; message IDs Hello and Open; no codepage map.
inline RawArchive workedExampleRaw() {
    RawArchive raw;
    raw.messageIds = {"Hello", "Open"};
    raw.languages.push_back(
        {"de", "Deutsch", "ISO-8859-1", {{0, "Hallo", std::nullopt}, {1, "Oeffnen", "menu"}}});
    return raw;
}

} // namespace mkt::test
