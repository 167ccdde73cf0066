// The C interface over TranslationArchive: handles, texts as pointer and
// length, and no exception past its edge.
#include "mkt_loader.h"

#include "TranslationArchive.h"

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

using mkt::loader::LoadError;
using mkt::loader::Text;
using mkt::loader::TranslationArchive;

// A loaded archive, or the reason it was refused.
struct mkt_archive {
    // Null exactly when the archive was refused; openHandle then fills error and offset.
    std::unique_ptr<TranslationArchive> archive;
    std::string error;
    std::int64_t offset = -1;
};

namespace {

// Static text, so mkt_error can still give a reason when there was no memory for a handle to hold
// one.
constexpr char kNullHandle[] = "no archive: the handle is null (out of memory)";

// Null unless archive is loaded.
const TranslationArchive* loaded(const mkt_archive* archive) {
    // A null handle and a refused archive both come out as null here, so the callers need only one
    // test.
    return archive ? archive->archive.get() : nullptr;
}

const char* textOut(Text text, std::size_t* length) {
    // The length is written for an absent text too, so the caller's variable holds 0 instead of an
    // old value. A present but empty text also has length 0; only the pointer tells the two apart.
    if (length)
        *length = text ? text->size() : 0;
    // A present text is followed by its zero byte in the archive.
    return text ? text->data() : nullptr;
}

std::string_view contextIn(const char* context) {
    // Building a string_view from a null pointer is undefined, so null becomes the empty view.
    return context ? std::string_view(context) : std::string_view();
}

// Runs open, which may run out of memory, into a handle.
template <class Open> mkt_archive* openHandle(Open open) noexcept {
    // An exception leaving this noexcept function would end the program. The unique_ptr frees a
    // half-filled handle when open or the copy of the message throws.
    try {
        auto handle = std::make_unique<mkt_archive>();
        LoadError error;
        handle->archive = open(error);
        if (!handle->archive) {
            handle->error = error.message();
            // An offset of 0 is a real position and stays 0; -1 stands for no offset.
            handle->offset = error.offset ? static_cast<std::int64_t>(*error.offset) : -1;
        }
        // Ownership passes to the caller only after the last step that can throw.
        return handle.release();
    } catch (...) {
        return nullptr;
    }
}

std::optional<mkt::loader::Language> languageAt(const mkt_archive* archive, std::size_t index) {
    const TranslationArchive* a = loaded(archive);
    // With 3 languages, indexes 0 to 2 pass and 3 gives nullopt.
    if (!a || index >= a->languageCount())
        return std::nullopt;
    return a->language(index);
}

} // namespace

extern "C" {

mkt_archive* mkt_open(const char* path) {
    if (!path)
        path = "";
    // The std::string is built inside the lambda, so running out of memory for it is caught in
    // openHandle.
    return openHandle(
        [&](LoadError& error) { return TranslationArchive::open(std::string(path), error); });
}

mkt_archive* mkt_open_memory(const void* data, std::size_t size) {
    // Null data counts as zero bytes whatever size says, so the copy below never reads through a
    // null pointer.
    if (!data)
        size = 0;
    return openHandle([&](LoadError& error) {
        std::string bytes(size ? static_cast<const char*>(data) : "", size);
        return TranslationArchive::fromBytes(std::move(bytes), error);
    });
}

void mkt_close(mkt_archive* archive) {
    // Takes back the ownership that openHandle released to the caller.
    std::unique_ptr<mkt_archive> owned(archive);
}

int mkt_is_loaded(const mkt_archive* archive) {
    return loaded(archive) ? 1 : 0;
}

const char* mkt_error(const mkt_archive* archive) {
    // The pointer refers to the handle's own string and is valid until mkt_close.
    return archive ? archive->error.c_str() : kNullHandle;
}

std::int64_t mkt_error_offset(const mkt_archive* archive) {
    return archive ? archive->offset : -1;
}

std::size_t mkt_language_count(const mkt_archive* archive) {
    const TranslationArchive* a = loaded(archive);
    return a ? a->languageCount() : 0;
}

const char* mkt_language_code(const mkt_archive* archive, std::size_t language,
                              std::size_t* length) {
    auto found = languageAt(archive, language);
    return textOut(found ? found->code : std::nullopt, length);
}

const char* mkt_language_name(const mkt_archive* archive, std::size_t language,
                              std::size_t* length) {
    auto found = languageAt(archive, language);
    return textOut(found ? found->displayName : std::nullopt, length);
}

const char* mkt_language_charset(const mkt_archive* archive, std::size_t language,
                                 std::size_t* length) {
    auto found = languageAt(archive, language);
    return textOut(found ? found->charset : std::nullopt, length);
}

std::size_t mkt_language_entry_count(const mkt_archive* archive, std::size_t language) {
    auto found = languageAt(archive, language);
    return found ? found->entryCount : 0;
}

long mkt_find_language(const mkt_archive* archive, const char* code) {
    const TranslationArchive* a = loaded(archive);
    if (!a || !code)
        return -1;
    std::optional<std::size_t> index = a->findLanguage(code);
    // Index 0 is a valid result, so not found has to be negative.
    return index ? static_cast<long>(*index) : -1;
}

const char* mkt_lookup(const mkt_archive* archive, std::size_t language, const char* msgid,
                       const char* context, std::size_t* length) {
    const TranslationArchive* a = loaded(archive);
    if (!a || !msgid || language >= a->languageCount())
        return textOut(std::nullopt, length);
    return textOut(a->lookup(language, msgid, contextIn(context)), length);
}

const char* mkt_lookup_code(const mkt_archive* archive, const char* code, const char* msgid,
                            const char* context, std::size_t* length) {
    long language = mkt_find_language(archive, code);
    // Tested before the cast, which would turn -1 into the largest size_t. A null handle or null
    // code ends here as well.
    if (language < 0)
        return textOut(std::nullopt, length);
    return mkt_lookup(archive, static_cast<std::size_t>(language), msgid, context, length);
}

int mkt_codepage_map(const mkt_archive* archive, const char* charset, std::uint32_t words[256]) {
    const TranslationArchive* a = loaded(archive);
    if (!a || !charset || !words)
        return 0;
    // The map is found before anything is stored, so words stays untouched when the result is 0.
    std::optional<mkt::loader::CodepageTable> map = a->findCodepage(charset);
    if (!map)
        return 0;
    // The counter is wider than a byte: a uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (unsigned c = 0; c < 256; ++c)
        words[c] = map->word(static_cast<std::uint8_t>(c));
    return 1;
}

} // extern "C"
