// Loading a "translations.dat" archive and looking translations up in it.
//
// A header-only wrapper over the C core, which needs nothing but the C
// library. To compile the loader into an application's own build, take
// mkt_loader.c, mkt_loader.h, mkt_loader_core.h, mkt_format.h,
// plural/mkt_plural.h and plural/mkt_plural.c (the core, C99) and, for C++,
// this header and AsciiCase.h (docs/loader.md). docs/archive-format.md
// describes the bytes.
#pragma once

// equalNoCase, how charsets are matched to maps, is part of this interface.
#include "AsciiCase.h"
#include "mkt_format.h"
#include "mkt_loader.h"
#include "mkt_loader_core.h"

#include <cassert>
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
    // Of several layers, the one at fault ("layer 2 (\"mod.dat\")"), its
    // offset counted in its own bytes; else empty.
    std::string layer;

    // "at byte 17: the ..." or what alone, after "LAYER: " for a layer.
    std::string message() const;
};

struct Language {
    Text code;
    Text displayName;
    Text charset;
    std::size_t entryCount = 0;
};

struct Entry {
    std::size_t messageIndex = 0; // position of its message ID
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

// How findMessage and findEntry search: through the hashed index built at
// open, or by binary search over the sorted records, the reference that the
// tests compare the index with. Both give the same answers.
enum class Search { Hashed, Binary };

// A validated archive. Every size field matches its block, the file length
// matches the layout, every string record ends in its only zero byte, the
// message IDs ascend strictly, every message index is in range and each
// language's entries are in entry order without duplicates; so no accessor
// can fail on the bytes. The archive never moves its bytes.
//
// A thin wrapper over the C core (mkt_loader.h, mkt_loader.c): the same
// checks, messages, index and answers.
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

    // Validates the caller's bytes and uses them without a copy: they must
    // stay alive and unchanged as long as the archive (an embedded archive,
    // a mapped file).
    static std::unique_ptr<TranslationArchive> fromView(std::string_view bytes, LoadError& error);
    // The same for the unsigned bytes an embedded archive is made of
    // (<name>_data and <name>_size).
    static std::unique_ptr<TranslationArchive> fromView(const unsigned char* data, std::size_t size,
                                                        LoadError& error);

    // Opens what is used (mkt_open_languages): the file at path with only the
    // languages that preferences ("pt_BR:pt"; null: the environment's)
    // negotiate read, validated and indexed. The others keep their code and
    // name but have no entries; languageIsOpen() tells them apart.
    static std::unique_ptr<TranslationArchive>
    openLanguages(const std::string& path, const char* preferences, LoadError& error);
    // The same for the caller's bytes, used without a copy as by fromView.
    static std::unique_ptr<TranslationArchive>
    fromViewLanguages(std::string_view bytes, const char* preferences, LoadError& error);

    // Layers (mkt_open_layers): paths[0] the base, each later one a layer
    // over it, read as one archive; each may be a joined file.
    static std::unique_ptr<TranslationArchive> openLayers(const std::vector<std::string>& paths,
                                                          LoadError& error);
    // The same for byte ranges, which are copied (mkt_open_layers_memory).
    static std::unique_ptr<TranslationArchive>
    fromLayerBytes(const std::vector<std::string_view>& layers, LoadError& error);

private:
    struct Key {};

public:
    // Use open(), fromBytes() or fromView(); the private key keeps
    // construction to them.
    explicit TranslationArchive(const Key&) {}
    TranslationArchive(const TranslationArchive&) = delete;
    TranslationArchive& operator=(const TranslationArchive&) = delete;

    // Every byte the archive reads: one archive, a joined file, or the
    // layers one after another.
    std::string_view bytes() const;
    // How many archives it reads as one (mkt_part_count).
    std::size_t partCount() const;

