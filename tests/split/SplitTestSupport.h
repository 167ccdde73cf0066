// Helpers of the split's tests: PO text made to measure, and a joined file
// cut into its parts at the lengths their headers imply.
#pragma once

#include "loader/ArchiveFormat.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mkt::test {

// A PO file in ISO-8859-1 (a built-in map) with count entries "PREFIX<i>",
// each translated by a text of textBytes bytes, and contexts entries with
// the contexts "c<j>" for each ID, translated otherwise.
inline std::string makePo(const std::string& language, const std::string& prefix, int count,
                          std::size_t textBytes, int contexts = 0) {
    std::string po = "msgid \"\"\nmsgstr \"\"\n\"Language: " + language +
                     "\\n\"\n\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n";
    for (int i = 0; i < count; ++i) {
        std::string id = prefix + std::to_string(i);
        std::string text = language + "-" + id + "-";
        text.resize(std::max(textBytes, text.size()), 'x');
        po += "msgid \"" + id + "\"\nmsgstr \"" + text + "\"\n\n";
        for (int j = 0; j < contexts; ++j)
            po += "msgctxt \"c" + std::to_string(j) + "\"\nmsgid \"" + id + "\"\nmsgstr \"" + text +
                  std::to_string(j) + "\"\n\n";
    }
    return po;
}

// The parts of a joined file, each as long as its header says; a rest that
// is too short for a header or for its part ends the list with the rest.
inline std::vector<std::string_view> cutParts(std::string_view bytes) {
    std::vector<std::string_view> parts;
    while (!bytes.empty()) {
        if (bytes.size() < format::kHeaderSize) {
            parts.push_back(bytes);
            break;
        }
        auto at = [&](std::size_t offset) -> std::size_t {
            return static_cast<std::size_t>(static_cast<unsigned char>(bytes[offset]) << 8 |
                                            static_cast<unsigned char>(bytes[offset + 1]));
        };
        format::HeaderSizes sizes;
        sizes.languageCount = at(format::kLanguageCountOffset);
        sizes.codepageCount = at(format::kCodepageCountOffset);
        sizes.languageNamesSize = at(format::kLanguageNamesSizeOffset);
        sizes.codepageNamesSize = at(format::kCodepageNamesSizeOffset);
        sizes.messageBlockSize = at(format::kMessageBlockSizeOffset);
        std::size_t directory = format::kHeaderSize + format::kU16Size * sizes.languageCount;
        if (bytes.size() < directory) {
            parts.push_back(bytes);
            break;
        }
        for (std::size_t i = 0; i < sizes.languageCount; ++i)
            sizes.languageBlocksSize += at(format::kHeaderSize + format::kU16Size * i);
        auto length = static_cast<std::size_t>(format::archiveLength(sizes));
        length = std::min(length, bytes.size());
        parts.push_back(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
    return parts;
}

} // namespace mkt::test
