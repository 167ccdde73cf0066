// Sizing, limit checks and byte layout of the translation archive.
#include "archive/ArchiveWriter.h"

#include "archive/BigEndian.h"

#include <cassert>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

namespace mkt {

namespace {

using Layout = ArchiveLayout;

// Whether the range holds every entry of the catalog: its block is then the
// one the catalog measured as it read.
bool wholeCatalog(const LanguageCatalog& catalog, const EntryRange& entries) {
    return entries.first == 0 && entries.end == static_cast<std::size_t>(catalog.entryCount());
}

std::int32_t position(std::size_t index) {
    return static_cast<std::int32_t>(index);
}

Layout measure(const CatalogList& catalogs, const MsgIdSet& ids, const ArchiveRange& range,
               const CodepageList& codepages) {
    Layout layout;
    for (const auto& catalog : catalogs)
        layout.languageNamesSize += format::stringRecordSize(catalog->code()) +
                                    format::stringRecordSize(catalog->displayName());
    for (std::size_t i = kBuiltinCodepages; i < codepages.size(); ++i)
        layout.codepageNamesSize += format::stringRecordSize(codepages[i]->name());
    for (std::size_t i = range.firstId; i < range.endId; ++i)
        layout.messageBlockSize += format::stringRecordSize(*ids.itemAt(position(i)));
    std::size_t languageBlocks = 0;
    for (std::size_t c = 0; c < catalogs.size(); ++c) {
        const LanguageCatalog& catalog = *catalogs[c];
        const EntryRange& entries = range.entries[c];
        std::size_t blockSize = catalog.blockSize();
        if (!wholeCatalog(catalog, entries)) {
            blockSize = catalog.emptyBlockSize();
            for (std::size_t e = entries.first; e < entries.end; ++e)
                blockSize += LanguageCatalog::entryBlockSize(*catalog.entryAt(position(e)));
        }
        layout.languageBlockSizes.push_back(blockSize);
        languageBlocks += blockSize;
    }
    format::HeaderSizes sizes;
    sizes.languageCount = catalogs.size();
    sizes.codepageCount = codepages.size() - kBuiltinCodepages;
    sizes.languageNamesSize = layout.languageNamesSize;
    sizes.codepageNamesSize = layout.codepageNamesSize;
    sizes.messageBlockSize = layout.messageBlockSize;
    sizes.languageBlocksSize = languageBlocks;
    layout.total = static_cast<std::size_t>(format::archiveLength(sizes));
    return layout;
}

// Checks one value against its field; reports the first that does not fit.
class LimitCheck {
public:
    explicit LimitCheck(std::ostream& diag) : diag_(diag) {}

    // A count.
    bool fits(std::string_view what, std::size_t value) { return fitsField(what, value, ""); }

    // A size in bytes.
    bool fitsBytes(std::string_view what, std::size_t value) {
        return fitsField(what, value, " bytes");
    }

    // A string whose length field would not fit.
    bool fitsString(std::optional<std::string_view> text) {
        return !text || fitsBytes("a string", text->size() + 1);
    }

    bool ok() const { return !failed_; }

private:
    bool fitsField(std::string_view what, std::size_t value, std::string_view unit) {
        if (failed_)
            return false;
        if (value <= kArchiveFieldLimit)
            return true;
        diag_ << "ERROR: The archive cannot hold " << what << " (" << value << unit << ", at most "
              << kArchiveFieldLimit << ")!\n";
        failed_ = true;
        return false;
    }

