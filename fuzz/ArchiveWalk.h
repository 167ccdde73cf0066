// A strict walk over the structure of a "translations.dat" archive, for the
// whole-run fuzz target: every record must lie inside its block and every
// block must be exactly as long as its size field says.
#pragma once

#include "loader/ArchiveFormat.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mkt::fuzz {

struct ArchiveEntry {
    std::uint16_t index = 0;
    std::optional<std::string> msgstr;
    std::optional<std::string> msgctxt;
};

struct ArchiveLanguage {
    std::optional<std::string> code;
    std::optional<std::string> displayName;
    std::optional<std::string> charset;
    std::vector<ArchiveEntry> entries;
};

struct ArchiveCodepage {
    std::optional<std::string> name;
    std::array<std::uint32_t, format::kCodepageWords> words{};
};

// What an archive holds, in file order.
struct ArchiveContents {
    std::vector<ArchiveLanguage> languages;
    std::vector<ArchiveCodepage> codepages;
    std::vector<std::optional<std::string>> ids;
};

// Reads bytes as an archive. Fails, with a reason in error, unless the magic
// and version match; each block's size field equals its length; no record
// runs past its block; present strings end in their zero byte and hold no
// other; every message index is below the number of IDs; and the file ends
// right after the last codepage block, at the length the header implies.
std::optional<ArchiveContents> walkArchive(std::string_view bytes, std::string& error);

} // namespace mkt::fuzz
