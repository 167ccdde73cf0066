// Sizing, limit checks and byte layout of the translation archive.
#include "archive/ArchiveWriter.h"

#include "archive/AtomicFile.h"

#include <ostream>
#include <vector>

namespace mkt {

void putU8(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFFu));
}

void putU16BE(std::string& out, std::uint32_t value) {
    putU8(out, value >> 8);
    putU8(out, value);
}

void putU32BE(std::string& out, std::uint32_t value) {
    putU16BE(out, value >> 16);
    putU16BE(out, value);
}

void putString(std::string& out, std::optional<std::string_view> text) {
    if (!text) {
        putU16BE(out, 0);
        return;
    }
    putU16BE(out, static_cast<std::uint32_t>(text->size() + 1));
    out.append(*text);
    out.push_back('\0');
}

std::size_t stringRecordSize(std::optional<std::string_view> text) {
    return text ? text->size() + 3 : 2;
}

namespace {

// Every size of the header, computed before anything is laid out.
struct Layout {
    std::size_t languageNamesSize = 0;
    std::size_t codepageNamesSize = 0;
    std::size_t messageBlockSize = 2;
    std::vector<std::size_t> languageBlockSizes;
    std::size_t total = 0;
};

Layout measure(const CatalogList& catalogs, const MsgIdSet& ids, const CodepageList& codepages) {
    Layout layout;
    for (const auto& catalog : catalogs)
        layout.languageNamesSize +=
            stringRecordSize(catalog->code()) + stringRecordSize(catalog->displayName());
    for (std::size_t i = kBuiltinCodepages; i < codepages.size(); ++i)
        layout.codepageNamesSize += stringRecordSize(codepages[i]->name());
    for (std::int32_t i = 0; i < ids.count(); ++i)
        layout.messageBlockSize += stringRecordSize(*ids.itemAt(i));
    std::size_t languageBlocks = 0;
    for (const auto& catalog : catalogs) {
        std::size_t size = stringRecordSize(catalog->charsetName()) + 2;
        for (std::int32_t i = 0; i < catalog->entryCount(); ++i) {
            const CatalogEntry& entry = *catalog->entryAt(i);
            size += 2 + stringRecordSize(entry.msgstr) + stringRecordSize(entry.msgctxt);
        }
        layout.languageBlockSizes.push_back(size);
        languageBlocks += size;
    }
    std::size_t written = codepages.size() - kBuiltinCodepages;
    layout.total = 23 + 2 * catalogs.size() + layout.languageNamesSize + layout.codepageNamesSize +
                   layout.messageBlockSize + languageBlocks + 1024 * written;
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
                 const CodepageList& codepages, std::ostream& diag) {
    LimitCheck check(diag);
    check.fits("the number of languages", catalogs.size());
    check.fits("the number of codepage maps", codepages.size() - kBuiltinCodepages);
    check.fitsBytes("the language names", layout.languageNamesSize);
    check.fitsBytes("the codepage names", layout.codepageNamesSize);
    check.fits("the number of message IDs", static_cast<std::size_t>(ids.count()));
    check.fitsBytes("the message IDs", layout.messageBlockSize);
    for (std::size_t i = 0; i < catalogs.size(); ++i) {
        const std::string quoted = "\"" + catalogs[i]->code() + "\"";
        check.fits("the entries of language " + quoted,
                   static_cast<std::size_t>(catalogs[i]->entryCount()));
        check.fitsBytes("the block of language " + quoted, layout.languageBlockSizes[i]);
    }
    // Every string lies in a block checked above, so none can be too long here;
    // the check guards the length fields all the same.
    for (const auto& catalog : catalogs) {
        check.fitsString(catalog->code());
        check.fitsString(catalog->displayName());
        check.fitsString(catalog->charsetName());
        for (std::int32_t i = 0; i < catalog->entryCount(); ++i) {
            check.fitsString(catalog->entryAt(i)->msgstr);
            check.fitsString(catalog->entryAt(i)->msgctxt);
        }
    }
    for (std::size_t i = kBuiltinCodepages; i < codepages.size(); ++i)
        check.fitsString(codepages[i]->name());
    for (std::int32_t i = 0; i < ids.count(); ++i)
        check.fitsString(*ids.itemAt(i));
    return check.ok();
}

// The message indices of one catalog's entries, asked for in entry order.
// Entries ascend by msgid as the set does, so one forward walk over the set
// finds each index with a comparison or two instead of a search.
class MessageIndexWalk {
public:
    explicit MessageIndexWalk(const MsgIdSet& ids) : ids_(ids) {}

    std::int32_t indexOf(std::string_view msgid) {
        for (; next_ < ids_.count(); ++next_) {
            int order = ids_.itemAt(next_)->compare(msgid);
            if (order == 0)
                return next_;
            if (order > 0)
                break;
        }
        return ids_.indexOf(msgid); // out of order: cannot come from a catalog
    }

private:
    const MsgIdSet& ids_;
    std::int32_t next_ = 0;
};

std::uint32_t field(std::size_t value) {
    return static_cast<std::uint32_t>(value);
}

} // namespace

std::optional<std::string> buildArchive(const CatalogList& catalogs, const MsgIdSet& ids,
                                        const CodepageList& codepages, std::ostream& diag) {
    Layout layout = measure(catalogs, ids, codepages);
    if (!checkLimits(layout, catalogs, ids, codepages, diag))
        return std::nullopt;

    std::string out;
    out.reserve(layout.total);
    out.append("TRANSLATIONS");
    putU8(out, 3);
    putU16BE(out, field(catalogs.size()));
    putU16BE(out, field(codepages.size() - kBuiltinCodepages));
    putU16BE(out, field(layout.languageNamesSize));
    putU16BE(out, field(layout.codepageNamesSize));
    putU16BE(out, field(layout.messageBlockSize));
    for (std::size_t size : layout.languageBlockSizes)
        putU16BE(out, field(size));

    for (const auto& catalog : catalogs) {
        putString(out, catalog->code());
        putString(out, catalog->displayName());
    }
    for (std::size_t i = kBuiltinCodepages; i < codepages.size(); ++i)
        putString(out, codepages[i]->name());

    putU16BE(out, field(static_cast<std::size_t>(ids.count())));
    for (std::int32_t i = 0; i < ids.count(); ++i)
        putString(out, *ids.itemAt(i));

    for (const auto& catalog : catalogs) {
        putU16BE(out, field(static_cast<std::size_t>(catalog->entryCount())));
        putString(out, catalog->charsetName());
        MessageIndexWalk walk(ids);
        for (std::int32_t i = 0; i < catalog->entryCount(); ++i) {
            const CatalogEntry& entry = *catalog->entryAt(i);
            putU16BE(out, field(static_cast<std::size_t>(walk.indexOf(*entry.msgid))));
            putString(out, entry.msgstr);
            putString(out, entry.msgctxt);
        }
    }

    for (std::size_t i = kBuiltinCodepages; i < codepages.size(); ++i)
        for (std::uint32_t c = 0; c < 256; ++c)
            putU32BE(out, codepages[i]->lookup(static_cast<std::uint8_t>(c)));
    return out;
}

bool writeArchive(const CatalogList& catalogs, const MsgIdSet& ids, const CodepageList& codepages,
                  std::ostream& diag) {
    std::optional<std::string> bytes = buildArchive(catalogs, ids, codepages, diag);
    if (!bytes)
        return false;
    if (!replaceFile(kArchiveFileName, *bytes)) {
        diag << "ERROR: Could not write file \"" << kArchiveFileName << "\"!\n";
        return false;
    }
    return true;
}

} // namespace mkt
