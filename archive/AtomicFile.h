// Replacing a file so that readers see either the old or the new contents.
#pragma once

#include <string>
#include <string_view>

namespace mkt {

// Writes bytes to a new, exclusively created temporary file beside path and
// renames it over path once every byte is written and the file is closed. The
// new file gets the mode of a plain create (0666 less the umask); a symbolic
// link at path is replaced, its target left alone. On any failure the
// temporary file is removed, path is left as it was, and false is returned.
bool replaceFile(const std::string& path, std::string_view bytes);

} // namespace mkt
