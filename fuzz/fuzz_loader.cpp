// libFuzzer target for the archive loader: any bytes are either refused with
// an offset inside them or give an archive whose every accessor works and
// whose lookups find each entry again.
#include "loader/TranslationArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

void exercise(const mkt::loader::TranslationArchive& archive) {
    for (std::size_t i = 0; i < archive.messageCount(); ++i)
        check(archive.findMessage(archive.messageId(i)) == i);
    for (std::size_t l = 0; l < archive.languageCount(); ++l) {
        mkt::loader::Language language = archive.language(l);
        if (language.code)
            check(archive.findLanguage(*language.code).has_value());
        if (language.charset)
            archive.findCodepage(*language.charset);
        for (std::size_t e = 0; e < language.entryCount; ++e) {
            mkt::loader::Entry entry = archive.entry(l, e);
            check(entry.messageIndex < archive.messageCount());
            std::string_view msgid = archive.messageId(entry.messageIndex);
            std::optional<mkt::loader::Entry> found =
                archive.findEntry(l, msgid, entry.context.value_or(""));
            check(found && found->messageIndex == entry.messageIndex &&
                  found->translation == entry.translation);
            archive.lookup(l, msgid, "no such context");
        }
    }
    std::uint32_t sum = 0;
    for (std::size_t m = 0; m < archive.codepageCount(); ++m) {
        mkt::loader::CodepageTable map = archive.codepage(m);
        for (unsigned c = 0; c < 256; ++c)
            sum += map.word(static_cast<std::uint8_t>(c));
        if (map.name())
            check(archive.findCodepage(*map.name()).has_value());
    }
    (void)sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    mkt::loader::LoadError error;
    auto archive = mkt::loader::TranslationArchive::fromBytes(bytes, error);
    if (!archive) {
        check(error.offset.has_value() && *error.offset <= size && !error.what.empty());
        return 0;
    }
    check(archive->bytes().size() == size);
    exercise(*archive);
    return 0;
}
