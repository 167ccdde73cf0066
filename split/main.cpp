// splittranslations: the compiler's archive, or the joined parts of a split.
#include "platform/ProcessSetup.h"
#include "platform/ReplaceFile.h"
#include "platform/StandardError.h"
#include "split/SplitRun.h"

#include <ostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const bool outClosed = !mkt::isDescriptorOpen(1);
    mkt::openClosedStandardDescriptors();
    mkt::ignoreBrokenPipes();
    mkt::ignoreFileSizeSignal();
    // An interrupted run removes its temporary file.
    mkt::removeTemporaryFileOnSignals();
    static mkt::DescriptorBuffer outBuffer(outClosed ? -1 : 1,
                                           mkt::DescriptorBuffer::OnFailure::Report);
    static mkt::StandardErrorBuffer errBuffer;
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    int status = mkt::split::runSplit(args, out, err);
    err.flush();
    return status;
}
