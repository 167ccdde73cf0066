#!/usr/bin/env python3
"""Tests of the shipped codepage maps.

    maps_test.py SOURCE_DIR regenerate
        Runs codepage/maps/generate.py into a temporary folder and fails on any
        difference from the checked-in maps (or a map missing on either side).
    maps_test.py SOURCE_DIR iconv
        Compares every map with the host's iconv, where it knows the charset:
        every defined byte decodes to the map's code point and the map's code
        points encode back to those bytes, and iconv refuses every byte that
        the map calls undefined. Exits 77 (skipped) when iconv is missing.
"""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

UNDEFINED = 0xFFFD

# Where Python's codecs and glibc's iconv disagree, both on purpose: Apple's
# current Mac OS Roman table maps 0xC6 to U+2206 INCREMENT (glibc keeps the
# older U+0394) and 0xF0, the Apple logo, to the private-use U+F8FF (glibc:
# U+E01E), and Python's tis_620 reads 0x80-0x9F as the C1 controls, as
# ISO-8859-11 does, where glibc's TIS-620 leaves them undefined.
KNOWN_DIFFERENCES = {
    "macintosh": {0xC6, 0xF0},
    "tis-620": set(range(0x80, 0xA0)),
}


def read_map(path):
    """The 256 code points of a map file, None for an undefined byte."""
    points = []
    with open(path, encoding="ascii") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split()
            first, flag = int(fields[0]), int(fields[1])
            cp = len(points) if first == -1 else first
            points.append(None if cp == UNDEFINED and flag == 1 else cp)
    assert len(points) == 256, path
    return points


def regenerate(source_dir):
    maps_dir = os.path.join(source_dir, "codepage", "maps")
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([sys.executable, os.path.join(maps_dir, "generate.py"), out], check=True)
        shipped = sorted(n for n in os.listdir(maps_dir) if n.endswith(".cp"))
        made = sorted(n for n in os.listdir(out) if n.endswith(".cp"))
        if shipped != made:
            print("FAIL: the generator makes %s, the folder holds %s" % (made, shipped))
            return 1
        _, mismatch, errors = filecmp.cmpfiles(maps_dir, out, shipped, shallow=False)
        if mismatch or errors:
            print("FAIL: regenerated maps differ: %s" % (mismatch + errors))
            return 1
    print("%d maps regenerate without a difference" % len(shipped))
    return 0


def iconv(args, data):
    return subprocess.run(["iconv"] + args, input=data, capture_output=True)


def compare_with_iconv(source_dir):
    if not shutil.which("iconv"):
        print("iconv not found: skipped")
        return 77
    known = iconv(["-l"], b"").stdout.decode("ascii", "replace").upper()
    known = set(n.strip().rstrip("/") for n in known.replace(",", " ").split())
    maps_dir = os.path.join(source_dir, "codepage", "maps")
    failures = 0
    compared = []
    for name in sorted(n[:-3] for n in os.listdir(maps_dir) if n.endswith(".cp")):
        if name.upper() not in known:
            print("%s: iconv does not know it, not compared" % name)
            continue
        points = read_map(os.path.join(maps_dir, name + ".cp"))
        known_differences = KNOWN_DIFFERENCES.get(name, set())
        defined = [b for b in range(256) if points[b] is not None and b not in known_differences]
        # One byte a line: iconv's windows-1258 composes a letter with the
        # combining mark after it, which would hide the byte's own meaning.
        raw = b"".join(bytes([b, 10]) for b in defined)
        text = "".join(chr(points[b]) + "\n" for b in defined).encode("utf-32-le")
        decoded = iconv(["-f", name, "-t", "UTF-32LE"], raw)
        if decoded.returncode != 0 or decoded.stdout != text:
            got = decoded.stdout
            for i, b in enumerate(defined):
                if got[8 * i:8 * i + 4] != text[8 * i:8 * i + 4]:
                    print("FAIL: %s: byte 0x%02X decodes to %r in iconv, U+%04X in the map"
                          % (name, b, got[8 * i:8 * i + 4], points[b]))
                    break
            else:
                print("FAIL: %s: iconv cannot decode the defined bytes: %s" % (name, decoded.stderr))
            failures += 1
            continue
        encoded = iconv(["-f", "UTF-32LE", "-t", name], text)
        if encoded.returncode != 0 or encoded.stdout != raw:
            print("FAIL: %s: iconv encodes the map's code points otherwise" % name)
            failures += 1
            continue
        for b in range(256):
            if points[b] is None and iconv(["-f", name, "-t", "UTF-32LE"], bytes([b])).returncode == 0:
                print("FAIL: %s: iconv decodes byte 0x%02X, which the map calls undefined" % (name, b))
                failures += 1
        compared.append(name)
    print("compared with iconv: %d maps (%s)" % (len(compared), " ".join(compared)))
    return 1 if failures else 0


def main(argv):
    source_dir, what = argv[1], argv[2]
    if what == "regenerate":
        return regenerate(source_dir)
    if what == "iconv":
        return compare_with_iconv(source_dir)
    print("unknown test %s" % what)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
