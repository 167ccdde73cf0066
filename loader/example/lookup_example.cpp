// How an application uses the loader: open an archive, look a message up and
// turn the translation's bytes into code points with its charset's map.
//   lookup_example ARCHIVE LANGUAGE MSGID [CONTEXT]
#include "loader/TranslationArchive.h"

#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::cerr << "usage: lookup_example ARCHIVE LANGUAGE MSGID [CONTEXT]\n";
        return 2;
    }
    mkt::loader::LoadError error;
    std::unique_ptr<mkt::loader::TranslationArchive> archive =
        mkt::loader::TranslationArchive::open(argv[1], error);
    if (!archive) {
        std::cerr << argv[1] << ": " << error.message() << "\n";
        return 1;
    }
    std::optional<std::size_t> language = archive->findLanguage(argv[2]);
    if (!language) {
        std::cerr << argv[1] << ": no language \"" << argv[2] << "\"\n";
        return 1;
    }

    // An empty context asks for the entry without context; a context with no
    // entry of its own falls back to that entry too.
    std::string_view msgid = argv[3];
    std::string_view context = argc == 5 ? argv[4] : "";
    mkt::loader::Text translation = archive->lookup(*language, msgid, context);
    // Without a translation an application shows the message ID itself.
    std::string_view text = translation ? *translation : msgid;
    std::cout << text << "\n";

    // The language's charset names its map: one carried by the archive or a
    // built-in identity map ("ascii", "iso-8859-1").
    std::string_view charset = archive->language(*language).charset.value_or("");
    std::optional<mkt::loader::CodepageTable> map = archive->findCodepage(charset);
    if (!map) {
        std::cerr << argv[1] << ": no codepage map for \"" << charset << "\"\n";
        return 1;
    }
    for (char c : text) {
        // Bit 31 is a flag of the map's author; the code point is below it.
        std::uint32_t word = map->word(static_cast<std::uint8_t>(c)) & 0x7FFFFFFFu;
        char codePoint[16];
        std::snprintf(codePoint, sizeof codePoint, "U+%04X ", static_cast<unsigned>(word));
        std::cout << codePoint;
    }
    std::cout << "\n";
    return 0;
}
