// libFuzzer target for the archive loader: any bytes are either refused with
// an offset inside them or give an archive whose every accessor works and
// whose lookups find each entry again, through the hashed index and the
// binary search alike. The C interface, on the same bytes copied or viewed,
// must refuse or load alike and give the same answers (in UTF-8 too), and so
// must open() on the bytes written to a file, which reads the header first
// and then only the length it implies. Plural lookups, for the entries'
// message IDs and the contexts the plural convention's form entries hold,
// answer with a translation of the language or nothing, alike in C and C++.
// A catalog of the one-call path answers as the chained lookups do, and an
// open of one language answers for it as the full open does. Cut where the
// magic comes again, the bytes are a base and a layer over it, whose merged
// answers are those of the layers opened alone; the whole is a joined file
// that answers as those layers do.
#include "loader/TranslationArchive.h"
#include "loader/mkt_format.h"
#include "loader/mkt_loader.h"

#include "fuzz/FuzzSupport.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

// Counts where rules part ways: small ones, the 32-bit edges, the largest.
const unsigned long kCounts[] = {0, 1, 2, 5, 11, 22, 101, 4294967295UL, 4294967297UL, ULONG_MAX};

// The real context of a plural convention's form context MARK digits MARK C,
// or the context itself.
std::string_view realContext(std::string_view context) {
    if (context.size() < 3 || context[0] != MKT_FORMAT_PLURAL_MARK)
        return context;
    std::size_t end = context.find(MKT_FORMAT_PLURAL_MARK, 1);
    return end == std::string_view::npos ? context : context.substr(end + 1);
}

// A plural lookup's answer is nothing or a translation of the language, a
// view into the archive's bytes.
void checkPluralAnswer(const mkt::loader::TranslationArchive& archive, mkt::loader::Text text) {
    if (!text)
        return;
    std::string_view bytes = archive.bytes();
    check(text->data() >= bytes.data() &&
          text->data() + text->size() < bytes.data() + bytes.size() &&
          text->data()[text->size()] == '\0');
}

