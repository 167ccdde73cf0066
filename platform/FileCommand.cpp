/*
 * Readies descriptors and signals, then runs the caller's function on two buffered streams and
 * returns its status.
 */
#include "platform/FileCommand.h"

#include "platform/ProcessSetup.h"
#include "platform/ReplaceFile.h"
#include "platform/StandardError.h"

#include <ostream>

namespace mkt {

int runFileCommand(const std::function<int(std::ostream& out, std::ostream& err)>& run) {
    // Must come first: once /dev/null is opened on descriptor 1, the closed output looks open.
    const bool outClosed = !isDescriptorOpen(1);
    openClosedStandardDescriptors();
    ignoreBrokenPipes();
    ignoreFileSizeSignal();
    removeTemporaryFileOnSignals();
    // Static storage keeps the 64 KiB buffers off the stack.
    static DescriptorBuffer outBuffer(outClosed ? -1 : 1, DescriptorBuffer::OnFailure::Report);
    static StandardErrorBuffer errBuffer;
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    int status = run(out, err);
    err.flush();
    return status;
}

} // namespace mkt
