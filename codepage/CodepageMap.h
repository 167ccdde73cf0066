// A named table of 256 mapping words, one per byte value.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mkt {

// Immutable after construction.
class CodepageMap {
public:
    using Table = std::array<std::uint32_t, 256>;

    // The identity map: the word for byte value i is i.
    explicit CodepageMap(std::string_view name);
    CodepageMap(std::string_view name, const Table& words);

    const std::string& name() const { return name_; }
    std::uint32_t lookup(std::uint8_t c) const { return words_[c]; }

private:
    std::string name_;
    Table words_;
};

// The driver's codepage list: the two built-in maps, then the maps read from
// files in argument order.
using CodepageList = std::vector<std::unique_ptr<CodepageMap>>;

} // namespace mkt