    std::ostream& diag_;
    bool failed_ = false;
};

bool checkLimits(const Layout& layout, const CatalogList& catalogs, const MsgIdSet& ids,
                 const ArchiveRange& range, const CodepageList& codepages, std::ostream& diag) {
    LimitCheck check(diag);
    check.fits("the number of languages", catalogs.size());
    check.fits("the number of codepage maps", codepages.size() - kBuiltinCodepages);
    check.fitsBytes("the language names", layout.languageNamesSize);
    check.fitsBytes("the codepage names", layout.codepageNamesSize);
    check.fits("the number of message IDs", range.endId - range.firstId);
    check.fitsBytes("the message IDs", layout.messageBlockSize);
    for (std::size_t i = 0; i < catalogs.size(); ++i) {
        const std::string quoted = "\"" + catalogs[i]->code() + "\"";
        check.fits("the entries of language " + quoted,
                   range.entries[i].end - range.entries[i].first);
        check.fitsBytes("the block of language " + quoted, layout.languageBlockSizes[i]);
    }
    // Every string lies in a block checked above, so none can be too long here;
    // the check guards the length fields all the same.
    for (std::size_t c = 0; c < catalogs.size(); ++c) {
        const LanguageCatalog& catalog = *catalogs[c];
        check.fitsString(catalog.code());
        check.fitsString(catalog.displayName());
        check.fitsString(catalog.charsetName());
        for (std::size_t e = range.entries[c].first; e < range.entries[c].end; ++e) {
            const CatalogEntry& entry = *catalog.entryAt(position(e));
            check.fitsString(entry.msgstr);
            check.fitsString(entry.msgctxt);
        }
    }
    for (std::size_t i = kBuiltinCodepages; i < codepages.size(); ++i)
        check.fitsString(codepages[i]->name());
    for (std::size_t i = range.firstId; i < range.endId; ++i)
        check.fitsString(*ids.itemAt(position(i)));
    return check.ok();
}

// The message indices of one catalog's entries, asked for in entry order,
// counted from the range's first ID. Entries ascend by msgid as the set
// does, so one forward walk over the range finds each index with a
// comparison or two instead of a search.
class MessageIndexWalk {
public:
    MessageIndexWalk(const MsgIdSet& ids, const ArchiveRange& range)
        : ids_(ids), first_(position(range.firstId)), next_(first_), end_(position(range.endId)) {}

    std::int32_t indexOf(std::string_view msgid) {
        for (; next_ < end_; ++next_) {
            int order = ids_.itemAt(next_)->compare(msgid);
            if (order == 0)
                return next_ - first_;
            if (order > 0)
                break;
        }
        assert(false && "every entry's msgid is in the range, and entries ascend as the set does");
        return -1;
    }

private:
    const MsgIdSet& ids_;
    std::int32_t first_;
    std::int32_t next_;
    std::int32_t end_;
};

// A value for a u16 field. REQUIRES: checkLimits accepted it.
std::uint32_t field(std::size_t value) {
    assert(value <= format::kFieldLimit && "checkLimits lets no larger value through");
    return static_cast<std::uint32_t>(value);
}

// Lays bytes out through a chunk of memory that is handed to a sink whenever
// it is full: plain stores through a cursor and one room test per field, and
// the same few pages for an archive of any size.
class Filler {
public:
    explicit Filler(const WritePiece& sink) : sink_(sink), at_(chunk_) {}
    Filler(const Filler&) = delete;
    Filler& operator=(const Filler&) = delete;

    void u8(std::uint32_t value) {
        room(1);
        storeU8(at_++, value);
    }
    void u16(std::uint32_t value) {
        room(format::kU16Size);
        store16(value);
    }
    void u32(std::uint32_t value) {
        u16(value >> 16);
        u16(value);
    }
    void bytes(std::string_view text) {
        while (text.size() > free()) {
            std::size_t part = free();
            std::memcpy(at_, text.data(), part);
            at_ += part;
            text.remove_prefix(part);
            drain();
        }
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }
    // The string record of text; nothing passed means absent.
    void string(std::optional<std::string_view> text) {
        if (!text) {
            u16(0);
            return;
        }
        if (free() < format::stringRecordSize(text)) {
            u16(static_cast<std::uint32_t>(text->size() + 1));
            bytes(*text);
            u8(0);
            return;
        }
        // The whole record fits: no further room tests.
        store16(static_cast<std::uint32_t>(text->size() + 1));
        std::memcpy(at_, text->data(), text->size());
        at_ += text->size();
        *at_++ = '\0';
    }
    // Hands the rest to the sink; false when the sink failed on any piece.
    bool finish() {
        drain();
        return ok_;
    }
    std::size_t written() const { return written_; }

private:
    static constexpr std::size_t kChunkSize = 64 * 1024;

    std::size_t free() const { return static_cast<std::size_t>(chunk_ + kChunkSize - at_); }
    void room(std::size_t count) {
        if (free() < count)
            drain();
    }
    void store16(std::uint32_t value) {
        storeU16BE(at_, value);
        at_ += format::kU16Size;
    }
    void drain() {
        std::size_t size = static_cast<std::size_t>(at_ - chunk_);
        written_ += size;
        // After a failed piece the rest is laid out all the same, unwritten.
        if (ok_ && size > 0)
            ok_ = sink_(std::string_view(chunk_, size));
        at_ = chunk_;
    }