void exercise(const mkt::loader::TranslationArchive& archive) {
    for (std::size_t i = 0; i < archive.messageCount(); ++i)
        check(archive.findMessage(archive.messageId(i)) == i);
    for (std::size_t l = 0; l < archive.languageCount(); ++l) {
        mkt::loader::Language language = archive.language(l);
        auto ruleError = archive.pluralRuleError(l);
        check(!(archive.hasPluralRule(l) && ruleError) && (!ruleError || ruleError->column > 0));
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
            for (std::string_view context : {std::string_view(), std::string_view("no such")}) {
                auto hashed = archive.findEntry(l, msgid, context);
                auto searched = archive.findEntry(l, msgid, context, mkt::loader::Search::Binary);
                check(hashed.has_value() == searched.has_value() &&
                      (!hashed || hashed->translation == searched->translation));
            }
            std::string_view context = realContext(entry.context.value_or(""));
            for (unsigned long n : kCounts) {
                checkPluralAnswer(archive, archive.lookupPlural(l, msgid, msgid, n, context));
                checkPluralAnswer(archive, archive.lookupPlural(l, msgid, "", n));
            }
            // The ID with one more byte, which the archive may hold too:
            // both searches find it alike, or neither does.
            std::string longer = std::string(msgid) + "\x01";
            std::optional<std::size_t> hashed = archive.findMessage(longer);
            check(hashed == archive.findMessage(longer, mkt::loader::Search::Binary) &&
                  (!hashed || archive.messageId(*hashed) == longer));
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

// The C interface's answers against the C++ ones.
void exerciseC(const mkt::loader::TranslationArchive* archive, const mkt::loader::LoadError& error,
               const std::uint8_t* data, std::size_t size) {
    struct Close {
        void operator()(mkt_archive* handle) const { mkt_close(handle); }
    };
    std::unique_ptr<mkt_archive, Close> handle(mkt_open_memory(data, size));
    std::unique_ptr<mkt_archive, Close> view(mkt_open_view(data, size));
    check(handle != nullptr && view != nullptr);
    const mkt_archive* c = handle.get();
    check(mkt_is_loaded(view.get()) == mkt_is_loaded(c) &&
          std::string_view(mkt_error(view.get())) == mkt_error(c) &&
          mkt_error_offset(view.get()) == mkt_error_offset(c));
    if (!archive) {
        check(!mkt_is_loaded(c) && mkt_error(c) == error.message() &&
              mkt_error_offset(c) == static_cast<std::int64_t>(*error.offset) &&
              mkt_language_count(c) == 0);
        // The built-in maps stay with a refused archive.
        std::uint32_t words[256];
        check(mkt_codepage_map(c, "ascii", words) == 1 && words[200] == 200);
        return;
    }
    check(mkt_is_loaded(c) && *mkt_error(c) == '\0' && mkt_error_offset(c) == -1);
    check(mkt_language_count(c) == archive->languageCount());
    std::uint32_t words[256];
    for (std::size_t l = 0; l <= archive->languageCount(); ++l) {
        std::size_t length = 1;
        const char* code = mkt_language_code(c, l, &length);
        if (l == archive->languageCount()) {
            check(code == nullptr && length == 0 && mkt_language_entry_count(c, l) == 0);
            break;
        }
        mkt::loader::Language language = archive->language(l);
        auto sameSize = [](const char* text, std::size_t n, mkt::loader::Text expected) {
            return expected ? text && n == expected->size() &&
                                  std::string_view(text, n) == *expected && text[n] == '\0'
                            : text == nullptr && n == 0;
        };
        check(sameSize(code, length, language.code));
        const char* name = mkt_language_name(c, l, &length);
        check(sameSize(name, length, language.displayName));
        const char* charset = mkt_language_charset(c, l, &length);
        check(sameSize(charset, length, language.charset));
        check(mkt_language_entry_count(c, l) == language.entryCount);
        for (std::size_t e = 0; e < language.entryCount; ++e) {
            mkt::loader::Entry entry = archive->entry(l, e);
            // C strings end at their first zero byte, which a valid archive
            // never holds inside a string.
            std::string msgid(archive->messageId(entry.messageIndex));
            std::string context(entry.context.value_or(""));
            const char* text = mkt_lookup(c, l, msgid.c_str(), context.c_str(), &length);
            check(sameSize(text, length, archive->lookup(l, msgid, context)));
            text = mkt_lookup(c, l, msgid.c_str(), nullptr, &length);
            check(sameSize(text, length, archive->lookup(l, msgid)));
            mkt::loader::Text translation = archive->lookup(l, msgid, context);
            std::size_t needed =
                mkt_lookup_utf8(view.get(), l, msgid.c_str(), context.c_str(), nullptr, 0);
            std::string utf8(needed, '\0');
            check(mkt_lookup_utf8(view.get(), l, msgid.c_str(), context.c_str(), utf8.data(),
                                  needed + 1) == needed);
            check(translation ? utf8 == archive->toUtf8(l, *translation) : needed == 0);
            std::string real(realContext(context));
            for (unsigned long n : kCounts) {
                text =
                    mkt_lookup_plural(c, l, msgid.c_str(), msgid.c_str(), n, real.c_str(), &length);
                mkt::loader::Text plural = archive->lookupPlural(l, msgid, msgid, n, real);
                check(sameSize(text, length, plural));
                text = mkt_lookup_plural(c, l, msgid.c_str(), nullptr, n, nullptr, &length);
                check(sameSize(text, length, archive->lookupPlural(l, msgid, "", n)));
                needed = mkt_lookup_plural_utf8(view.get(), l, msgid.c_str(), msgid.c_str(), n,
                                                real.c_str(), nullptr, 0);
                check(plural ? needed == archive->toUtf8(l, *plural).size() : needed == 0);
            }
        }
        std::size_t column = 7;
        const char* ruleError = mkt_language_plural_error(c, l, &column);
        auto expectedError = archive->pluralRuleError(l);
        check(mkt_language_has_plural_rule(c, l) == (archive->hasPluralRule(l) ? 1 : 0) &&
              (expectedError ? ruleError && expectedError->message == ruleError &&
                                   expectedError->column == column
                             : !ruleError && column == 0));
        if (language.charset) {
            std::string charsetName(*language.charset);
            std::optional<mkt::loader::CodepageTable> map = archive->findCodepage(charsetName);
            check(mkt_codepage_map(c, charsetName.c_str(), words) == (map ? 1 : 0));
            for (unsigned b = 0; map && b < 256; ++b)
                check(words[b] == map->word(static_cast<std::uint8_t>(b)));
        }
    }
}

// An open of the first language alone: a sound archive loads with the
// languages negotiated open and answering as in the full open, the others
// without entries; a refused one is refused for a fault among what this open
// reads, or loads when its faults lie in blocks not read.
void exerciseSome(const mkt::loader::TranslationArchive* archive, std::string_view bytes) {
    struct Close {
        void operator()(mkt_archive* handle) const { mkt_close(handle); }
    };
    std::string wanted = "en";
    if (archive && archive->languageCount() > 0 && archive->language(0).code)
        wanted = std::string(*archive->language(0).code);
    if (wanted.find('\0') != std::string::npos)
        return;
    std::unique_ptr<mkt_archive, Close> some(
        mkt_open_view_languages(bytes.data(), bytes.size(), wanted.c_str()));
    check(some != nullptr);
    if (!archive) {
        // Refused for a fault among what it reads, which need not be the
        // full open's first.
        check(mkt_is_loaded(some.get()) ||
              (*mkt_error(some.get()) != '\0' &&
               mkt_error_offset(some.get()) <= static_cast<std::int64_t>(bytes.size())));
        return;
    }
    check(mkt_is_loaded(some.get()) && mkt_language_count(some.get()) == archive->languageCount());
    std::unique_ptr<mkt_archive, Close> full(mkt_open_view(bytes.data(), bytes.size()));
    std::vector<std::size_t> chosen(archive->languageCount() + 1);
    std::size_t matched = mkt_negotiate(full.get(), wanted.c_str(), chosen.data(), chosen.size());
    for (std::size_t l = 0; l < archive->languageCount(); ++l) {
        bool open = mkt_language_is_open(some.get(), l) == 1;
        bool negotiated = false;
        for (std::size_t k = 0; k < matched; ++k)
            negotiated = negotiated || chosen[k] == l;
        check(open == negotiated);
        std::size_t entries = mkt_language_entry_count(some.get(), l);
        check(entries == (open ? archive->language(l).entryCount : 0));
        for (std::size_t e = 0; open && e < entries; ++e) {
            mkt::loader::Entry entry = archive->entry(l, e);
            std::string msgid(archive->messageId(entry.messageIndex));
            std::string context(entry.context ? *entry.context : std::string_view());
            if (msgid.find('\0') != std::string::npos || context.find('\0') != std::string::npos)
                continue;
            const char* a = mkt_lookup(some.get(), l, msgid.c_str(), context.c_str(), nullptr);
            const char* b = mkt_lookup(full.get(), l, msgid.c_str(), context.c_str(), nullptr);
            check((a == nullptr) == (b == nullptr) && (!a || std::string_view(a) == b));
        }
    }
}

// A C string against the text it stands for, which ends at its first zero
// byte: a map may give U+0000 to a byte.
bool sameCString(const char* text, std::string_view expected) {
    return text && std::string_view(text) == expected.substr(0, expected.find('\0'));
}

// The one-call path against the archive's chained lookups: a catalog with
// every language's code in preference order, viewed on the same bytes.
void exerciseCatalog(const mkt::loader::TranslationArchive* archive, const std::uint8_t* data,
                     std::size_t size) {
    std::string preferences;
    for (std::size_t l = 0; archive && l < archive->languageCount(); ++l)
        preferences += std::string(archive->language(l).code.value_or("")) + ":";
    mkt::loader::Catalog catalog = mkt::loader::Catalog::fromView(data, size, preferences.c_str());
    check(catalog.loaded() == (archive != nullptr));
    const char* msgid = "msgid";
    if (!archive) {
        check(catalog.gettext(msgid) == msgid && catalog.languages().empty());
        return;
    }
    const std::vector<std::size_t> chain = catalog.languages();
    check(chain == archive->negotiate(preferences));
    for (std::size_t l : chain) {
        for (std::size_t e = 0; e < archive->language(l).entryCount; ++e) {
            mkt::loader::Entry entry = archive->entry(l, e);
            std::string id(archive->messageId(entry.messageIndex));
            std::string context(realContext(entry.context.value_or("")));
            auto hit = archive->lookupChain(chain, id, context);
            check(sameCString(catalog.pgettext(context.c_str(), id.c_str()),
                              hit ? hit->translation : std::string_view(id)));
            check(sameCString(catalog.pgettextUtf8(context.c_str(), id.c_str()),
                              archive->translateChainUtf8(chain, id, context)));
            for (unsigned long n : {0UL, 1UL, 5UL}) {
                auto plural = archive->lookupPluralChain(chain, id, id, n, context);
                check(sameCString(catalog.npgettext(context.c_str(), id.c_str(), id.c_str(), n),
                                  plural ? plural->translation : std::string_view(id)));
                check(sameCString(catalog.npgettextUtf8(context.c_str(), id.c_str(), id.c_str(), n),
                                  archive->translatePluralChainUtf8(chain, id, id, n, context)));
            }
        }
    }
}

std::size_t languagesOfCode(const mkt::loader::TranslationArchive& archive, std::string_view code) {
    std::size_t count = 0;
    for (std::size_t l = 0; l < archive.languageCount(); ++l)
        count += archive.language(l).code == code ? 1 : 0;
    return count;
}

// The entry of exactly (msgid, context) in the first language of that code.
std::optional<mkt::loader::Text> exactIn(const mkt::loader::TranslationArchive& archive,
                                         std::string_view code, std::string_view msgid,
                                         std::string_view context) {
    std::optional<std::size_t> language = archive.findLanguage(code);
    if (!language)
        return std::nullopt;
    auto found = archive.findEntry(*language, msgid, context);
    if (!found || found->context.value_or("") != context)
        return std::nullopt;
    return found->translation;
}

// Layers: the bytes cut where the magic comes again, as a base and a layer
// over it, and the whole as a joined file. The merged archive keeps every
// invariant of one archive, and each lookup gives the topmost exact entry,
// else the topmost entry without context, of the layers opened alone.
void exerciseLayers(std::string_view bytes) {
    std::size_t cut = bytes.find(MKT_FORMAT_MAGIC, 1);
    if (cut == std::string_view::npos)
        return;
    std::string_view lower = bytes.substr(0, cut);
    std::string_view upper = bytes.substr(cut);
    mkt::loader::LoadError error;
    auto layered = mkt::loader::TranslationArchive::fromLayerBytes({lower, upper}, error);
    auto base = mkt::loader::TranslationArchive::fromView(lower, error);
    auto top = mkt::loader::TranslationArchive::fromView(upper, error);
    check(!layered || (base && top));
    if (!layered)
        return;
    check(layered->partCount() == base->partCount() + top->partCount());
    exercise(*layered);
    for (std::size_t l = 0; l < layered->languageCount(); ++l) {
        std::string_view code = layered->language(l).code.value_or("");
        // Only where each layer has the code once is the answer certain here.
        if (layered->findLanguage(code) != l || languagesOfCode(*base, code) > 1 ||
            languagesOfCode(*top, code) > 1)
            continue;
        for (std::size_t e = 0; e < layered->language(l).entryCount; ++e) {
            mkt::loader::Entry entry = layered->entry(l, e);
            std::string_view msgid = layered->messageId(entry.messageIndex);
            for (std::string_view context :
                 {entry.context.value_or(""), std::string_view(), std::string_view("no such")}) {
                auto want = exactIn(*top, code, msgid, context);
                if (!want)
                    want = exactIn(*base, code, msgid, context);
                if (!want)
                    want = exactIn(*top, code, msgid, "");
                if (!want)
                    want = exactIn(*base, code, msgid, "");
                if (want)
                    check(layered->lookup(l, msgid, context) == *want);
            }
        }
    }
    // The joined file is the same two archives read in the same order.
    auto joined = mkt::loader::TranslationArchive::fromView(bytes, error);
    check(joined && joined->languageCount() == layered->languageCount() &&
          joined->messageCount() == layered->messageCount());
    for (std::size_t l = 0; l < layered->languageCount(); ++l) {
        check(joined->language(l).entryCount == layered->language(l).entryCount);
        for (std::size_t e = 0; e < layered->language(l).entryCount; ++e)
            check(joined->entry(l, e).translation == layered->entry(l, e).translation);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mkt::fuzz::createScratchDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    mkt::loader::LoadError error;
    auto archive = mkt::loader::TranslationArchive::fromBytes(bytes, error);
    {
        // The file is refused exactly when the bytes are, with an offset
        // inside them; a file that loads holds the same bytes.
        mkt::fuzz::InScratchDir scratch;
        mkt::fuzz::writeFile("input.dat", bytes);
        mkt::loader::LoadError fileError;
        auto fromFile = mkt::loader::TranslationArchive::open("input.dat", fileError);
        check((fromFile != nullptr) == (archive != nullptr));
        if (fromFile)
            check(fromFile->bytes() == bytes);
        else
            check(fileError.offset.has_value() && *fileError.offset <= size);
    }
    exerciseLayers(bytes);
    if (!archive) {
        check(error.offset.has_value() && *error.offset <= size && !error.what.empty());
        exerciseC(nullptr, error, data, size);
        exerciseCatalog(nullptr, data, size);
        exerciseSome(nullptr, bytes);
        return 0;
    }
    check(archive->bytes().size() == size);
    exercise(*archive);
    exerciseC(archive.get(), error, data, size);
    exerciseCatalog(archive.get(), data, size);
    exerciseSome(archive.get(), bytes);
    return 0;
}
