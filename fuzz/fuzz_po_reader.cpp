// Fuzzes readPoCatalog: the input is a PO file. Besides the catalog
// invariants, reading must be repeatable, CR LF must read like LF, the
// reader's 64 KiB buffer boundary must not change what is read, nor must
// bytes after a line's first NUL, however many; and a read error at a point
// the input chooses must give nothing, its message and the ID set untouched.
#include "fuzz/FuzzSupport.h"
#include "fuzz/Invariants.h"
#include "po/PoReader.h"
#include "tests/support/ReadFailure.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using namespace mkt;
using namespace mkt::fuzz;

const std::string kPath = "fuzz.po";

// The reader's buffer size; padding puts the input just before a refill.
constexpr std::size_t kReadBuffer = 64 * 1024;

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The reader writes only its two kinds of message, each ending in a line feed.
void checkMessages(std::string_view diag) {
    constexpr std::string_view escape = "Unsupported special character \"\\";
    constexpr std::string_view escapeEnd = "\" in string. Please contact Korvane developers.\n";
    constexpr std::string_view warning = "WARNING: Line ";
    const std::string warningEnd =
        " of \"" + kPath + "\" holds text longer than 1023 characters; its entry is dropped.\n";
    while (!diag.empty()) {
        if (startsWith(diag, escape)) {
            diag.remove_prefix(escape.size());
            check(!diag.empty() && diag[0] != '\0', "an escape message names its character");
            diag.remove_prefix(1);
            check(startsWith(diag, escapeEnd), "escape message worded exactly");
            diag.remove_prefix(escapeEnd.size());
            continue;
        }
        check(startsWith(diag, warning), "only escape messages and overlong warnings");
        diag.remove_prefix(warning.size());
        std::size_t digits = 0;
        while (digits < diag.size() && diag[digits] >= '0' && diag[digits] <= '9')
            ++digits;
        check(digits > 0 && diag[0] != '0', "a warning names a 1-based line number");
        diag.remove_prefix(digits);
        check(startsWith(diag, warningEnd), "overlong warning worded exactly");
        diag.remove_prefix(warningEnd.size());
    }
}

struct Reading {
    std::unique_ptr<LanguageCatalog> catalog;
    std::unique_ptr<MsgIdSet> ids = std::make_unique<MsgIdSet>();
    std::string diag;
};

Reading readChecked(std::string_view bytes) {
    Reading reading;
    std::ostringstream diag;
    {
        InScratchDir in;
        writeFile(kPath, bytes);
        reading.catalog = readPoCatalog(kPath, *reading.ids, diag);
    }
    reading.diag = diag.str();
    check(reading.catalog != nullptr, "an existing file gives a catalog");
    check(reading.catalog->code() == "fuzz", "the code is the file name's stem");
    checkIdSet(*reading.ids);
    checkCatalog(*reading.catalog, *reading.ids);
    checkMessages(reading.diag);
    return reading;
}

std::string withCrLf(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

// A comment line that fills the buffer up to a point the input's first byte
// chooses, within 256 bytes before the boundary.
std::string padding(std::string_view bytes) {
    std::size_t shift = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
    std::string line = "#";
    line.append(kReadBuffer - 2 - shift, 'p');
    line.push_back('\n');
    return line;
}

// Every line that holds a NUL gets many more bytes right after its first
// NUL, enough to make it longer than any limit; nothing is changed when no
// line holds one.
std::string lengthenedAfterNuls(std::string_view bytes) {
    std::string out;
    bool inNul = false;
    for (char c : bytes) {
        if (c == '\n')
            inNul = false;
        out.push_back(c);
        if (c == '\0' && !inNul) {
            inNul = true;
            out.append(2000, 'n');
        }
    }
    return out;
}

// Reads the input with reads failing after a number of bytes that the input
// chooses, at most its size, so that the read fails before the end.
void checkReadFailure(std::string_view bytes, const std::string& fullDiag) {
    std::size_t hash = std::hash<std::string_view>{}(bytes);
    std::size_t failAfter = hash % (bytes.size() + 1);
    const std::string seeds[] = {"", "m", "msgid", "\xff"};
    MsgIdSet ids;
    for (const std::string& seed : seeds)
        ids.add(seed);
    MsgIdSet before;
    for (const std::string& seed : seeds)
        before.add(seed);
    std::ostringstream diag;
    PoReadStatus status = PoReadStatus::Read;
    std::unique_ptr<LanguageCatalog> catalog;
    {
        InScratchDir in;
        writeFile(kPath, bytes);
        test::ReadFailure failure(failAfter);
        catalog = readPoCatalog(kPath, ids, diag, status);
        check(failure.struck(), "the injected read error is met");
    }
    check(catalog == nullptr, "a read error gives no catalog");
    check(status == PoReadStatus::ReadFailed, "a read error is told apart");
    checkIdSet(ids);
    checkSameIdSet(ids, before);
    const std::string message = "ERROR: Reading from file \"" + kPath + "\" failed!\n";
    std::string said = diag.str();
    check(said.size() >= message.size() &&
              said.compare(said.size() - message.size(), message.size(), message) == 0,
          "a read error ends with its message");
    said.resize(said.size() - message.size());
    check(fullDiag.compare(0, said.size(), said) == 0,
          "before the error, what a whole read says about the same lines");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    createScratchDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Reading first = readChecked(bytes);

    // A second read into the same set adds nothing and builds the same catalog.
    {
        std::ostringstream diag;
        std::int32_t before = first.ids->count();
        std::unique_ptr<LanguageCatalog> again;
        {
            InScratchDir in;
            again = readPoCatalog(kPath, *first.ids, diag);
        }
        check(again != nullptr, "a second read gives a catalog");
        check(first.ids->count() == before, "a second read adds no ID");
        check(diag.str() == first.diag, "a second read prints the same");
        checkSameCatalog(*first.catalog, *again);
    }

    bool hasReturn = bytes.find('\r') != std::string_view::npos;
    std::string variant = hasReturn ? std::string(bytes) : withCrLf(bytes);
    if (!hasReturn) {
        Reading crlf = readChecked(variant);
        checkSameCatalog(*first.catalog, *crlf.catalog);
        checkSameIdSet(*first.ids, *crlf.ids);
        check(crlf.diag == first.diag, "CR LF prints what LF prints");
    }

    // Line numbers in warnings shift by the padding line; the catalog does not.
    Reading padded = readChecked(padding(bytes) + variant);
    checkSameCatalog(*first.catalog, *padded.catalog);
    checkSameIdSet(*first.ids, *padded.ids);

    // A line's text ends at its first NUL, also for the length limit.
    if (bytes.find('\0') != std::string_view::npos) {
        Reading lengthened = readChecked(lengthenedAfterNuls(bytes));
        checkSameCatalog(*first.catalog, *lengthened.catalog);
        checkSameIdSet(*first.ids, *lengthened.ids);
        check(lengthened.diag == first.diag, "bytes after a NUL change no message");
    }

    checkReadFailure(bytes, first.diag);
    return 0;
}
