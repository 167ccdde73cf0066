#!/usr/bin/env python3
"""Runs the EXAMPLES of man/convtranslations.1, one after the other, in a
temporary folder with small catalogs, with the built convtranslations and
mktranslations first on PATH: every command must succeed, and the archive
and the outputs they name must be there.

Usage: man_examples_test.py SOURCE_DIR CONVTRANSLATIONS MKTRANSLATIONS
"""
import os
import re
import subprocess
import sys
import tempfile

HEADER = ('msgid ""\nmsgstr ""\n"Language: {code}\\n"\n'
          '"Content-Type: text/plain; charset=UTF-8\\n"\n{rule}\n')

FIXTURES = {
    "po/pl.po": HEADER.format(code="pl", rule="") +
    'msgid "Open \u201cfile\u201d"\nmsgstr "Otw\u00f3rz \u201eplik\u201d"\n',
    "po/cs.po": HEADER.format(
        code="cs", rule='"Plural-Forms: nplurals=3; plural=(n==1) ? 0 : '
        '(n>=2 && n<=4) ? 1 : 2;\\n"\n') +
    'msgid "%d file"\nmsgid_plural "%d files"\nmsgstr[0] "%d soubor"\n'
    'msgstr[1] "%d soubory"\nmsgstr[2] "%d soubor\u016f"\n',
    "ru.po": HEADER.format(code="ru", rule="") +
    'msgid "Open"\nmsgstr "\u041e\u0442\u043a\u0440\u044b\u0442\u044c"\n',
    "el.po": HEADER.format(code="el", rule="") +
    'msgid "Open"\nmsgstr "\u0386\u03bd\u03bf\u03b9\u03b3\u03bc\u03b1"\n',
    "he.po": HEADER.format(code="he", rule="") +
    'msgid "Open %s"\nmsgstr "\u05e4\u05ea\u05d7 %s"\n',
    "ar.po": HEADER.format(code="ar", rule="") +
    'msgid "Open"\nmsgstr "\u0627\u0641\u062a\u062d"\n',
}

# Options that a convtranslations built without GNU FriBidi refuses; their
# examples are left out there.
RIGHT_TO_LEFT = ("--visual-order", "--shape")


def examples(man_page):
    """The commands between .nf and .fi of the EXAMPLES section, groff's
    escapes undone and continued lines joined."""
    with open(man_page, encoding="utf-8") as f:
        text = f.read()
    section = text.split(".SH EXAMPLES\n", 1)[1].split("\n.SH ", 1)[0]
    lines = section.splitlines()
    block = "\n".join(lines[lines.index(".nf") + 1:lines.index(".fi")])
    block = block.replace("\\-", "-").replace("\\e", "\\")
    block = re.sub(r"\\\n\s*", " ", block)
    return [line for line in block.splitlines() if line.strip()]


def main():
    source, conv, compiler = sys.argv[1:4]
    commands = examples(os.path.join(source, "man", "convtranslations.1"))
    if not commands:
        print("no EXAMPLES found")
        return 1
    with tempfile.TemporaryDirectory(prefix="mkt-man-examples-") as work:
        for name, text in FIXTURES.items():
            path = os.path.join(work, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        bin_dir = os.path.join(work, "bin")
        os.makedirs(bin_dir)
        os.symlink(os.path.abspath(conv), os.path.join(bin_dir, "convtranslations"))
        os.symlink(os.path.abspath(compiler), os.path.join(bin_dir, "mktranslations"))
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
        failed = 0
        probe = subprocess.run([conv, "--visual-order", "--help"], capture_output=True, text=True)
        if "unavailable" in probe.stderr:
            print("convtranslations without GNU FriBidi: the right-to-left examples are left out")
            commands = [c for c in commands if not any(o in c for o in RIGHT_TO_LEFT)]
        for command in commands:
            run = subprocess.run(["/bin/sh", "-c", command], cwd=work, env=env,
                                 capture_output=True, text=True)
            if run.returncode != 0:
                print("FAILED (%d): %s\n%s%s" % (run.returncode, command, run.stdout, run.stderr))
                failed += 1
        for name in ["translations.dat", "build/pl.po", "build/pl.cp", "build/ru.po",
                     "build/font-el.cp", "build/cs.po", "build/po/pl.po", "build/po/cs.po"]:
            if not os.path.isfile(os.path.join(work, name)):
                print("missing after the examples: " + name)
                failed += 1
    if failed:
        return 1
    print("%d examples ran" % len(commands))
    return 0


if __name__ == "__main__":
    sys.exit(main())
