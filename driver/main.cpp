// mktranslations: compiles PO catalogs and codepage files into translations.dat.
#include "driver/Run.h"

#include <csignal>
#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
    // A file-size limit then fails the write like any other error instead of
    // killing the process with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // Messages are collected and written at exit in a few system calls, not
    // one for every piece of every message.
    static char messages[64 * 1024];
    std::setvbuf(stderr, messages, _IOFBF, sizeof messages);
    std::cerr.unsetf(std::ios_base::unitbuf);
    return mkt::runCompiler(argc, argv, std::cerr);
}
