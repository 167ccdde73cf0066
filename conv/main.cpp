// convtranslations: a PO file's translations in an 8-bit charset, with its map.
#include "conv/ConvertRun.h"

#include <iostream>

int main(int argc, char** argv) {
    std::ios_base::sync_with_stdio(false);
    return mkt::conv::runConvert(argc, argv, std::cout, std::cerr);
}
