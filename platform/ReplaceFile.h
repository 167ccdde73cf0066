// Replacing a file so that readers see either the old or the new contents.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace mkt {

// Writes the next piece of a file's contents; false once a write failed.
using WritePiece = std::function<bool(std::string_view piece)>;

// Writes a file's contents to a new, exclusively created temporary file beside path and
// renames it over path once every byte is written and the file is closed. The
// new file gets the mode of a plain create (0666 less the umask); a symbolic
// link at path is replaced, its target left alone. On any failure the
// temporary file is removed, path is left as it was, and false is returned.
// The contents come in pieces: produce is called once with the writer of the
// next piece and returns false when it could not give every piece.
//
// The temporary file is named path + ".tmp-PID-N" and locked (flock) while
// the writer lives. Afterwards, whatever the outcome, the temporary files of
// path that dead runs left are removed: those whose PID names no process and
// whose lock is free. A live run's file is never touched.
//
// failure, when given, receives the errno of the step that failed (0 when
// produce or beforeRename gave up). beforeRename, when given, is called once
// every byte is in the closed temporary file, just before the rename: false
// keeps path as it was (a caller that must say something first, and can
// fail to). replaceFile may be called again from inside beforeRename, for a
// second file that must go in place with the first.
bool replaceFile(const std::string& path, const std::function<bool(const WritePiece&)>& produce,
                 int* failure = nullptr, const std::function<bool()>& beforeRename = nullptr);

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary file of a replaceFile
// in progress and then end the process by the same signal, with its default
// action, so that the caller still sees the signal. A signal that is ignored
// when this is called stays ignored. For a program's main, before the first
// replaceFile.
void removeTemporaryFileOnSignals();

} // namespace mkt
