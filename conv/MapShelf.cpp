#include "conv/MapShelf.h"

#include "codepage/CodepageReader.h"
#include "conv/CharsetNames.h"

#include <filesystem>
#include <sstream>

namespace mkt::conv {

std::string defaultCodepageFolder() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        std::filesystem::path installed =
            self.parent_path().parent_path() / MKT_CODEPAGE_INSTALL_SUBDIR;
        if (std::filesystem::is_directory(installed, error))
            return installed.string();
    }
    return MKT_CODEPAGE_SOURCE_DIR;
}

const Target* MapShelf::find(std::string_view charset, std::string& why) {
    // Keyed by the name as given, case aside: "cp1251" and "windows-1251"
    // can be two files of a folder.
    std::string key = lowerAscii(charset);
    auto cached = cache_.find(key);
    if (cached != cache_.end()) {
        if (!cached->second)
            why = failures_[key];
        return cached->second.get();
    }
    std::unique_ptr<Target>& slot = cache_[key];
    slot = load(charset, why);
    if (!slot)
        failures_[key] = why;
    return slot.get();
}

std::unique_ptr<Target> MapShelf::load(std::string_view charset, std::string& why) const {
    // A map's name is its file's name: the file named exactly as the
    // charset wins over the file of the name its alias gives.
    const std::string exact = lowerAscii(charset);
    const std::string name = canonicalCharsetName(charset);
    for (const std::string& file : files_)
        if (lowerAscii(codepageNameFromPath(file)) == exact)
            return read(file, why);
    for (const std::string& file : files_)
        if (canonicalCharsetName(codepageNameFromPath(file)) == name)
            return read(file, why);
    // A name with a separator or a NUL names no file of the folder. Every
    // other one is looked up without an exception: one too long for a file
    // name is simply not there.
    if (charset.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos) {
        for (const std::string& candidate : {std::string(charset), exact, name}) {
            std::string path = folder_ + "/" + candidate + ".cp";
            std::error_code error;
            if (std::filesystem::is_regular_file(path, error))
                return read(path, why);
        }
    }
    if (name == "iso-8859-1" || name == "ascii") {
        // The compiler's built-in identity maps; ASCII holds bytes 0-127 only.
        CodepageMap::Table words{};
        for (std::size_t b = 0; b < 256; ++b)
            words[b] =
                name == "ascii" && b >= 0x80 ? kUndefinedWord : static_cast<std::uint32_t>(b);
        return targetFromWords(name, words);
    }
    why = "no map for \"" + std::string(charset) + "\" in " + folder_;
    return nullptr;
}

std::unique_ptr<Target> MapShelf::read(const std::string& path, std::string& why) const {
    std::ostringstream diag;
    std::unique_ptr<CodepageMap> map = readCodepageFile(path, diag);
    if (!map) {
        why = diag.str();
        return nullptr;
    }
    CodepageMap::Table words{};
    for (std::size_t b = 0; b < 256; ++b)
        words[b] = map->lookup(static_cast<std::uint8_t>(b));
    for (std::size_t b = 0; b < 0x80; ++b) {
        if ((words[b] & MKT_FORMAT_MAPPING_VALUE) != b) {
            why = "the map " + path +
                  " does not keep ASCII at bytes 0-127, which the PO syntax needs";
            return nullptr;
        }
    }
    return targetFromWords(map->name(), words);
}

} // namespace mkt::conv
