// Scratch folder and file helpers shared by the fuzz targets.
#include "fuzz/FuzzSupport.h"

#include "fuzz/Invariants.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace mkt::fuzz {

namespace {

// The static is built on the first call. An empty path means that no scratch folder exists yet,
// which the other functions test for.
std::string& scratchPath() {
    static std::string path;
    return path;
}

void removeScratchDir() {
    if (scratchPath().empty())
        return;
    // The error code overload keeps a failed removal from throwing inside an exit handler.
    std::error_code ignored;
    std::filesystem::remove_all(scratchPath(), ignored);
}

} // namespace

void createScratchDir() {
    if (!scratchPath().empty())
        return;
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp needs the six X characters at the very
    // end.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/mkt-fuzz-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it gets a writable, zero-terminated
    // copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data()))
        fail("cannot create a scratch folder");
    scratchPath() = name.data();
    // Registered after the path string was built, so the handler runs before that string is
    // destroyed.
    std::atexit(removeScratchDir);
}

// The open descriptor lets the destructor return with fchdir, without needing the old folder's
// path.
InScratchDir::InScratchDir() : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (previous_ < 0 || scratchPath().empty() || ::chdir(scratchPath().c_str()) != 0)
        fail("cannot enter the scratch folder");
}

InScratchDir::~InScratchDir() {
    if (::fchdir(previous_) != 0)
        fail("cannot leave the scratch folder");
    ::close(previous_);
}

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so the test below also sees a write that fails only then.
    out.close();
    if (!out)
        fail("cannot write " + path);
}

bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // An empty file gives empty bytes and still counts as read.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void removeFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

std::vector<std::string> listCurrentDir() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(".", error))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace mkt::fuzz
