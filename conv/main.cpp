// convtranslations: a PO file's translations in an 8-bit charset, with its map.
#include "conv/ConvertRun.h"
#include "platform/ProcessSetup.h"
#include "platform/ReplaceFile.h"
#include "platform/StandardError.h"

#include <ostream>

int main(int argc, char** argv) {
    // A closed standard output fails every write (a --json document is then
    // not read, and nothing is written); /dev/null takes its descriptor so
    // that no file the run opens takes it.
    const bool outClosed = !mkt::isDescriptorOpen(1);
    mkt::openClosedStandardDescriptors();
    mkt::ignoreBrokenPipes();
    mkt::ignoreFileSizeSignal();
    mkt::removeTemporaryFileOnSignals();
    // Buffers of its own, not std::cout and std::cerr: a build runs this once
    // per PO file, and the standard streams' set-up is a part of each start.
    static mkt::DescriptorBuffer outBuffer(outClosed ? -1 : 1,
                                           mkt::DescriptorBuffer::OnFailure::Report);
    static mkt::StandardErrorBuffer errBuffer;
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    int status = mkt::conv::runConvert(argc, argv, out, err);
    // A report that could not be written (a closed pipe, a full disk) is a
    // failure, not a clean status.
    if (!out.flush()) {
        err << "convtranslations: could not write to standard output\n";
        status = status == 0 ? 1 : status;
    }
    err.flush();
    return status;
}
