// The run: set up the maps, read the arguments, check charsets, write.
#include "driver/Run.h"

#include "archive/ArchiveWriter.h"
#include "catalog/LanguageCatalog.h"
#include "catalog/MsgIdSet.h"
#include "cli/ArgumentKind.h"
#include "codepage/BuiltinCodepages.h"
#include "codepage/CodepageMap.h"
#include "codepage/CodepageReader.h"
#include "po/PoReader.h"

#include <ostream>

namespace mkt {

// Reads every argument, also after a PO file whose reading failed; returns
// false when one did. What the readers said about a file is flushed before
// the next one, so that a run killed later keeps it.
bool readArguments(int argc, const char* const* argv, CodepageList& codepages, MsgIdSet& ids,
                   CatalogList& catalogs, std::ostream& diag) {
    bool allRead = true;
    for (int i = 1; i < argc; ++i) {
        switch (classifyArgument(argv[i])) {
        case ArgumentKind::PoFile: {
            PoReadStatus status;
            if (auto catalog = readPoCatalog(argv[i], ids, diag, status))
                catalogs.push_back(std::move(catalog));
            else if (status == PoReadStatus::ReadFailed)
                allRead = false;
            diag.flush();
            break;
        }
        case ArgumentKind::CodepageFile:
            if (auto map = readCodepageFile(argv[i], diag))
                codepages.push_back(std::move(map));
            diag.flush();
            break;
        case ArgumentKind::Ignored:
            break;
        }
    }
    return allRead;
}

// Reports the first catalog, in argument order, whose charset no map names.
bool checkCharsets(const CatalogList& catalogs, const CodepageList& codepages, std::ostream& diag) {
    for (const auto& catalog : catalogs) {
        if (!findCodepageFor(catalog->charsetName(), codepages)) {
            diag << "ERROR: No codepage mapping for codepage \"" << catalog->charsetName()
                 << "\" present!\n";
            return false;
        }
    }
    return true;
}

int runCompiler(int argc, const char* const* argv, std::ostream& diag) {
    CodepageList codepages = builtinCodepages();
    MsgIdSet ids;
    // Once the message block is too big for the archive, the run is refused
    // with a message that only the IDs' count and bytes, the headers and the
    // maps decide: the set then merely tallies what comes.
    ids.stopSortingBeyond(kArchiveFieldLimit);
    CatalogList catalogs;

    if (!readArguments(argc, argv, codepages, ids, catalogs, diag))
        return kStatusFailure;
    if (!checkCharsets(catalogs, codepages, diag))
        return kStatusFailure;
    diag.flush();
    if (!writeArchive(catalogs, ids, codepages, diag))
        return kStatusFailure;
    return kStatusSuccess;
}

} // namespace mkt
