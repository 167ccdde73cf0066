// Validation of the archive's bytes and the lookups over them.
#include "TranslationArchive.h"

#include "ArchiveFormat.h"
#include "HexDigits.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>

namespace mkt::loader {

namespace {

using format::kCodepageBlockSize;
using format::kHeaderSize;
using format::readU16BE;

// Widens the 16-bit field to size_t, so that later sums of offsets and sizes are not held to 16
// bits. The callers have already made sure that both bytes lie within the data.
std::size_t u16At(std::string_view bytes, std::size_t offset) {
    return readU16BE(bytes, offset);
}

// An absent context and a present but empty one count as the same thing, so sorting, the duplicate
// check and lookups treat both as "no context".
bool hasContext(Text context) {
    return context && !context->empty();
}

// Entry order: by message index, then the entry without context, then by
// context. Negative, zero or positive as a sorts before, with or after b.
int compareEntryKeys(std::size_t indexA, Text contextA, std::size_t indexB, Text contextB) {
    if (indexA != indexB)
        return indexA < indexB ? -1 : 1;
    bool a = hasContext(contextA);
    bool b = hasContext(contextB);
    // Without a context on at least one side the flags decide: 0 - 1 = -1 puts the plain entry
    // before one with a context, and 0 - 0 = 0 makes two plain entries equal. So message 3 plain
    // sorts before message 3 "menu", which sorts before message 4 plain.
    if (!a || !b)
        return int{a} - int{b};
    // string_view compares bytes as unsigned values.
    return contextA->compare(*contextB);
}

std::string hexByte(unsigned char c) {
    std::string out = "0x";
    appendHexDigits(out, c, HexCase::Upper);
    return out;
}

// Where char is signed, bytes from 0x80 up are negative here; they fail the range test and come
// back unchanged, just as they do where char is unsigned.
char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The texts of the faults that both the parser and the length check of
// open() find, so that a file is refused in the same words either way.
std::string sizeNote(std::size_t sizeField) {
    return " (its size field at byte " + std::to_string(sizeField) + ")";
}

// The start and size given here come from the header's sums, so the text can be built before the
// block's own bytes have been read. That is what lets checkLength() use it.
std::string endsInsideBlock(const std::string& name, std::size_t size, std::size_t start,
                            std::size_t sizeField) {
    return "the file ends inside " + name + ", which holds " + std::to_string(size) +
           " bytes from byte " + std::to_string(start) + sizeNote(sizeField);
}

std::string endsInsideCodepageBlocks(std::size_t count, std::size_t start) {
    return "the file ends inside the " + std::to_string(count) + " codepage blocks of " +
           std::to_string(kCodepageBlockSize) + " bytes from byte " + std::to_string(start);
}

std::string goesOn(std::uint64_t extra) {
    return "the file goes on after its last block: " + std::to_string(extra) +
           (extra == 1 ? " byte" : " bytes") + " too many";
}

std::string quotedMagic() {
    return "\"" + std::string(format::kMagic) + "\"";
}

std::string languageBlockName(std::size_t index) {
    return "the block of language " + std::to_string(index);
}

} // namespace

std::string LoadError::message() const {
    if (!offset)
        return what;
    return "at byte " + std::to_string(*offset) + ": " + what;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowered(a[i]) != lowered(b[i]))
            return false;
    return true;
}

