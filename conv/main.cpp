// convtranslations: a PO file's translations in an 8-bit charset, with its map.
#include "conv/ConvertRun.h"
#include "platform/ProcessSetup.h"

#include <iostream>

int main(int argc, char** argv) {
    mkt::ignoreBrokenPipes();
    std::ios_base::sync_with_stdio(false);
    int status = mkt::conv::runConvert(argc, argv, std::cout, std::cerr);
    // A report that could not be written (a closed pipe, a full disk) is a
    // failure, not a clean status.
    if (!std::cout.flush()) {
        std::cerr << "convtranslations: could not write to standard output\n";
        return status == 0 ? 1 : status;
    }
    return status;
}
