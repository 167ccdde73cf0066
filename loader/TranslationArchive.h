// Loading a "translations.dat" archive and looking translations up in it.
//
// The library needs nothing but the standard library, so an application can
// embed these two files alone. docs/archive-format.md describes the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mkt::loader {

// A string of the archive: nothing for an absent string (length field 0), a
// view of its bytes, without the terminating zero, for a present one. Views
// point into the archive's bytes and live as long as the archive.
using Text = std::optional<std::string_view>;

// Why an archive was refused.
struct LoadError {
    std::string what;                  // what is wrong, one sentence without a final stop
    std::optional<std::size_t> offset; // byte offset of the fault; nothing for I/O errors

    // "at byte 17: the ..." or what alone.
    std::string message() const;
};

struct Language {
    Text code;
    Text displayName;
    Text charset;
    std::size_t entryCount = 0;
};

struct Entry {
    std::uint16_t messageIndex = 0; // position of its message ID
    Text translation;
    Text context; // absent (or empty) means the entry has no context
};

// One 256-word codepage map: either carried by the archive or one of the two
// built-in identity maps "ascii" and "iso-8859-1" that archives never carry.
// A view: valid as long as the archive it came from.
class CodepageTable {
public:
    Text name() const { return name_; }
    std::uint32_t word(std::uint8_t byte) const;
    bool isBuiltin() const { return words_ == nullptr; }

private:
    friend class TranslationArchive;
    CodepageTable(Text name, const unsigned char* words) : name_(name), words_(words) {}

    Text name_;
    const unsigned char* words_; // 1024 bytes of big-endian words; null for identity
};

// A validated archive. Every size field matches its block, the file length
// matches the layout, every string record ends in its only zero byte, the
// message IDs ascend strictly, every message index is in range and each
// language's entries are in entry order without duplicates; so no accessor
// can fail on the bytes. The archive owns its bytes and never moves them.
class TranslationArchive {
public:
    // Reads and validates the file at path. Returns nothing, with error set,
    // when it cannot be read or is not a valid archive. Reads the header
    // first and then no more than the length it implies (plus one byte, to
    // see a longer file that is not a regular one), and never holds more.
    static std::unique_ptr<TranslationArchive> open(const std::string& path, LoadError& error);

    // Validates bytes and keeps them. Returns nothing, with error set, when
    // they are not a valid archive.
    static std::unique_ptr<TranslationArchive> fromBytes(std::string bytes, LoadError& error);

private:
    struct Key;

public:
    // Use open() or fromBytes(); the private key keeps construction to them.
    TranslationArchive(const Key&, std::string bytes) : bytes_(std::move(bytes)) {}
    TranslationArchive(const TranslationArchive&) = delete;
    TranslationArchive& operator=(const TranslationArchive&) = delete;

    std::string_view bytes() const { return bytes_; }

    // REQUIRES for every index argument below: index < the matching count.
    std::size_t languageCount() const { return languages_.size(); }
    Language language(std::size_t index) const;
    // The first language whose code is code, or nothing.
    std::optional<std::size_t> findLanguage(std::string_view code) const;

    std::size_t messageCount() const { return messageIds_.size(); }
    // Message IDs are always present in a valid archive.
    std::string_view messageId(std::size_t index) const;
    // Binary search over the sorted message IDs.
    std::optional<std::size_t> findMessage(std::string_view msgid) const;

    Entry entry(std::size_t language, std::size_t index) const;

    // The entry of msgid with that context, else msgid's entry without
    // context, else nothing. An empty context asks for the entry without
    // context. Two binary searches, nothing copied.
    std::optional<Entry> findEntry(std::size_t language, std::string_view msgid,
                                   std::string_view context = {}) const;
    // The translation of findEntry's entry; nothing when there is none.
    Text lookup(std::size_t language, std::string_view msgid, std::string_view context = {}) const;

    std::size_t codepageCount() const { return codepages_.size(); }
    CodepageTable codepage(std::size_t index) const;

    // The map for a charset name, compared with ASCII letters folded: the
    // first carried map of that name, else the built-in identity map "ascii"
    // or "iso-8859-1", else nothing.
    std::optional<CodepageTable> findCodepage(std::string_view charset) const;

private:
    struct LanguageRecord {
        std::size_t code; // offsets of string records
        std::size_t displayName;
        std::size_t charset;
        std::size_t firstEntry; // position in entries_
        std::size_t entryCount;
    };
    struct EntryRecord {
        std::size_t translation; // offsets of string records
        std::size_t context;
        std::uint16_t messageIndex;
    };
    struct CodepageRecord {
        std::size_t name;  // offset of the name's string record
        std::size_t words; // offset of the 1024-byte block
    };

    bool parse(LoadError& error);
    Text textAt(std::size_t offset) const;
    // Binary search in language's entries for (messageIndex, context).
    const EntryRecord* findRecord(const LanguageRecord& language, std::size_t messageIndex,
                                  std::string_view context) const;

    friend class ArchiveParser;

    std::string bytes_;
    std::vector<LanguageRecord> languages_;
    std::vector<std::size_t> messageIds_;
    std::vector<EntryRecord> entries_;
    std::vector<CodepageRecord> codepages_;
};

// True when a and b are equal once the ASCII letters A to Z are lower-cased;
// no other byte is folded. This is how charsets are matched to maps.
bool equalNoCase(std::string_view a, std::string_view b);

} // namespace mkt::loader