    // REQUIRES for every index argument below: index < the matching count.
    std::size_t languageCount() const;
    // Whether the language at index was read and indexed at open: always
    // for open(), fromBytes() and fromView().
    bool languageIsOpen(std::size_t index) const;
    Language language(std::size_t index) const;
    // The first language whose code is code, or nothing.
    std::optional<std::size_t> findLanguage(std::string_view code) const;

    std::size_t messageCount() const;
    // Message IDs are always present in a valid archive.
    std::string_view messageId(std::size_t index) const;
    std::optional<std::size_t> findMessage(std::string_view msgid,
                                           Search how = Search::Hashed) const;

    Entry entry(std::size_t language, std::size_t index) const;

    // The entry of msgid with that context, else msgid's entry without
    // context, else nothing. An empty context asks for the entry without
    // context. Nothing copied.
    std::optional<Entry> findEntry(std::size_t language, std::string_view msgid,
                                   std::string_view context = {},
                                   Search how = Search::Hashed) const;
    // The translation of findEntry's entry; nothing when there is none.
    Text lookup(std::size_t language, std::string_view msgid, std::string_view context = {}) const;

    // The translation of a plural message for the count n (mkt_lookup_plural's
    // rule): with the language's Plural-Forms rule, the form rule(n) of the
    // per-form entries of msgid; without them, the entry of msgidPlural, else
    // of msgid, for any n; nothing when there is none.
    Text lookupPlural(std::size_t language, std::string_view msgid, std::string_view msgidPlural,
                      unsigned long n, std::string_view context = {}) const;
    // lookupPlural's translation, or, as ngettext gives it, msgid for n == 1
    // and msgidPlural otherwise (then a view of the argument).
    std::string_view translatePlural(std::size_t language, std::string_view msgid,
                                     std::string_view msgidPlural, unsigned long n,
                                     std::string_view context = {}) const;
    // translatePlural in UTF-8: the translation through the language's
    // charset, or msgid or msgidPlural as they are.
    std::string translatePluralUtf8(std::size_t language, std::string_view msgid,
                                    std::string_view msgidPlural, unsigned long n,
                                    std::string_view context = {}) const;
    // Why the language's Plural-Forms rule was refused at open, or nothing
    // when it has none or it parsed (hasPluralRule tells which).
    struct PluralRuleError {
        std::string_view message; // a fixed English sentence
        std::size_t column = 0;   // 1-based byte column in the rule
    };
    bool hasPluralRule(std::size_t language) const;
    std::optional<PluralRuleError> pluralRuleError(std::size_t language) const;

    std::size_t codepageCount() const;
    CodepageTable codepage(std::size_t index) const;

    // The map for a charset name, compared with ASCII letters folded: the
    // first carried map of that name, else the built-in identity map "ascii"
    // or "iso-8859-1", else nothing.
    std::optional<CodepageTable> findCodepage(std::string_view charset) const;

    // text, bytes in the language's charset, in UTF-8 by mkt_lookup_utf8's
    // rule: unchanged for the charset utf-8 or one without a map, else
    // through the map (code point = word without bit 31, U+FFFD for a value
    // that is no Unicode scalar value).
    std::string toUtf8(std::size_t language, std::string_view text) const;
    // The translation in UTF-8, or msgid itself (the application's source
    // text) when there is none.
    std::string translateUtf8(std::size_t language, std::string_view msgid,
                              std::string_view context = {}) const;

    // The languages matching a gettext-style preference list such as
    // "pt_BR:pt:en" or "de_CH.UTF-8@euro", in preference order, each once
    // (mkt_negotiate's rule).
    std::vector<std::size_t> negotiate(std::string_view preferences) const;
    // negotiate on LANGUAGE, then the first set of LC_ALL, LC_MESSAGES, LANG.
    std::vector<std::size_t> negotiateEnvironment() const;

