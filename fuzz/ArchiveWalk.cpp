// The archive structure walk of the whole-run fuzz target.
#include "fuzz/ArchiveWalk.h"

#include "loader/ArchiveFormat.h"

#include <cstddef>

namespace mkt::fuzz {

namespace {

// Reads big-endian fields from a byte range; the first read past its end
// sets failed, after which every read gives zero or nothing.
class Cursor {
public:
    // Holds a view, not a copy, so the bytes must outlive the cursor.
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}

    bool failed() const { return failed_; }
    bool atEnd() const { return at_ == bytes_.size(); }
    std::size_t offset() const { return at_; }

    std::string_view take(std::size_t count) {
        // at_ never passes the size, so the subtraction cannot wrap, whereas at_ + count could. A
        // refused read leaves at_ where it was.
        if (failed_ || bytes_.size() - at_ < count) {
            failed_ = true;
            return {};
        }
        std::string_view part = bytes_.substr(at_, count);
        at_ += count;
        return part;
    }

    std::uint32_t u8() {
        std::string_view b = take(1);
        // The cast keeps bytes from 0x80 up from turning negative where char is signed.
        return b.empty() ? 0 : static_cast<unsigned char>(b[0]);
    }
    std::uint16_t u16() {
        // The high byte is read in its own statement because the operands of | have no fixed
        // evaluation order. Bytes 01 02 give 0x0102, which is 258.
        std::uint32_t high = u8();
        return static_cast<std::uint16_t>((high << 8) | u8());
    }
    std::uint32_t u32() {
        std::uint32_t high = u16();
        return (high << 16) | u16();
    }

    // A string record; a present string must end in its zero byte and hold
    // no other.
    std::optional<std::string> string() {
        // The length counts the zero byte: 0 means no string, 1 an empty string, and "de" has
        // length 3.
        std::uint16_t length = u16();
        if (length == 0)
            return std::nullopt;
        std::string_view text = take(length);
        // Must come before the test below, as back() on an empty view is undefined.
        if (failed_)
            return std::nullopt;
        if (text.back() != '\0' || text.find('\0') != text.size() - 1) {
            failed_ = true;
            return std::nullopt;
        }
        return std::string(text.substr(0, text.size() - 1));
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

} // namespace

// Reads the header, checks the total length, then walks the blocks in file order. Each sized block
// gets its own Cursor over exactly the bytes the header grants it, so a bad record cannot read on
// into the next block.
std::optional<ArchiveContents> walkArchive(std::string_view bytes, std::string& error) {
    Cursor file(bytes);
    // The offset is that of the file cursor, which has already passed a block once it is taken.
    // For a bad record inside a block it therefore gives the block's end.
    auto refuse = [&](const std::string& why) {
        error = why + " (at offset " + std::to_string(file.offset()) + ")";
        return std::nullopt;
    };
    if (file.take(format::kMagic.size()) != format::kMagic)
        return refuse("magic");
    if (file.u8() != format::kVersion)
        return refuse("version");
    std::uint16_t languageCount = file.u16();
    std::uint16_t codepageCount = file.u16();
    std::uint16_t languageNamesSize = file.u16();
    std::uint16_t codepageNamesSize = file.u16();
    std::uint16_t messageBlockSize = file.u16();
    std::vector<std::uint16_t> languageBlockSizes;
    // A short header yields zeros here, so one failed() test after the loop covers all the header
    // fields.
    for (std::uint32_t i = 0; i < languageCount; ++i)
        languageBlockSizes.push_back(file.u16());
    if (file.failed())
        return refuse("header cut short");

    format::HeaderSizes sizes{languageCount,     codepageCount,    languageNamesSize,
                              codepageNamesSize, messageBlockSize, 0};
    for (std::uint16_t size : languageBlockSizes)
        sizes.languageBlocksSize += size;
    const std::uint64_t expected = format::archiveLength(sizes);
    // Extra bytes are refused as well as missing ones, before contents is sized from the header's
    // counts.
    if (bytes.size() != expected)
        return refuse("file length " + std::to_string(bytes.size()) + " against " +
                      std::to_string(expected) + " from the header");

    ArchiveContents contents;
    contents.languages.resize(languageCount);
    contents.codepages.resize(codepageCount);

    Cursor names(file.take(languageNamesSize));
    for (ArchiveLanguage& language : contents.languages) {
        language.code = names.string();
        language.displayName = names.string();
    }
    // Both tests are needed: failed() catches records that overrun the block, atEnd() catches
    // bytes left over after the last one.
    if (names.failed() || !names.atEnd())
        return refuse("language-names block does not match its size");

    Cursor codepageNames(file.take(codepageNamesSize));
    for (ArchiveCodepage& codepage : contents.codepages)
        codepage.name = codepageNames.string();
    if (codepageNames.failed() || !codepageNames.atEnd())
        return refuse("codepage-names block does not match its size");

    Cursor messages(file.take(messageBlockSize));
    std::uint16_t idCount = messages.u16();
    // Stops at the first failed read instead of adding up to 65535 empty IDs.
    for (std::uint32_t i = 0; i < idCount && !messages.failed(); ++i)
        contents.ids.push_back(messages.string());
    if (messages.failed() || !messages.atEnd())
        return refuse("message block does not match its size");

    for (std::size_t i = 0; i < contents.languages.size(); ++i) {
        ArchiveLanguage& language = contents.languages[i];
        Cursor block(file.take(languageBlockSizes[i]));
        std::uint16_t entryCount = block.u16();
        language.charset = block.string();
        for (std::uint32_t e = 0; e < entryCount && !block.failed(); ++e) {
            ArchiveEntry entry;
            entry.index = block.u16();
            entry.msgstr = block.string();
            entry.msgctxt = block.string();
            // With 3 message IDs, indexes 0 to 2 pass. Entries that repeat an index are kept as
            // they come.
            if (entry.index >= idCount)
                return refuse("message index out of range in language " + std::to_string(i));
            language.entries.push_back(std::move(entry));
        }
        if (block.failed() || !block.atEnd())
            return refuse("block of language " + std::to_string(i) + " does not match its size");
    }

    // The maps carry no size field of their own, so their words are read straight from the file
    // cursor, which must then stand exactly at the end.
    for (ArchiveCodepage& codepage : contents.codepages)
        for (std::uint32_t& word : codepage.words)
            word = file.u32();
    if (file.failed() || !file.atEnd())
        return refuse("codepage blocks do not end the file");
    return contents;
}

} // namespace mkt::fuzz