// Word n takes the four bytes from 4 * n, high byte first: byte 0x41 (65) reads bytes 260 to 263
// of the map. Without a map the byte is its own word.
std::uint32_t CodepageTable::word(std::uint8_t byte) const {
    if (!words_)
        return byte;
    const unsigned char* p = words_ + 4 * std::size_t{byte};
    // Each byte is widened to 32 bits unsigned before its shift. As a plain int, a first byte of
    // 0x80 or more shifted by 24 would reach the sign bit.
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

// Walks the bytes once from start to end, checking each field before it is
// used and recording the offsets of the string records. Stops at the first
// fault, which it describes in the error.
class ArchiveParser {
public:
    ArchiveParser(TranslationArchive& archive, LoadError& error)
        : archive_(archive), bytes_(archive.bytes_), error_(error) {}

    // The order follows the layout and also the data the steps need: the header gives the counts,
    // the name blocks create the records that later steps complete, and the message IDs must be
    // known before a language block can have its indexes checked. After a failure the archive
    // stays partly filled, and fromBytes() discards it.
    bool run() {
        if (!readHeader())
            return false;
        if (!readLanguageNames() || !readCodepageNames() || !readMessages())
            return false;
        for (std::size_t i = 0; i < archive_.languages_.size(); ++i)
            if (!readLanguageBlock(i))
                return false;
        return readCodepageBlocks();
    }

    // Magic, version, the fixed header and the directory; the first fault
    // found is described in the error.
    bool readHeader() {
        const std::string_view magic = format::kMagic;
        for (std::size_t i = 0; i < magic.size(); ++i) {
            // The length is tested before the byte is read. A file that stops partway through a
            // correct magic is thus reported as cut short, while a wrong byte before that point is
            // reported as bad magic. An empty file fails at offset 0.
            if (i == bytes_.size())
                return fail(i, "the file ends inside the magic " + quotedMagic());
            if (bytes_[format::kMagicOffset + i] != magic[i])
                return fail(i, "bad magic: the file does not begin with " + quotedMagic());
        }
        if (bytes_.size() <= format::kVersionOffset)
            return fail(bytes_.size(), "the file ends before the version byte");
        // The version is judged before the rest of the header is required, so a short file of
        // another version is refused for its version and not for its length.
        unsigned version = static_cast<unsigned char>(bytes_[format::kVersionOffset]);
        if (version != format::kVersion)
            return fail(format::kVersionOffset, "unsupported version " + std::to_string(version) +
                                                    ", expected " +
                                                    std::to_string(format::kVersion));
        if (bytes_.size() < kHeaderSize)
            return fail(bytes_.size(),
                        "the file ends inside the " + std::to_string(kHeaderSize) + "-byte header");
        languageCount_ = u16At(bytes_, format::kLanguageCountOffset);
        codepageCount_ = u16At(bytes_, format::kCodepageCountOffset);
        // The directory's length depends on the language count, so its end can be worked out only
        // after the fixed header is known to be complete. Once this check passes, openBlock() can
        // read any language's size field without a test of its own.
        std::size_t directoryEnd = format::directoryEnd(languageCount_);
        if (bytes_.size() < directoryEnd)
            return fail(bytes_.size(), "the file ends inside the directory of " +
                                           std::to_string(languageCount_) +
                                           " language block sizes, which ends at byte " +
                                           std::to_string(directoryEnd));
        // The blocks start right after the directory. From here on pos_ is the one cursor that the
        // read methods share and move forward.
        pos_ = directoryEnd;
        return true;
    }

private:
    // The bytes of one block with a size field; nothing may be read past end.
    struct Block {
        std::string name;
        std::size_t sizeField; // offset of its size field in the header
        // Offset just past the block's last byte. While a block is open pos_ never exceeds it,
        // which keeps the unsigned subtractions end - pos_ from wrapping.
        std::size_t end;
    };

    // Returns false so that a check can report and leave in one statement; the callers pass that
    // false straight up to run().
    bool fail(std::size_t offset, std::string what) {
        error_.what = std::move(what);
        error_.offset = offset;
        return false;
    }

    // Takes the block's start from pos_, which it leaves in place, and its end from the size field
    // in the header. The end is checked against the file here, so the reads inside the block need
    // to test against block.end alone.
    bool openBlock(std::string name, std::size_t sizeField, Block& block) {
        std::size_t size = u16At(bytes_, sizeField);
        block = Block{std::move(name), sizeField, pos_ + size};
        if (block.end > bytes_.size())
            return fail(bytes_.size(), endsInsideBlock(block.name, size, pos_, sizeField));
        return true;
    }

    // A block must be used up exactly. Bytes left over inside it are refused, because the next
    // block is taken to start at pos_ and would otherwise be read from the wrong place.
    bool closeBlock(const Block& block) {
        if (pos_ == block.end)
            return true;
        return fail(pos_, block.name + " ends here, but its size field at byte " +
                              std::to_string(block.sizeField) + " says it ends at byte " +
                              std::to_string(block.end));
    }

    bool readU16(const Block& block, std::string_view what, std::size_t& value) {
        // Compares the room left and not pos_ + 2, so a single remaining byte is refused before
        // u16At() would read past the block.
        if (block.end - pos_ < 2)
            return fail(pos_, "the " + std::string(what) + " runs past the end of " + block.name +
                                  " at byte " + std::to_string(block.end) +
                                  sizeNote(block.sizeField));
        value = u16At(bytes_, pos_);
        pos_ += 2;
        return true;
    }

    // Checks the string record at pos_ and moves past it; record is its offset.
    bool readString(const Block& block, std::string_view what, std::size_t& record) {
        record = pos_;
        std::size_t length = 0;
        if (!readU16(block, "length field of the " + std::string(what), length))
            return false;
        // Length 0 marks an absent string, which has no bytes and no terminator, so the cursor has
        // moved by the length field alone. An empty but present string has length 1: just its zero
        // byte.
        if (length == 0)
            return true;
        if (block.end - pos_ < length)
            return fail(record, "the " + std::string(what) + " of length " +
                                    std::to_string(length) + " runs past the end of " + block.name +
                                    " at byte " + std::to_string(block.end) +
                                    sizeNote(block.sizeField));
        // The length counts the terminating zero. "en" is stored with length 3, so the search
        // covers the two letters and the third byte is checked separately below. A zero found
        // earlier would make the text end sooner for code that reads it as a C string.
        std::string_view text = bytes_.substr(pos_, length - 1);
        std::size_t zero = text.find('\0');
        if (zero != std::string_view::npos)
            return fail(pos_ + zero, "the " + std::string(what) + " at byte " +
                                         std::to_string(record) +
                                         " holds a zero byte before its end");
        unsigned char last = static_cast<unsigned char>(bytes_[pos_ + length - 1]);
        if (last != 0)
            return fail(pos_ + length - 1,
                        "the " + std::string(what) + " at byte " + std::to_string(record) +
                            " does not end in a zero byte (found " + hexByte(last) + ")");
        // Together with the length field, a present string moves the cursor by 2 + length bytes: 5
        // for "en".
        pos_ += length;
        return true;
    }

    bool readLanguageNames() {
        Block block;
        if (!openBlock("the language-names block", format::kLanguageNamesSizeOffset, block))
            return false;
        archive_.languages_.reserve(languageCount_);
        for (std::size_t i = 0; i < languageCount_; ++i) {
            TranslationArchive::LanguageRecord language{};
            std::string name = "language " + std::to_string(i);
            if (!readString(block, "code of " + name, language.code) ||
                !readString(block, "display name of " + name, language.displayName))
                return false;
            // The charset and the entry range stay at their initial values until
            // readLanguageBlock() fills them in.
            archive_.languages_.push_back(language);
        }
        return closeBlock(block);
    }

    bool readCodepageNames() {
        Block block;
        if (!openBlock("the codepage-names block", format::kCodepageNamesSizeOffset, block))
            return false;
        archive_.codepages_.reserve(codepageCount_);
        for (std::size_t i = 0; i < codepageCount_; ++i) {
            // Just the name's offset is known at this point; readCodepageBlocks() sets words once
            // the cursor reaches the maps. An absent name is accepted here, and findCodepage()
            // passes over such a map.
            TranslationArchive::CodepageRecord map{};
            if (!readString(block, "name of codepage map " + std::to_string(i), map.name))
                return false;
            archive_.codepages_.push_back(map);
        }
        return closeBlock(block);
    }

    // The strict order checked here is what findMessage() relies on for its binary search, and it
    // rules out duplicates too. The count alone does not decide how much is reserved: a count of
    // 60000 with 10 bytes left in the block reserves 5 places.
    bool readMessages() {
        Block block;
        if (!openBlock("the message block", format::kMessageBlockSizeOffset, block))
            return false;
        std::size_t count = 0;
        if (!readU16(block, "message count", count))
            return false;
        // Each record takes at least 2 bytes, so a count the block cannot
        // hold fails below before it could make the vector grow past it.
        archive_.messageIds_.reserve(std::min(count, (block.end - pos_) / 2));
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t record = 0;
            if (!readString(block, "message ID " + std::to_string(i), record))
                return false;
            // The record has just passed readString(), so textAt() may read it although the
            // archive is not finished. An absent ID is refused first, which is why the comparison
            // below and messageId() can dereference the result without a test.
            Text id = archive_.textAt(record);
            if (!id)
                return fail(record, "message ID " + std::to_string(i) + " is absent (length 0)");
            if (i > 0 && *archive_.textAt(archive_.messageIds_.back()) >= *id)
                return fail(record, "message ID " + std::to_string(i) +
                                        " does not sort after message ID " + std::to_string(i - 1) +
                                        ": message IDs must ascend strictly, byte by byte");
            archive_.messageIds_.push_back(record);
        }
        return closeBlock(block);
    }

    bool readLanguageBlock(std::size_t index) {
        std::string name = "language " + std::to_string(index);
        Block block;
        if (!openBlock(languageBlockName(index), format::languageBlockSizeOffset(index), block))
            return false;
        TranslationArchive::LanguageRecord& language = archive_.languages_[index];
        std::size_t count = 0;
        if (!readU16(block, "entry count of " + name, count) ||
            !readString(block, "charset of " + name, language.charset))
            return false;
        // The entries of all languages share one vector, and each language owns a run of it. With
        // 3 entries in language 0 and 2 in language 1, the runs start at 0 and 3, so entry 1 of
        // language 1 is element 4.
        language.firstEntry = archive_.entries_.size();
        language.entryCount = count;
        for (std::size_t i = 0; i < count; ++i) {
            std::string entryName = "entry " + std::to_string(i) + " of " + name;
            // Kept so that faults in the index or the order point to the start of the entry,
            // although the cursor has moved on by the time they are found.
            std::size_t start = pos_;
            std::size_t messageIndex = 0;
            TranslationArchive::EntryRecord entry{};
            if (!readU16(block, "message index of " + entryName, messageIndex))
                return false;
            // Later code uses the index without a range test, so it must name an existing message.
            // In an archive without messages this refuses any entry.
            if (messageIndex >= archive_.messageIds_.size())
                return fail(start, entryName + " has the message index " +
                                       std::to_string(messageIndex) + ", but there are only " +
                                       std::to_string(archive_.messageIds_.size()) +
                                       " message IDs");
            if (!readString(block, "translation of " + entryName, entry.translation) ||
                !readString(block, "context of " + entryName, entry.context))
                return false;
            // Nothing is lost in the cast, since the value was read from a 16-bit field.
            entry.messageIndex = static_cast<std::uint16_t>(messageIndex);
            // The test is on i and not on whether the vector is empty: for a language's first
            // entry, back() may be the last entry of the language before it, and order does not
            // carry over between languages.
            if (i > 0 && !inOrder(archive_.entries_.back(), entry, start, entryName, i))
                return false;
            archive_.entries_.push_back(entry);
        }
        return closeBlock(block);
    }

    bool inOrder(const TranslationArchive::EntryRecord& previous,
                 const TranslationArchive::EntryRecord& entry, std::size_t start,
                 const std::string& entryName, std::size_t i) {
        // Uses the same comparison as findRecord(). The two must stay in step, or the binary
        // search could miss entries that were accepted here.
        int order = compareEntryKeys(previous.messageIndex, archive_.textAt(previous.context),
                                     entry.messageIndex, archive_.textAt(entry.context));
        if (order < 0)
            return true;
        std::string before = "entry " + std::to_string(i - 1);
        if (order == 0)
            return fail(start, entryName + " has the same message and context as " + before);
        return fail(start, entryName + " is out of order: it sorts before " + before +
                               " (entries ascend by message index, the entry without "
                               "context first, then by context)");
    }

    bool readCodepageBlocks() {
        // The maps have no size fields of their own; their total is the header's count times the
        // fixed block size. Checking that total once covers the whole loop below.
        std::size_t size = kCodepageBlockSize * codepageCount_;
        if (bytes_.size() - pos_ < size)
            return fail(bytes_.size(), endsInsideCodepageBlocks(codepageCount_, pos_));
        for (auto& map : archive_.codepages_) {
            map.words = pos_;
            pos_ += kCodepageBlockSize;
        }
        // The last check of the walk: the maps must end exactly where the file does, so surplus
        // bytes are refused even when every block before them was sound.
        if (pos_ != bytes_.size())
            return fail(pos_, goesOn(bytes_.size() - pos_));
        return true;
    }

    TranslationArchive& archive_;
    std::string_view bytes_;
    LoadError& error_;
    std::size_t pos_ = 0;
    std::size_t languageCount_ = 0;
    std::size_t codepageCount_ = 0;
};

