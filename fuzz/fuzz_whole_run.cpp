// Fuzzes a whole run of the compiler. The input holds a PO file and a
// codepage file, split at the first "#@@cp\n" (without it, the codepage file
// is empty); they are written as de.po and x.cp and compiled, as
// "mktranslations de.po x.cp", in the scratch folder. The run must either
// write an archive that walks cleanly and holds exactly what the readers make
// of the two files, or refuse with its message and leave no file behind. A
// written archive must also pass the loader's validation and come back byte
// for byte when its language and map are dumped and compiled again. With a
// read error injected into de.po, at a point the input chooses, the run must
// report it, still read x.cp, and end with -1 leaving an old archive as it
// was.
#include "driver/Run.h"

#include "codepage/CodepageReader.h"
#include "dump/ArchiveDump.h"
#include "fuzz/ArchiveWalk.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/Invariants.h"
#include "loader/TranslationArchive.h"
#include "po/PoReader.h"
#include "tests/support/ReadFailure.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace mkt;
using namespace mkt::fuzz;

constexpr std::string_view kSeparator = "#@@cp\n";
const std::string kArchive = "translations.dat";

bool sameNoCase(std::string_view a, std::string_view b) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

// Both absent, or both present with the same bytes.
bool sameText(std::optional<std::string_view> a, std::optional<std::string_view> b) {
    return a == b;
}

void checkArchive(const std::string& bytes, const LanguageCatalog& catalog, const MsgIdSet& ids,
                  const CodepageMap* map) {
    std::string error;
    std::optional<ArchiveContents> contents = walkArchive(bytes, error);
    if (!contents)
        fail("archive structure: " + error);

    check(contents->ids.size() == static_cast<std::size_t>(ids.count()), "every ID written");
    for (std::size_t i = 0; i < contents->ids.size(); ++i)
        check(contents->ids[i] == *ids.itemAt(static_cast<std::int32_t>(i)),
              "IDs written in set order");

    check(contents->languages.size() == 1, "one language");
    const ArchiveLanguage& language = contents->languages[0];
    check(language.code == catalog.code(), "the code written");
    check(language.displayName == catalog.displayName(), "the display name written");
    check(language.charset == catalog.charsetName(), "the charset written as the catalog has it");
    check(language.entries.size() == static_cast<std::size_t>(catalog.entryCount()),
          "every entry written");
    for (std::size_t i = 0; i < language.entries.size(); ++i) {
        const ArchiveEntry& written = language.entries[i];
        const CatalogEntry& entry = *catalog.entryAt(static_cast<std::int32_t>(i));
        check(sameText(contents->ids[written.index], entry.msgid), "an entry refers to its msgid");
        check(sameText(written.msgstr, entry.msgstr), "the translation written");
        check(sameText(written.msgctxt, entry.msgctxt), "the context written");
    }

    check(contents->codepages.size() == (map ? 1u : 0u), "the map read from the file written");
    if (!map)
        return;
    check(contents->codepages[0].name == map->name(), "the map's name written");
    for (std::uint32_t c = 0; c < 256; ++c)
        check(contents->codepages[0].words[c] == map->lookup(static_cast<std::uint8_t>(c)),
              "the map's words written");
}

// Loads the archive, dumps its language as de.po and its map as x.cp into a
// folder of their own, compiles them there and expects the same bytes. A
// language that no PO file can express is refused by the dump and skipped.
// Runs inside the scratch folder.
void checkRoundTrip(const std::string& bytes) {
    loader::LoadError error;
    std::unique_ptr<loader::TranslationArchive> archive =
        loader::TranslationArchive::fromBytes(bytes, error);
    if (!archive)
        fail("the loader refuses a written archive: " + error.message());
    std::string po;
    std::string why;
    if (!dump::formatPo(*archive, 0, po, why))
        return;
    std::filesystem::remove_all("rt");
    std::filesystem::create_directory("rt");
    writeFile("rt/de.po", po);
    std::vector<const char*> argv = {"mktranslations", "de.po"};
    if (archive->codepageCount() == 1) {
        writeFile("rt/x.cp", dump::formatCodepage(archive->codepage(0)));
        argv.push_back("x.cp");
    }
    std::ostringstream diag;
    check(::chdir("rt") == 0, "into the round-trip folder");
    int status = runCompiler(static_cast<int>(argv.size()), argv.data(), diag);
    std::string again;
    bool written = readFile(kArchive, again);
    check(::chdir("..") == 0, "out of the round-trip folder");
    std::filesystem::remove_all("rt");
    check(status == kStatusSuccess && diag.str().empty(), "the dumps compile without a message");
    check(written && again == bytes, "the dumps compile into the same archive");
}

