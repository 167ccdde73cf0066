#!/usr/bin/env python3
"""Rules of the source tree that no compiler checks.

- A layer includes nothing from the layers above it: check/ and the shared
  folders take nothing from driver/, the compiler's own main and run.
- The limits 1023 and 65535 are written once, in the constants' homes; code
  elsewhere names the constant. Comments may say the number.

    source_rules.py SOURCE_DIR
"""
import pathlib
import re
import sys

# Folder -> folders whose headers it must not include.
FORBIDDEN_INCLUDES = {
    "check": ("driver",),
    "cli": ("driver", "check"),
    "codepage": ("driver", "check"),
    "catalog": ("driver", "check"),
    "po": ("driver", "check"),
    "platform": ("driver", "check"),
    "archive": ("driver", "check"),
    "dump": ("driver", "check"),
    "conv": ("driver", "check"),
    "split": ("check",),
    "diag": ("driver", "check", "conv", "dump", "archive", "catalog", "codepage", "po", "platform",
             "cli", "loader"),
    "loader": ("driver", "check", "archive", "catalog", "codepage", "po", "platform", "cli"),
    "fonts": ("driver", "check", "conv", "dump", "archive", "catalog", "codepage", "po", "platform",
              "cli", "loader"),
}

# Product folders whose code must not spell the limits, and the files that
# are the limits' homes (the plural rule's own length limit has its home in
# the rule's header).
LIMIT_FOLDERS = ("archive", "catalog", "check", "cli", "codepage", "conv", "driver", "dump", "loader",
                 "platform", "po", "split")
LIMIT_HOMES = {"po/PoLimits.h", "codepage/CodepageReader.h", "loader/mkt_format.h",
               "loader/plural/mkt_plural.h"}
BARE_LIMIT = re.compile(r"(?<![\w.])(1023|65535|0x[fF]{4})(?![\w.])")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/')


def strip_comments(text):
    """The code of a C or C++ file with its comments blanked, line by line."""
    text = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    return [re.sub(r"//.*", "", line) for line in text.split("\n")]


def sources(root, folder):
    for path in sorted((root / folder).rglob("*")):
        if path.suffix in (".cpp", ".h", ".c"):
            yield path


def main():
    root = pathlib.Path(sys.argv[1])
    faults = []
    for folder, forbidden in FORBIDDEN_INCLUDES.items():
        for path in sources(root, folder):
            for number, line in enumerate(path.read_text(errors="replace").split("\n"), 1):
                match = INCLUDE.match(line)
                if match and match.group(1) in forbidden:
                    faults.append(f"{path.relative_to(root)}:{number}: includes {match.group(1)}/")
    for folder in LIMIT_FOLDERS:
        for path in sources(root, folder):
            name = path.relative_to(root).as_posix()
            if name in LIMIT_HOMES:
                continue
            for number, line in enumerate(strip_comments(path.read_text(errors="replace")), 1):
                # A string literal may say the number; a message that does is
                # still a bare number, so literals are not spared.
                if BARE_LIMIT.search(line):
                    faults.append(f"{name}:{number}: bare limit: {line.strip()}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