struct TranslationArchive::Key {};

bool TranslationArchive::parse(LoadError& error) {
    return ArchiveParser(*this, error).run();
}

std::unique_ptr<TranslationArchive> TranslationArchive::fromBytes(std::string bytes,
                                                                  LoadError& error) {
    // The bytes move into the archive before parsing, so the parser's view refers to the string
    // that the archive keeps. If parsing fails, the half-filled archive is destroyed on return.
    auto archive = std::make_unique<TranslationArchive>(Key{}, std::move(bytes));
    if (!archive->parse(error))
        return nullptr;
    return archive;
}

namespace {

// Compares the length of a file with the exact length that its header (magic,
// version, fixed header and directory, already checked) implies, and
// describes the first block that a shorter file cuts, or the surplus of a
// longer one. extraKnown is false when only one byte past the end was read.
bool checkLength(std::string_view header, std::uint64_t length, bool extraKnown, LoadError& error) {
    auto fail = [&](std::uint64_t offset, std::string what) {
        error = LoadError{std::move(what), static_cast<std::size_t>(offset)};
        return false;
    };
    std::size_t languageCount = u16At(header, format::kLanguageCountOffset);
    std::size_t codepageCount = u16At(header, format::kCodepageCountOffset);
    struct Sized {
        std::string name;
        std::size_t sizeField;
    };
    // Listed in the order in which the parser walks the blocks, so that the first block found to
    // be cut is the same one the parser would name.
    std::vector<Sized> blocks{{"the language-names block", format::kLanguageNamesSizeOffset},
                              {"the codepage-names block", format::kCodepageNamesSizeOffset},
                              {"the message block", format::kMessageBlockSizeOffset}};
    for (std::size_t i = 0; i < languageCount; ++i)
        blocks.push_back({languageBlockName(i), format::languageBlockSizeOffset(i)});
    std::uint64_t pos = format::directoryEnd(languageCount);
    for (const Sized& block : blocks) {
        std::size_t size = u16At(header, block.sizeField);
        // Reports the end of the file as the fault's offset. With pos 20, a first block of 30
        // bytes and a length of 45, the block would end at 50, so the fault is at byte 45.
        if (pos + size > length)
            return fail(length, endsInsideBlock(block.name, size, static_cast<std::size_t>(pos),
                                                block.sizeField));
        pos += size;
    }
    // The subtraction cannot wrap: the loop has just shown that pos is at most length.
    if (length - pos < std::uint64_t{kCodepageBlockSize} * codepageCount)
        return fail(length, endsInsideCodepageBlocks(codepageCount, static_cast<std::size_t>(pos)));
    pos += std::uint64_t{kCodepageBlockSize} * codepageCount;
    if (length == pos)
        return true;
    // When the rest was not measured, a count such as "1 byte too many" could be false, so the
    // text leaves it out.
    if (!extraKnown)
        return fail(pos, "the file goes on after its last block");
    return fail(pos, goesOn(length - pos));
}

// Appends from in until bytes holds total bytes or the file ends; false on
// a read error. Reads in pieces, so memory grows only with what arrives.
bool readUpTo(std::istream& in, std::string& bytes, std::uint64_t total) {
    constexpr std::size_t kPiece = 64 * 1024;
    // Ends at the total, or when a short read puts the stream in a failed state. A total already
    // reached reads nothing. For 150000 bytes the pieces are 65536, 65536 and 18928.
    while (bytes.size() < total && in) {
        std::size_t old = bytes.size();
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, total - old));
        bytes.resize(old + want);
        in.read(bytes.data() + old, static_cast<std::streamsize>(want));
        // Cuts off the part of the piece that was not filled, so that bytes.size() is the number
        // of bytes really read; open() compares it with the expected length.
        bytes.resize(old + static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end of the file is no error here. The callers see it from the size, and a
    // broken read is told apart by the bad flag.
    return !in.bad();
}

} // namespace