    // A translation found along a chain of languages, and which one gave it.
    struct ChainHit {
        std::string_view translation;
        std::size_t language = 0;
    };
    // lookup in each of languages in turn; the first translation found.
    std::optional<ChainHit> lookupChain(const std::vector<std::size_t>& languages,
                                        std::string_view msgid,
                                        std::string_view context = {}) const;
    // lookupChain's translation in UTF-8 (its language's charset), or msgid
    // itself when no language has one.
    std::string translateChainUtf8(const std::vector<std::size_t>& languages,
                                   std::string_view msgid, std::string_view context = {}) const;
    // lookupPlural in each of languages in turn (each with its own rule);
    // the first translation found.
    std::optional<ChainHit> lookupPluralChain(const std::vector<std::size_t>& languages,
                                              std::string_view msgid, std::string_view msgidPlural,
                                              unsigned long n, std::string_view context = {}) const;
    // lookupPluralChain's translation in UTF-8, or, as ngettext gives it,
    // msgid for n == 1 and msgidPlural otherwise.
    std::string translatePluralChainUtf8(const std::vector<std::size_t>& languages,
                                         std::string_view msgid, std::string_view msgidPlural,
                                         unsigned long n, std::string_view context = {}) const;

private:
    struct CloseCore {
        void operator()(mkt_archive* archive) const { mkt_close(archive); }
    };
    using Core = std::unique_ptr<mkt_archive, CloseCore>;
    // archive (made here when null) with core, or nothing with error set.
    static std::unique_ptr<TranslationArchive> adopt(std::unique_ptr<TranslationArchive> archive,
                                                     Core core, LoadError& error);
    Text textAt(std::size_t offset) const;

    std::string bytes_; // what fromBytes keeps; the core views it
    std::unique_ptr<mkt_archive, CloseCore> core_;
};

// The one-call path, as with gettext: an archive with its chain of languages
// chosen at open, whose lookups give the translation or the caller's own
// text (mkt_catalog in mkt_loader.h, which says what each call gives). The
// plain calls give the stored 8-bit bytes, the Utf8 calls UTF-8; every string
// lives as long as the catalog. Any number of threads may look up at once.
//
//     auto catalog = mkt::loader::Catalog::open("translations.dat");
//     std::puts(catalog.gettextUtf8("Open"));
class Catalog {
public:
    // The archive at path, with the languages of preferences (a gettext-style
    // list), or of LANGUAGE, LC_ALL, LC_MESSAGES and LANG when it is null.
    // Always usable: a refused or missing archive gives the msgids (loaded()
    // and error() tell).
    static Catalog open(const std::string& path, const char* preferences = nullptr);
    // A base and layers over it (mkt_catalog_open_layers), paths[0] the base.
    static Catalog openLayers(const std::vector<std::string>& paths,
                              const char* preferences = nullptr);
    // The same for the caller's bytes, not copied: they must outlive the
    // catalog (an embedded archive).
    static Catalog fromView(std::string_view bytes, const char* preferences = nullptr);
    static Catalog fromView(const unsigned char* data, std::size_t size,
                            const char* preferences = nullptr);

    bool loaded() const { return mkt_is_loaded(archive()) == 1; }
    // Why the archive was refused; empty when loaded.
    std::string_view error() const { return mkt_error(archive()); }
    // The chain, as indexes of the archive's languages in preference order.
    std::vector<std::size_t> languages() const;
    // The C handles, for the rest of mkt_loader.h.
    const mkt_archive* archive() const { return mkt_catalog_archive(core_.get()); }
    const mkt_catalog* handle() const { return core_.get(); }

