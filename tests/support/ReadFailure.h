// Read errors on demand, for the tests and fuzz targets of the readers.
//
// A program that links ReadFailure.cpp must also be linked with
// -Wl,--wrap=read, which sends its own calls of read() through the wrapper
// defined there. Outside a ReadFailure's lifetime the wrapper only passes
// reads on.
#pragma once

#include <cstddef>

namespace mkt::test {

// While alive, the first file read from delivers at most `bytes` bytes in
// all (short reads up to there), after which every read from it fails with
// EIO. Reads from other files pass on unchanged.
class ReadFailure {
public:
    explicit ReadFailure(std::size_t bytes);
    ~ReadFailure();
    ReadFailure(const ReadFailure&) = delete;
    ReadFailure& operator=(const ReadFailure&) = delete;

    // A read from the chosen descriptor has failed.
    bool struck() const;
};

} // namespace mkt::test