// Reads the header and the directory first, then only as many bytes as they
// imply: a regular file of another length is refused by its size alone, any
// other file is read up to one byte past that length. So no file, however
// long or endless, is read or held beyond the archive it claims to be.
std::unique_ptr<TranslationArchive> TranslationArchive::open(const std::string& path,
                                                             LoadError& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = LoadError{"cannot open \"" + path + "\"", std::nullopt};
        return nullptr;
    }
    auto readError = [&] {
        error = LoadError{"cannot read \"" + path + "\"", std::nullopt};
        return nullptr;
    };
    std::string bytes;
    if (!readUpTo(in, bytes, kHeaderSize))
        return readError();
    // The language count can be read only from a complete header. A shorter file skips this step
    // and is left to readHeader(), which says where it ends.
    if (bytes.size() == kHeaderSize &&
        !readUpTo(in, bytes, format::directoryEnd(u16At(bytes, format::kLanguageCountOffset))))
        return readError();
    {
        // The parser's own check of the header, on the bytes read so far.
        TranslationArchive header(Key{}, bytes);
        // Must pass before the size fields below are read: it guarantees that the header and the
        // whole directory are present.
        if (!ArchiveParser(header, error).readHeader())
            return nullptr;
    }
    format::HeaderSizes sizes;
    sizes.languageCount = u16At(bytes, format::kLanguageCountOffset);
    sizes.codepageCount = u16At(bytes, format::kCodepageCountOffset);
    sizes.languageNamesSize = u16At(bytes, format::kLanguageNamesSizeOffset);
    sizes.codepageNamesSize = u16At(bytes, format::kCodepageNamesSizeOffset);
    sizes.messageBlockSize = u16At(bytes, format::kMessageBlockSizeOffset);
    for (std::size_t i = 0; i < sizes.languageCount; ++i)
        sizes.languageBlocksSize += u16At(bytes, format::languageBlockSizeOffset(i));
    const std::uint64_t length = format::archiveLength(sizes);

    std::error_code ignored;
    // If the kind or size of the file cannot be found out, this shortcut is skipped and the length
    // is judged after reading. When the two lengths differ, checkLength() supplies the message.
    if (std::filesystem::is_regular_file(path, ignored)) {
        std::uintmax_t fileSize = std::filesystem::file_size(path, ignored);
        if (!ignored && fileSize != length && !checkLength(bytes, fileSize, true, error))
            return nullptr;
    }
    // Can be true only where size_t is narrower than the length's type. The string could not hold
    // such an archive, and the cast for reserve() would cut the number short.
    if (length > std::numeric_limits<std::size_t>::max())
        return readError();
    std::string header = bytes;
    bytes.reserve(static_cast<std::size_t>(length));
    if (!readUpTo(in, bytes, length))
        return readError();
    // A file that changed since its size was taken, or that is no regular
    // file, shows its length only now.
    bool longer = bytes.size() == length && in.peek() != std::char_traits<char>::eof();
    if (in.bad())
        return readError();
    // One byte past the end proves that the file is too long but not by how much; hence length + 1
    // with extraKnown false.
    if (longer && !checkLength(header, length + 1, false, error))
        return nullptr;
    if (bytes.size() < length && !checkLength(header, bytes.size(), true, error))
        return nullptr;
    // Runs the full parse, header included, over the complete bytes. The length checks above do
    // not look inside the blocks.
    return fromBytes(std::move(bytes), error);
}

