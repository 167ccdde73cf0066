// What a command's main sets up about its process before anything else:
// standard descriptors and the signals that writes can raise.
#pragma once

namespace mkt {

// True when fd is an open descriptor.
bool isDescriptorOpen(int fd);

// Opens a closed standard input, output or error on /dev/null, so that no
// file the program opens takes descriptors 0 to 2 and receives messages.
void openClosedStandardDescriptors();

// Makes a write to a pipe or socket that nobody reads fail with EPIPE instead
// of ending the process by SIGPIPE, so that "2>&1 | head -n 1" costs a message,
// not the result. The signal stays as it is when it was not at its default
// action at start: a parent that ignores it, or a caller that chose otherwise,
// keeps its choice.
void ignoreBrokenPipes();

// Makes a write past the file-size limit (RLIMIT_FSIZE) fail like any other
// error instead of ending the process by SIGXFSZ, with its temporary file
// left behind.
void ignoreFileSizeSignal();

} // namespace mkt
