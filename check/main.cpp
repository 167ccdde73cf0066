// checktranslations: what mktranslations makes of the same arguments, with file and line.
#include "check/CheckRun.h"
#include "platform/ProcessSetup.h"

#include <iostream>

int main(int argc, char** argv) {
    mkt::ignoreBrokenPipes();
    std::ios_base::sync_with_stdio(false);
    return mkt::check::runCheck(argc, argv, std::cout, std::cerr);
}