// Does no range check: the offset must be that of a record that readString() accepted. The text
// starts after the 2-byte length field and leaves out the terminating zero, so length 3 gives 2
// characters.
Text TranslationArchive::textAt(std::size_t offset) const {
    std::size_t length = u16At(bytes_, offset);
    if (length == 0)
        return std::nullopt;
    return std::string_view(bytes_).substr(offset + 2, length - 1);
}

Language TranslationArchive::language(std::size_t index) const {
    const LanguageRecord& record = languages_[index];
    return Language{textAt(record.code), textAt(record.displayName), textAt(record.charset),
                    record.entryCount};
}

// An absent code equals no argument, not even an empty one. The comparison is exact, upper and
// lower case included, and the first match wins if a code occurs twice.
std::optional<std::size_t> TranslationArchive::findLanguage(std::string_view code) const {
    for (std::size_t i = 0; i < languages_.size(); ++i)
        if (textAt(languages_[i].code) == code)
            return i;
    return std::nullopt;
}

std::string_view TranslationArchive::messageId(std::size_t index) const {
    return *textAt(messageIds_[index]);
}

// Searches the half-open range from low to high. With 5 messages it looks at 2 first, then at 4 if
// the wanted ID sorts later, then at 3. An empty range means the ID is not there.
std::optional<std::size_t> TranslationArchive::findMessage(std::string_view msgid) const {
    std::size_t low = 0;
    std::size_t high = messageIds_.size();
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        int order = messageId(middle).compare(msgid);
        if (order == 0)
            return middle;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return std::nullopt;
}