    // The chunk comes last: a small archive touches only its first page.
    const WritePiece& sink_;
    char* at_;
    std::size_t written_ = 0;
    bool ok_ = true;
    char chunk_[kChunkSize];
};

} // namespace

ArchiveRange wholeRange(const CatalogList& catalogs, const MsgIdSet& ids) {
    ArchiveRange range;
    range.endId = static_cast<std::size_t>(ids.count());
    for (const auto& catalog : catalogs)
        range.entries.push_back({0, static_cast<std::size_t>(catalog->entryCount()), {}});
    return range;
}

bool layOutArchiveRange(const ArchiveLayout& layout, const CatalogList& catalogs,
                        const MsgIdSet& ids, const ArchiveRange& range,
                        const CodepageList& codepages, const WritePiece& sink) {
    // The chunk is too big for the stack of every thread a caller may use.
    auto filler = std::make_unique<Filler>(sink);
    Filler& put = *filler;
    put.bytes(format::kMagic);
    put.u8(format::kVersion);
    put.u16(field(catalogs.size()));
    put.u16(field(codepages.size() - kBuiltinCodepages));
    put.u16(field(layout.languageNamesSize));
    put.u16(field(layout.codepageNamesSize));
    put.u16(field(layout.messageBlockSize));
    for (std::size_t size : layout.languageBlockSizes)
        put.u16(field(size));

    for (const auto& catalog : catalogs) {
        put.string(catalog->code());
        put.string(catalog->displayName());
    }
    for (std::size_t i = kBuiltinCodepages; i < codepages.size(); ++i)
        put.string(codepages[i]->name());

    put.u16(field(range.endId - range.firstId));
    for (std::size_t i = range.firstId; i < range.endId; ++i)
        put.string(*ids.itemAt(position(i)));

    for (std::size_t c = 0; c < catalogs.size(); ++c) {
        const LanguageCatalog& catalog = *catalogs[c];
        const EntryRange& entries = range.entries[c];
        put.u16(field(entries.end - entries.first));
        put.string(catalog.charsetName());
        MessageIndexWalk walk(ids, range);
        const std::span<const std::uint32_t> known = entries.idPositions;
        for (std::size_t e = entries.first; e < entries.end; ++e) {
            const CatalogEntry& entry = *catalog.entryAt(position(e));
            put.u16(field(known.empty() ? static_cast<std::size_t>(walk.indexOf(*entry.msgid))
                                        : known[e] - range.firstId));
            put.string(entry.msgstr);
            put.string(entry.msgctxt);
        }
    }

    for (std::size_t i = kBuiltinCodepages; i < codepages.size(); ++i)
        for (std::size_t c = 0; c < format::kCodepageWords; ++c)
            put.u32(codepages[i]->lookup(static_cast<std::uint8_t>(c)));
    bool ok = put.finish();
    // The layout measured above is what was laid out, byte for byte.
    assert(put.written() == layout.total && "layout differs from the measured sizes");
    return ok;
}

bool layOutArchive(const ArchiveLayout& layout, const CatalogList& catalogs, const MsgIdSet& ids,
                   const CodepageList& codepages, const WritePiece& sink) {
    return layOutArchiveRange(layout, catalogs, ids, wholeRange(catalogs, ids), codepages, sink);
}

ArchiveLayout measureArchive(const CatalogList& catalogs, const MsgIdSet& ids,
                             const CodepageList& codepages) {
    return measure(catalogs, ids, wholeRange(catalogs, ids), codepages);
}

std::optional<ArchiveLayout> checkArchiveRange(const CatalogList& catalogs, const MsgIdSet& ids,
                                               const ArchiveRange& range,
                                               const CodepageList& codepages, std::ostream& diag) {
    Layout layout = measure(catalogs, ids, range, codepages);
    if (!checkLimits(layout, catalogs, ids, range, codepages, diag))
        return std::nullopt;
    return layout;
}

std::optional<ArchiveLayout> checkArchive(const CatalogList& catalogs, const MsgIdSet& ids,
                                          const CodepageList& codepages, std::ostream& diag) {
    return checkArchiveRange(catalogs, ids, wholeRange(catalogs, ids), codepages, diag);
}

bool writeArchive(const CatalogList& catalogs, const MsgIdSet& ids, const CodepageList& codepages,
                  std::ostream& diag) {
    std::optional<Layout> layout = checkArchive(catalogs, ids, codepages, diag);
    if (!layout)
        return false;
    // Written in chunks as it is laid out: no buffer of the archive's size,
    // whose every page would be a fresh one.
    if (!replaceFile(kArchiveFileName, [&](const WritePiece& write) {
            return layOutArchive(*layout, catalogs, ids, codepages, write);
        })) {
        diag << "ERROR: Could not write file \"" << kArchiveFileName << "\"!\n";
        return false;
    }
    return true;
}

} // namespace mkt
