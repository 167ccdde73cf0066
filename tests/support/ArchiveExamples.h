// Expected bytes of the archives that several suites check byte for byte.
#pragma once

#include "tests/support/TestSupport.h"

#include <string>

namespace mkt::test {

// The 25 bytes of a run without languages and without codepage maps.
inline std::string emptyArchive() {
    return hexBytes("54 52 41 4E 53 4C 41 54 49 4F 4E 53 03 00 00 00 00 00 00 00 00"
                    "00 02 00 00");
}

// The smallest archive with a language in full: language de, display name Deutsch, charset
// ISO-8859-1; Hello -> Hallo without context and Open -> Oeffnen in context menu. With latin2Map,
// the archive also names one codepage map "latin2"; its 1024 bytes of words, which end the archive,
// are the caller's to append.
inline std::string workedExampleArchive(bool latin2Map = false) {
    std::string hex = "54 52 41 4E 53 4C 41 54 49 4F 4E 53 03 00 01";
    hex += latin2Map ? "00 01 00 0F 00 09" : "00 00 00 0F 00 00";
    hex += "00 11 00 2E";
    hex += "00 03 64 65 00 00 08 44 65 75 74 73 63 68 00";
    if (latin2Map)
        hex += "00 07 6C 61 74 69 6E 32 00";
    hex += "00 02 00 06 48 65 6C 6C 6F 00 00 05 4F 70 65 6E 00"
           "00 02 00 0B 49 53 4F 2D 38 38 35 39 2D 31 00"
           "00 00 00 06 48 61 6C 6C 6F 00 00 00"
           "00 01 00 08 4F 65 66 66 6E 65 6E 00 00 05 6D 65 6E 75 00";
    return hexBytes(hex);
}

} // namespace mkt::test