// The index counts within the language, so the start of the language's run is added. Neither index
// is checked here.
Entry TranslationArchive::entry(std::size_t language, std::size_t index) const {
    const EntryRecord& record = entries_[languages_[language].firstEntry + index];
    return Entry{record.messageIndex, textAt(record.translation), textAt(record.context)};
}

// Binary search limited to one language's run, since the vector as a whole is not sorted across
// languages. An empty context finds the entry without one, because compareEntryKeys() treats empty
// as absent.
const TranslationArchive::EntryRecord*
TranslationArchive::findRecord(const LanguageRecord& language, std::size_t messageIndex,
                               std::string_view context) const {
    std::size_t low = language.firstEntry;
    std::size_t high = language.firstEntry + language.entryCount;
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        const EntryRecord& record = entries_[middle];
        int order =
            compareEntryKeys(record.messageIndex, textAt(record.context), messageIndex, context);
        if (order == 0)
            return &record;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return nullptr;
}

std::optional<Entry> TranslationArchive::findEntry(std::size_t language, std::string_view msgid,
                                                   std::string_view context) const {
    std::optional<std::size_t> messageIndex = findMessage(msgid);
    if (!messageIndex)
        return std::nullopt;
    const LanguageRecord& record = languages_[language];
    const EntryRecord* found = findRecord(record, *messageIndex, context);
    // A context that has no entry falls back to the plain entry of the same message. With an empty
    // context the first search already asked for that entry, so a second one would find nothing
    // new.
    if (!found && !context.empty())
        found = findRecord(record, *messageIndex, {});
    if (!found)
        return std::nullopt;
    return Entry{found->messageIndex, textAt(found->translation), textAt(found->context)};
}

