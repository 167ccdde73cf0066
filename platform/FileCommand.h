// The process of a companion command that writes files (convtranslations,
// splittranslations): standard descriptors that are closed are opened on
// /dev/null, so that no file the run opens takes them; SIGPIPE and SIGXFSZ
// are ignored, so that a write fails instead of killing the run; an
// interrupted run removes its temporary file; and the standard streams are
// buffers of its own, since a build runs such a command once per file and
// the standard streams' set-up is a part of each start.
#pragma once

#include <functional>
#include <iosfwd>

namespace mkt {

// Sets the process up, then runs run on standard output and error and
// returns its status once standard error is flushed. A standard output that
// was closed fails every write, which run sees in the stream's state.
int runFileCommand(const std::function<int(std::ostream& out, std::ostream& err)>& run);

} // namespace mkt
