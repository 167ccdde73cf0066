/*
 * Finds the language of a PO file from the text of its path alone, without looking at the disk.
 */
#include "text/GettextLayout.h"

#include <filesystem>

namespace mkt::text {

std::optional<std::string> gettextLanguageCode(std::string_view path) {
    std::filesystem::path file(path);
    std::filesystem::path folder = file.parent_path();
    if (folder.filename() != "LC_MESSAGES" || file.filename().empty())
        return std::nullopt;
    std::string code = folder.parent_path().filename().string();
    // Empty for "LC_MESSAGES/a.po", which names no folder above.
    if (code.empty() || code == "." || code == "..")
        return std::nullopt;
    return code;
}

} // namespace mkt::text
