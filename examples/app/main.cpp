// Prints one translation in every language of the archive, in UTF-8: the
// loader turns each language's 8-bit charset into UTF-8 with the codepage
// map it names.
//   lantern_keep [ARCHIVE]     (default: translations.dat)
#include <mktranslations/TranslationArchive.h>

#include <iostream>
#include <string>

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
        // Without a translation an application shows the message ID itself.
        std::cout << language.code.value_or("") << " ("
                  << archive->toUtf8(i, language.displayName.value_or(""))
                  << "): " << archive->translateUtf8(i, "Load game") << "\n";
    }
    return 0;
}
