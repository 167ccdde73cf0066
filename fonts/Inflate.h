// A small inflater for gzip files (RFC 1951 and 1952), enough to read the
// compressed console fonts without a dependency.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mkt::fonts {

// True when data starts with the gzip magic.
// The CRC-32 of data, as gzip stores it.
std::uint32_t crc32(std::string_view data);

bool isGzip(std::string_view data);

// The decompressed members of a gzip file, one after the other; nothing,
// with the reason in error, for data that is no valid gzip or would grow
// beyond limit bytes.
std::optional<std::string> gunzip(std::string_view data, std::size_t limit, std::string& error);

} // namespace mkt::fonts
