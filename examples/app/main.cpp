// Prints one translation in every language of the archive, turned from the
// language's 8-bit charset into UTF-8 with the codepage map it names.
//   lantern_keep [ARCHIVE]     (default: translations.dat)
#include <mktranslations/TranslationArchive.h>

#include <cstdint>
#include <iostream>
#include <string>

namespace {

// The UTF-8 bytes of one code point.
void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Bit 31 of a mapping word is a flag of the map's author; the code point is
// below it.
std::string toUtf8(std::string_view text, const mkt::loader::CodepageTable& map) {
    std::string out;
    for (char byte : text)
        appendUtf8(out, map.word(static_cast<std::uint8_t>(byte)) & 0x7FFFFFFFu);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "translations.dat";
    mkt::loader::LoadError error;
    auto archive = mkt::loader::TranslationArchive::open(path, error);
    if (!archive) {
        std::cerr << path << ": " << error.message() << "\n";
        return 1;
    }
    for (std::size_t i = 0; i < archive->languageCount(); ++i) {
        mkt::loader::Language language = archive->language(i);
        auto map = archive->findCodepage(language.charset.value_or(""));
        if (!map) {
            std::cerr << path << ": no codepage map for " << language.code.value_or("") << "\n";
            return 1;
        }
        // Without a translation an application shows the message ID itself.
        std::string_view text = archive->lookup(i, "Load game").value_or("Load game");
        std::cout << language.code.value_or("") << " ("
                  << toUtf8(language.displayName.value_or(""), *map) << "): " << toUtf8(text, *map)
                  << "\n";
    }
    return 0;
}
