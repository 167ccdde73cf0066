// Reading PO text through readPoCatalog and dumping what it gives.
#pragma once

#include "po/PoReader.h"

#include "tests/catalog/CatalogDump.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace mkt::test {

struct PoResult {
    bool returned = false; // readPoCatalog gave a catalog
    std::string code;
    std::string dump;     // dumpCatalog, then dumpIds
    std::string messages; // everything written to the diagnostic stream
    std::string path;     // the path passed to readPoCatalog
};

// Writes bytes into a file named name in a fresh folder and reads it with ids.
inline PoResult readPoText(const std::string& bytes, MsgIdSet& ids,
                           const std::string& name = "xx.po") {
    TempDir dir;
    PoResult result;
    result.path = (dir / name).string();
    writeFile(result.path, bytes);
    std::ostringstream diag;
    std::int32_t idsBefore = ids.count();
    auto catalog = readPoCatalog(result.path, ids, diag);
    result.messages = diag.str();
    if (catalog) {
        result.returned = true;
        result.code = catalog->code();
        result.dump = dumpCatalog(*catalog);
    }
    result.dump += dumpIds(ids);
    // The same text read from memory reads the same, when nothing else was
    // read into ids before.
    if (catalog && idsBefore == 0) {
        MsgIdSet fromMemoryIds;
        std::ostringstream fromMemoryDiag;
        auto fromMemory =
            readPoCatalog(std::string_view(bytes), result.path, fromMemoryIds, fromMemoryDiag);
        EXPECT_TRUE(fromMemory &&
                    dumpCatalog(*fromMemory) + dumpIds(fromMemoryIds) == result.dump &&
                    fromMemoryDiag.str() == result.messages)
            << "read from memory, it reads otherwise";
    }
    return result;
}

inline PoResult readPoText(const std::string& bytes, const std::string& name = "xx.po") {
    MsgIdSet ids;
    return readPoText(bytes, ids, name);
}

// expected with every "{path}" replaced by path.
inline std::string withPath(std::string expected, const std::string& path) {
    const std::string marker = "{path}";
    for (std::size_t at = expected.find(marker); at != std::string::npos;
         at = expected.find(marker, at + path.size()))
        expected.replace(at, marker.size(), path);
    return expected;
}

// A table row: PO text, the dump of catalog and IDs, the messages ("{path}"
// standing for the file's path).
struct Case {
    const char* po;
    const char* dump;
    const char* messages = "";
};

// Checks one table row; a failure names the row's input.
inline void expectCase(const Case& c) {
    PoResult result = readPoText(c.po);
    EXPECT_TRUE(result.returned) << "input:\n" << c.po;
    EXPECT_EQ(result.dump, c.dump) << "input:\n" << c.po;
    EXPECT_EQ(result.messages, withPath(c.messages, result.path)) << "input:\n" << c.po;
}

} // namespace mkt::test