    const char* gettext(const char* msgid) const { return mkt_gettext(handle(), msgid); }
    const char* pgettext(const char* context, const char* msgid) const {
        return mkt_pgettext(handle(), context, msgid);
    }
    const char* ngettext(const char* msgid, const char* msgidPlural, unsigned long n) const {
        return mkt_ngettext(handle(), msgid, msgidPlural, n);
    }
    const char* npgettext(const char* context, const char* msgid, const char* msgidPlural,
                          unsigned long n) const {
        return mkt_npgettext(handle(), context, msgid, msgidPlural, n);
    }
    const char* gettextUtf8(const char* msgid) const { return mkt_gettext_utf8(handle(), msgid); }
    const char* pgettextUtf8(const char* context, const char* msgid) const {
        return mkt_pgettext_utf8(handle(), context, msgid);
    }
    const char* ngettextUtf8(const char* msgid, const char* msgidPlural, unsigned long n) const {
        return mkt_ngettext_utf8(handle(), msgid, msgidPlural, n);
    }
    const char* npgettextUtf8(const char* context, const char* msgid, const char* msgidPlural,
                              unsigned long n) const {
        return mkt_npgettext_utf8(handle(), context, msgid, msgidPlural, n);
    }

private:
    struct Close {
        void operator()(mkt_catalog* catalog) const { mkt_catalog_close(catalog); }
    };
    explicit Catalog(mkt_catalog* core) : core_(core) {}

    // Null only when there was no memory: then every call gives the msgids,
    // or those of the process-wide catalog when one is installed.
    std::unique_ptr<mkt_catalog, Close> core_;
};

// ---- Definitions: inline, so that the C core is the only compiled part.
inline std::string LoadError::message() const {
    std::string out = layer.empty() ? std::string() : layer + ": ";
    if (offset)
        out += "at byte " + std::to_string(*offset) + ": ";
    return out + what;
}

