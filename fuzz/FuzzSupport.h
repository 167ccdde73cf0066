// Scratch folder and file helpers shared by the fuzz targets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mkt::fuzz {

// Creates a fresh folder under $TMPDIR (or /tmp) for this process and
// removes it again at a normal exit. Every target that writes files calls
// this once from LLVMFuzzerInitialize, so that parallel jobs never share
// files. Aborts when the folder cannot be created.
void createScratchDir();

// Makes the scratch folder the current working directory for its lifetime
// and then returns to the previous one. The process stays in its own folder
// otherwise, so that relative corpus paths, crash artifacts and -jobs logs
// go where libFuzzer's caller expects them; the whole run, which writes into
// the current working directory, runs inside one of these.
class InScratchDir {
public:
    InScratchDir();
    ~InScratchDir();
    InScratchDir(const InScratchDir&) = delete;
    InScratchDir& operator=(const InScratchDir&) = delete;

private:
    int previous_;
};

// Replaces the file at path with bytes; aborts when that fails, since the
// target would test nothing.
void writeFile(const std::string& path, std::string_view bytes);

// The contents of the file at path, or false when it cannot be read.
bool readFile(const std::string& path, std::string& bytes);

// Removes the file at path if it exists.
void removeFile(const std::string& path);

// The names in the current working directory, sorted.
std::vector<std::string> listCurrentDir();

} // namespace mkt::fuzz
