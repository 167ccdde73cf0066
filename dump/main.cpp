// Entry point of dumptranslations.
#include "dump/DumpCommand.h"
#include "platform/ProcessSetup.h"

#include <iostream>

// Runs the dump on the standard streams and makes its status the exit status.
int main(int argc, char** argv) {
    mkt::ignoreBrokenPipes();
    // Skips the program name, and copes with argc being 0.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return mkt::dump::runDump(args, std::cout, std::cerr);
}
