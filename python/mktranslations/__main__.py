"""python3 -m mktranslations dump [--glyphs CODE] FILE: what an archive holds."""

import os
import sys

from . import __version__
from .archive import Archive
from .dump import GlyphError, format_glyphs, format_summary, glyphs

USAGE = """\
Usage: python3 -m mktranslations dump [--glyphs CODE] FILE
Shows on standard output what the translation archive FILE holds.

Without an option: a summary of its languages, message IDs and codepage maps,
the same text as dumptranslations FILE.
  --glyphs CODE   the code points that the translations of the first language
                  whose code is CODE use, one U+XXXX per line, sorted
  --help          this text
  --version       the program's name and version

Exit status: 0 on success, 1 for an unreadable or invalid archive or an unknown
language, 2 for wrong arguments.
"""

PROGRAM = "mktranslations dump"


def _usage(what):
    sys.stderr.write("%s: %s (see python3 -m mktranslations --help)\n" % (PROGRAM, what))
    return 2


def _failure(path, what):
    sys.stderr.write("%s: %s: %s\n" % (PROGRAM, path, what))
    return 1


def _write_out(data, path=None):
    """Writes data to standard output. A write that fails (a full disk, a
    closed pipe) is one line on standard error and status 1, as
    dumptranslations says it; standard output then goes to /dev/null, so that
    the flush at exit does not fail once more."""
    try:
        sys.stdout.buffer.write(data)
        sys.stdout.flush()
    except OSError:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, sys.stdout.fileno())
        os.close(devnull)
        where = "%s: " % path if path is not None else ""
        sys.stderr.write("%s: %scannot write to standard output\n" % (PROGRAM, where))
        return 1
    return 0


def main(argv):
    if any(arg in ("--help", "-h") for arg in argv):
        return _write_out(USAGE.encode())
    if "--version" in argv:
        return _write_out(b"mktranslations (python) %s\n" % __version__.encode())
    if not argv or argv[0] != "dump":
        return _usage("the only command is dump")
    args = argv[1:]
    glyph_code = None
    paths = []
    options_end = False
    i = 0
    while i < len(args):
        arg = args[i]
        i += 1
        if not options_end and arg == "--":
            options_end = True
        elif not options_end and arg == "--glyphs":
            if i == len(args):
                return _usage("option --glyphs needs a value")
            glyph_code = args[i]
            i += 1
        elif not options_end and len(arg) > 1 and arg.startswith("-"):
            return _usage('unknown option "%s"' % arg)
        else:
            paths.append(arg)
    if len(paths) != 1:
        return _usage("no FILE given" if not paths else "only one FILE may be given")
    path = paths[0]
    archive = Archive.open(path)
    if not archive.loaded:
        return _failure(path, archive.error)
    if glyph_code is None:
        text = format_summary(archive, os.fsencode(path))
    else:
        index = archive.find_language(os.fsencode(glyph_code))
        if index is None:
            return _failure(path, 'no language with the code "%s"' % glyph_code)
        try:
            text = format_glyphs(glyphs(archive, index))
        except GlyphError as e:
            return _failure(path, "language %d: %s" % (index, e))
    return _write_out(text, path)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
