// mktranslations: compiles PO catalogs and codepage files into translations.dat.
#include "driver/Run.h"

#include <csignal>
#include <iostream>

int main(int argc, char** argv) {
    // A file-size limit then fails the write like any other error instead of
    // killing the process with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    return mkt::runCompiler(argc, argv, std::cerr);
}
