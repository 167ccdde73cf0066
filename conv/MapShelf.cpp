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
    std::string name = canonicalCharsetName(charset);
    auto cached = cache_.find(name);
    if (cached != cache_.end()) {
        if (!cached->second)
            why = failures_[name];
        return cached->second.get();
    }
    std::unique_ptr<Target>& slot = cache_[name];
    slot = load(name, charset, why);
    if (!slot)
        failures_[name] = why;
    return slot.get();
}

std::unique_ptr<Target> MapShelf::load(const std::string& name, std::string_view charset,
                                       std::string& why) const {
    for (const std::string& file : files_) {
        if (lowerAscii(codepageNameFromPath(file)) == name ||
            canonicalCharsetName(codepageNameFromPath(file)) == name)
            return read(file, why);
    }
    std::string path = folder_ + "/" + name + ".cp";
    if (std::filesystem::exists(path))
        return read(path, why);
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
