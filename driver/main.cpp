// mktranslations: compiles PO catalogs and codepage files into translations.dat.
#include "driver/Run.h"
#include "platform/ProcessSetup.h"
#include "platform/ReplaceFile.h"
#include "platform/StandardError.h"

#include <ostream>

int main(int argc, char** argv) {
    mkt::openClosedStandardDescriptors();
    mkt::ignoreBrokenPipes();
    mkt::ignoreFileSizeSignal();
    // An interrupted run removes its temporary archive.
    mkt::removeTemporaryFileOnSignals();
    static mkt::StandardErrorBuffer messages;
    std::ostream diag(&messages);
    int status = mkt::runCompiler(argc, argv, diag);
    diag.flush();
    return status;
}
