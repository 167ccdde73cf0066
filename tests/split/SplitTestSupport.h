// Helpers of the split's tests: PO text made to measure, a joined file cut
// into its parts at the lengths their headers imply, and a part's inputs
// copied into catalogs of their own, as an oracle for the range layout.
#pragma once

#include "catalog/LanguageCatalog.h"
#include "catalog/MsgIdSet.h"
#include "loader/ArchiveFormat.h"
#include "split/SplitPlan.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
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

// What the compiler reads to write one part of the plan: the part's IDs and,
// for every catalog in order, a catalog with its names and the part's
// entries. REQUIRES: the set and the catalogs keep order.
struct Part {
    std::unique_ptr<MsgIdSet> ids;
    CatalogList catalogs;
};

inline Part buildPart(const split::SplitPlan& plan, std::uint32_t part, const CatalogList& catalogs,
                      const MsgIdSet& ids) {
    Part inputs;
    inputs.ids = std::make_unique<MsgIdSet>();
    for (std::size_t i = 0; i < plan.partOfId.size(); ++i)
        if (plan.partOfId[i] == part)
            inputs.ids->add(*ids.itemAt(static_cast<std::int32_t>(i)));
    for (std::size_t c = 0; c < catalogs.size(); ++c) {
        const LanguageCatalog& whole = *catalogs[c];
        std::unique_ptr<LanguageCatalog> catalog = LanguageCatalog::namesOf(whole);
        // The entries are those the compiler kept, in entry order: none is a
        // duplicate or redundant, so the catalog keeps every one.
        for (std::size_t e = 0; e < plan.partOfEntry[c].size(); ++e) {
            if (plan.partOfEntry[c][e] != part)
                continue;
            const CatalogEntry& entry = *whole.entryAt(static_cast<std::int32_t>(e));
            catalog->insertEntry(*entry.msgstr, *entry.msgid,
                                 entry.msgctxt ? *entry.msgctxt : std::string_view());
        }
        catalog->endInput();
        inputs.catalogs.push_back(std::move(catalog));
    }
    return inputs;
}

} // namespace mkt::test