// Runs on de.po and x.cp, already in the scratch folder, with reads of de.po
// failing part-way. Runs inside the scratch folder.
void checkReadFailureRun(std::string_view po) {
    const std::string oldArchive = "an earlier archive";
    writeFile(kArchive, oldArchive);
    std::ostringstream poDiag;
    std::ostringstream cpDiag;
    MsgIdSet ids;
    check(readPoCatalog("de.po", ids, poDiag) != nullptr, "de.po reads whole without the error");
    readCodepageFile("x.cp", cpDiag);

    std::ostringstream diag;
    int status = 0;
    {
        test::ReadFailure failure(std::hash<std::string_view>{}(po) % (po.size() + 1));
        const char* argv[] = {"mktranslations", "de.po", "x.cp"};
        status = runCompiler(3, argv, diag);
        check(failure.struck(), "the injected read error is met");
    }
    check(status == kStatusFailure, "a PO read error ends the run with -1");
    const std::string tail = "ERROR: Reading from file \"de.po\" failed!\n" + cpDiag.str();
    std::string said = diag.str();
    check(said.size() >= tail.size() &&
              said.compare(said.size() - tail.size(), tail.size(), tail) == 0,
          "the read error's message, then what x.cp gives, and nothing else after");
    said.resize(said.size() - tail.size());
    check(poDiag.str().compare(0, said.size(), said) == 0,
          "before the error, what a whole read says about the same lines");
    std::string archive;
    check(readFile(kArchive, archive) && archive == oldArchive, "the old archive untouched");
    check(listCurrentDir() == std::vector<std::string>{"de.po", kArchive, "x.cp"},
          "no file left beside the inputs and the old archive");
    removeFile(kArchive);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    createScratchDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t split = input.find(kSeparator);
    std::string_view po = input.substr(0, split);
    std::string_view cp = split == std::string_view::npos ? std::string_view()
                                                          : input.substr(split + kSeparator.size());

    std::ostringstream diag;
    int status = 0;
    MsgIdSet ids;
    std::ostringstream readerDiag;
    std::unique_ptr<LanguageCatalog> catalog;
    std::unique_ptr<CodepageMap> map;
    std::vector<std::string> files;
    std::string bytes;
    {
        InScratchDir in;
        removeFile(kArchive);
        writeFile("de.po", po);
        writeFile("x.cp", cp);
        checkReadFailureRun(po);
        const char* argv[] = {"mktranslations", "de.po", "x.cp"};
        status = runCompiler(3, argv, diag);
        // What the run should have seen, read again by the readers alone.
        catalog = readPoCatalog("de.po", ids, readerDiag);
        map = readCodepageFile("x.cp", readerDiag);
        files = listCurrentDir();
        if (!readFile(kArchive, bytes))
            bytes.clear();
    }
    check(catalog != nullptr, "de.po gives a catalog");
    checkIdSet(ids);
    checkCatalog(*catalog, ids);
    const std::string& charset = catalog->charsetName();
    bool mapped = sameNoCase(charset, "ascii") || sameNoCase(charset, "iso-8859-1") ||
                  (map && sameNoCase(charset, map->name()));

    const std::vector<std::string> inputsOnly = {"de.po", "x.cp"};
    check(status == kStatusSuccess || status == kStatusFailure, "status 0 or -1");
    if (!mapped) {
        check(status == kStatusFailure, "a charset without a map ends the run with -1");
        check(diag.str() == readerDiag.str() + "ERROR: No codepage mapping for codepage \"" +
                                charset + "\" present!\n",
              "the readers' messages, then the charset refusal");
        check(files == inputsOnly, "a refused run leaves no file behind");
        return 0;
    }
    if (status == kStatusFailure) {
        std::string tail = diag.str().substr(readerDiag.str().size());
        check(diag.str().compare(0, readerDiag.str().size(), readerDiag.str()) == 0,
              "the readers' messages first");
        check(tail.rfind("ERROR: The archive cannot hold ", 0) == 0 && tail.size() > 2 &&
                  tail.find('\n') == tail.size() - 1,
              "a refusal other than the charset check is a limit, in one line");
        check(files == inputsOnly, "a refused run leaves no file behind");
        return 0;
    }
    check(diag.str() == readerDiag.str(), "a written archive: only the readers' messages");
    check(files == std::vector<std::string>{"de.po", kArchive, "x.cp"},
          "the archive and nothing else beside the inputs");
    checkArchive(bytes, *catalog, ids, map.get());
    InScratchDir in;
    checkRoundTrip(bytes);
    return 0;
}