// Nothing can mean two things here: no entry was found, or the entry found has an absent
// translation. Callers that must tell them apart need findEntry().
Text TranslationArchive::lookup(std::size_t language, std::string_view msgid,
                                std::string_view context) const {
    std::optional<Entry> found = findEntry(language, msgid, context);
    if (!found)
        return std::nullopt;
    return found->translation;
}

// The table points into the archive's own bytes at the offset set by readCodepageBlocks(); the
// words are not copied or decoded until word() is called.
CodepageTable TranslationArchive::codepage(std::size_t index) const {
    const CodepageRecord& record = codepages_[index];
    return CodepageTable(textAt(record.name),
                         reinterpret_cast<const unsigned char*>(bytes_.data()) + record.words);
}

// The carried maps are tried first, in file order, so a carried map takes precedence over a
// built-in of the same name. Maps with an absent name cannot match.
std::optional<CodepageTable> TranslationArchive::findCodepage(std::string_view charset) const {
    for (std::size_t i = 0; i < codepages_.size(); ++i) {
        Text name = textAt(codepages_[i].name);
        if (name && equalNoCase(*name, charset))
            return codepage(i);
    }
    // The null pointer makes word() return each byte as it is. "ASCII" therefore yields an
    // identity table whose name is the lower-case literal, not a view of the caller's argument.
    for (std::string_view builtin : {std::string_view("ascii"), std::string_view("iso-8859-1")})
        if (equalNoCase(builtin, charset))
            return CodepageTable(builtin, nullptr);
    return std::nullopt;
}

} // namespace mkt::loader
