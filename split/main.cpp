// splittranslations: the compiler's archive, or the joined parts of a split.
#include "platform/FileCommand.h"
#include "split/SplitRun.h"

#include <ostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return mkt::runFileCommand(
        [&](std::ostream& out, std::ostream& err) { return mkt::split::runSplit(args, out, err); });
}