inline std::uint32_t CodepageTable::word(std::uint8_t byte) const {
    if (!words_)
        return byte;
    const unsigned char* p = words_ + MKT_FORMAT_U32_SIZE * std::size_t{byte};
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

inline std::unique_ptr<TranslationArchive>
TranslationArchive::adopt(std::unique_ptr<TranslationArchive> archive, Core core,
                          LoadError& error) {
    if (!core) {
        error = LoadError{"out of memory", std::nullopt, {}};
        return nullptr;
    }
    if (!core->loaded) {
        error.what = core->error + core->what_start;
        error.layer.assign(core->error, core->layer_length);
        error.offset =
            core->error_offset >= 0
                ? std::optional<std::size_t>(static_cast<std::size_t>(core->error_offset))
                : std::nullopt;
        return nullptr;
    }
    if (!archive)
        archive = std::make_unique<TranslationArchive>(Key{});
    archive->core_ = std::move(core);
    return archive;
}

inline std::unique_ptr<TranslationArchive> TranslationArchive::open(const std::string& path,
                                                                    LoadError& error) {
    return adopt(nullptr, Core(mkt_open(path.c_str())), error);
}

inline std::unique_ptr<TranslationArchive>
TranslationArchive::openLayers(const std::vector<std::string>& paths, LoadError& error) {
    std::vector<const char*> names;
    names.reserve(paths.size());
    for (const std::string& path : paths)
        names.push_back(path.c_str());
    return adopt(nullptr, Core(mkt_open_layers(names.data(), names.size())), error);
}

inline std::unique_ptr<TranslationArchive>
TranslationArchive::fromLayerBytes(const std::vector<std::string_view>& layers, LoadError& error) {
    std::vector<const void*> data;
    std::vector<std::size_t> sizes;
    for (std::string_view layer : layers) {
        data.push_back(layer.data());
        sizes.push_back(layer.size());
    }
    return adopt(nullptr, Core(mkt_open_layers_memory(data.data(), sizes.data(), data.size())),
                 error);
}

inline std::size_t TranslationArchive::partCount() const {
    return mkt_part_count(core_.get());
}

inline std::unique_ptr<TranslationArchive> TranslationArchive::fromBytes(std::string bytes,
                                                                         LoadError& error) {
    auto archive = std::make_unique<TranslationArchive>(Key{});
    // The string never moves again: the core may view its bytes.
    archive->bytes_ = std::move(bytes);
    Core core(mkt_open_view(archive->bytes_.data(), archive->bytes_.size()));
    return adopt(std::move(archive), std::move(core), error);
}

inline std::unique_ptr<TranslationArchive> TranslationArchive::fromView(std::string_view bytes,
                                                                        LoadError& error) {
    return adopt(nullptr, Core(mkt_open_view(bytes.data(), bytes.size())), error);
}

inline std::unique_ptr<TranslationArchive>
TranslationArchive::fromView(const unsigned char* data, std::size_t size, LoadError& error) {
    return adopt(nullptr, Core(mkt_open_view(data, size)), error);
}

inline std::unique_ptr<TranslationArchive>
TranslationArchive::openLanguages(const std::string& path, const char* preferences,
                                  LoadError& error) {
    return adopt(nullptr, Core(mkt_open_languages(path.c_str(), preferences)), error);
}

inline std::unique_ptr<TranslationArchive>
TranslationArchive::fromViewLanguages(std::string_view bytes, const char* preferences,
                                      LoadError& error) {
    return adopt(nullptr, Core(mkt_open_view_languages(bytes.data(), bytes.size(), preferences)),
                 error);
}

inline bool TranslationArchive::languageIsOpen(std::size_t index) const {
    return mkt_language_is_open(core_.get(), index) != 0;
}

inline std::string_view TranslationArchive::bytes() const {
    return std::string_view(reinterpret_cast<const char*>(core_->bytes), core_->size);
}

inline Text TranslationArchive::textAt(std::size_t offset) const {
    std::size_t length = 0;
    const char* text = mkt_core_text(core_.get(), offset, &length);
    if (!text)
        return std::nullopt;
    return std::string_view(text, length);
}

inline std::size_t TranslationArchive::languageCount() const {
    return core_->language_count;
}

inline Language TranslationArchive::language(std::size_t index) const {
    assert(index < languageCount() && "the caller keeps index below languageCount()");
    const mkt_core_language& record = core_->languages[index];
    return Language{textAt(record.code), textAt(record.name), textAt(record.charset),
                    record.entry_count};
}

inline std::optional<std::size_t> TranslationArchive::findLanguage(std::string_view code) const {
    std::size_t found = mkt_core_find_language(core_.get(), code.data(), code.size());
    if (found == MKT_CORE_NONE)
        return std::nullopt;
    return found;
}

inline std::size_t TranslationArchive::messageCount() const {
    return core_->message_count;
}

inline std::string_view TranslationArchive::messageId(std::size_t index) const {
    assert(index < messageCount() && "the caller keeps index below messageCount()");
    Text id = textAt(core_->message_ids[index]);
    assert(id && "the parser refuses an archive with an absent message ID");
    return *id;
}

inline std::optional<std::size_t> TranslationArchive::findMessage(std::string_view msgid,
                                                                  Search how) const {
    std::size_t found =
        mkt_core_find_message(core_.get(), msgid.data(), msgid.size(), how == Search::Hashed);
    if (found == MKT_CORE_NONE)
        return std::nullopt;
    return found;
}

inline Entry TranslationArchive::entry(std::size_t language, std::size_t index) const {
    assert(language < languageCount() && "the caller keeps language below languageCount()");
    assert(index < core_->languages[language].entry_count &&
           "the caller keeps index below the language's entry count");
    std::size_t offset = core_->entries[core_->languages[language].first_entry + index];
    const auto* bytes = core_->bytes;
    std::size_t messageIndex =
        mkt_core_entry_message(core_.get(), core_->languages[language].first_entry + index);
    // The entry: message index, translation record, context record.
    std::size_t translation = offset + MKT_FORMAT_MESSAGE_INDEX_SIZE;
    std::size_t translationLength = std::size_t{bytes[translation]} << 8 | bytes[translation + 1];
    std::size_t context = translation + MKT_FORMAT_STRING_LENGTH_SIZE + translationLength;
    return Entry{messageIndex, textAt(translation), textAt(context)};
}

inline std::optional<Entry> TranslationArchive::findEntry(std::size_t language,
                                                          std::string_view msgid,
                                                          std::string_view context,
                                                          Search how) const {
    assert(language < languageCount() && "the caller keeps language below languageCount()");
    std::size_t found = mkt_core_find_entry(core_.get(), language, msgid.data(), msgid.size(),
                                            context.data(), context.size(), how == Search::Hashed);
    if (found == MKT_CORE_NONE)
        return std::nullopt;
    return entry(language, found - core_->languages[language].first_entry);
}

inline Text TranslationArchive::lookup(std::size_t language, std::string_view msgid,
                                       std::string_view context) const {
    std::optional<Entry> found = findEntry(language, msgid, context);
    if (!found)
        return std::nullopt;
    return found->translation;
}

inline Text TranslationArchive::lookupPlural(std::size_t language, std::string_view msgid,
                                             std::string_view msgidPlural, unsigned long n,
                                             std::string_view context) const {
    assert(language < languageCount() && "the caller keeps language below languageCount()");
    std::size_t found =
        mkt_core_find_plural(core_.get(), language, msgid.data(), msgid.size(), msgidPlural.data(),
                             msgidPlural.size(), n, context.data(), context.size());
    if (found == MKT_CORE_NONE)
        return std::nullopt;
    return textAt(core_->entries[found] + MKT_FORMAT_MESSAGE_INDEX_SIZE);
}

inline std::string_view TranslationArchive::translatePlural(std::size_t language,
                                                            std::string_view msgid,
                                                            std::string_view msgidPlural,
                                                            unsigned long n,
                                                            std::string_view context) const {
    Text found = lookupPlural(language, msgid, msgidPlural, n, context);
    return found ? *found : n == 1 ? msgid : msgidPlural;
}

inline std::string TranslationArchive::translatePluralUtf8(std::size_t language,
                                                           std::string_view msgid,
                                                           std::string_view msgidPlural,
                                                           unsigned long n,
                                                           std::string_view context) const {
    Text found = lookupPlural(language, msgid, msgidPlural, n, context);
    return found ? toUtf8(language, *found) : std::string(n == 1 ? msgid : msgidPlural);
}

inline bool TranslationArchive::hasPluralRule(std::size_t language) const {
    return mkt_language_has_plural_rule(core_.get(), language) == 1;
}

inline std::optional<TranslationArchive::PluralRuleError>
TranslationArchive::pluralRuleError(std::size_t language) const {
    std::size_t column = 0;
    const char* message = mkt_language_plural_error(core_.get(), language, &column);
    if (!message)
        return std::nullopt;
    return PluralRuleError{message, column};
}

inline std::size_t TranslationArchive::codepageCount() const {
    return core_->codepage_count;
}

inline CodepageTable TranslationArchive::codepage(std::size_t index) const {
    assert(index < codepageCount() && "the caller keeps index below codepageCount()");
    const mkt_core_codepage& record = core_->codepages[index];
    return CodepageTable(textAt(record.name), core_->bytes + record.words);
}

inline std::optional<CodepageTable>
TranslationArchive::findCodepage(std::string_view charset) const {
    for (std::size_t i = 0; i < codepageCount(); ++i) {
        Text name = textAt(core_->codepages[i].name);
        if (name && equalNoCase(*name, charset))
            return codepage(i);
    }
    for (std::string_view builtin : {std::string_view("ascii"), std::string_view("iso-8859-1")})
        if (equalNoCase(builtin, charset))
            return CodepageTable(builtin, nullptr);
    return std::nullopt;
}

inline std::string TranslationArchive::toUtf8(std::size_t language, std::string_view text) const {
    assert(language < languageCount() && "the caller keeps language below languageCount()");
    std::string out(text.size(), '\0');
    std::size_t length = mkt_core_to_utf8(core_.get(), language, text.data(), text.size(),
                                          out.data(), out.size() + 1);
    if (length > out.size()) {
        out.resize(length);
        mkt_core_to_utf8(core_.get(), language, text.data(), text.size(), out.data(),
                         out.size() + 1);
    }
    out.resize(length);
    return out;
}

inline std::string TranslationArchive::translateUtf8(std::size_t language, std::string_view msgid,
                                                     std::string_view context) const {
    Text found = lookup(language, msgid, context);
    return found ? toUtf8(language, *found) : std::string(msgid);
}

inline std::vector<std::size_t> TranslationArchive::negotiate(std::string_view preferences) const {
    const char* list = preferences.data();
    std::size_t length = preferences.size();
    std::size_t count = mkt_core_negotiate(core_.get(), &list, &length, 1, nullptr, 0);
    std::vector<std::size_t> languages(count);
    mkt_core_negotiate(core_.get(), &list, &length, 1, languages.data(), count);
    return languages;
}

inline std::vector<std::size_t> TranslationArchive::negotiateEnvironment() const {
    std::size_t count = mkt_negotiate_environment(core_.get(), nullptr, 0);
    std::vector<std::size_t> languages(count);
    languages.resize(mkt_negotiate_environment(core_.get(), languages.data(), count));
    return languages;
}

inline std::optional<TranslationArchive::ChainHit>
TranslationArchive::lookupChain(const std::vector<std::size_t>& languages, std::string_view msgid,
                                std::string_view context) const {
    for (std::size_t language : languages) {
        if (language >= languageCount())
            continue;
        if (Text found = lookup(language, msgid, context))
            return ChainHit{*found, language};
    }
    return std::nullopt;
}

inline std::string TranslationArchive::translateChainUtf8(const std::vector<std::size_t>& languages,
                                                          std::string_view msgid,
                                                          std::string_view context) const {
    std::optional<ChainHit> hit = lookupChain(languages, msgid, context);
    return hit ? toUtf8(hit->language, hit->translation) : std::string(msgid);
}

inline std::optional<TranslationArchive::ChainHit>
TranslationArchive::lookupPluralChain(const std::vector<std::size_t>& languages,
                                      std::string_view msgid, std::string_view msgidPlural,
                                      unsigned long n, std::string_view context) const {
    for (std::size_t language : languages) {
        if (language >= languageCount())
            continue;
        if (Text found = lookupPlural(language, msgid, msgidPlural, n, context))
            return ChainHit{*found, language};
    }
    return std::nullopt;
}

inline std::string
TranslationArchive::translatePluralChainUtf8(const std::vector<std::size_t>& languages,
                                             std::string_view msgid, std::string_view msgidPlural,
                                             unsigned long n, std::string_view context) const {
    std::optional<ChainHit> hit = lookupPluralChain(languages, msgid, msgidPlural, n, context);
    if (hit)
        return toUtf8(hit->language, hit->translation);
    return std::string(n == 1 ? msgid : msgidPlural);
}

inline Catalog Catalog::openLayers(const std::vector<std::string>& paths, const char* preferences) {
    std::vector<const char*> names;
    for (const std::string& path : paths)
        names.push_back(path.c_str());
    return Catalog(mkt_catalog_open_layers(names.data(), names.size(), preferences));
}

inline Catalog Catalog::open(const std::string& path, const char* preferences) {
    return Catalog(mkt_catalog_open(path.c_str(), preferences));
}

inline Catalog Catalog::fromView(std::string_view bytes, const char* preferences) {
    return Catalog(mkt_catalog_open_view(bytes.data(), bytes.size(), preferences));
}

inline Catalog Catalog::fromView(const unsigned char* data, std::size_t size,
                                 const char* preferences) {
    return Catalog(mkt_catalog_open_view(data, size, preferences));
}

inline std::vector<std::size_t> Catalog::languages() const {
    std::size_t count = 0;
    const std::size_t* chain = mkt_catalog_languages(core_.get(), &count);
    return chain ? std::vector<std::size_t>(chain, chain + count) : std::vector<std::size_t>();
}

} // namespace mkt::loader
