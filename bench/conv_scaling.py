#!/usr/bin/env python3
"""convtranslations' time against the size of one catalog: synthetic UTF-8
catalogs of 40,000 to 320,000 entries (about 40 bytes of Polish text each,
in an unsorted order of message IDs), each converted with --to iso-8859-2
(median of --runs runs), next to checktranslations on the same files. The
target: linear, at most 2.1x the time per doubling of the entries.

Usage: bench/conv_scaling.py [--build DIR] [--runs N] [--sizes N,N,...]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TARGET = 2.1


def write_catalog(path, entries):
    with open(path, "w", encoding="utf-8") as f:
        f.write('msgid ""\nmsgstr ""\n"Language: pl\\n"\n'
                '"Content-Type: text/plain; charset=UTF-8\\n"\n\n')
        for i in range(entries):
            f.write('#: src/file%d.c:%d\nmsgid "Message number %d with some text"\n'
                    'msgstr "Wiadomo\u015b\u0107 numer %d \u017c\u00f3\u0142w"\n\n'
                    % (i % 97, i, i, i))


def timed(argv, cwd):
    start = time.perf_counter()
    status = subprocess.run(argv, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL).returncode
    return time.perf_counter() - start, status


def median_time(argv, cwd, runs, allowed=(0,)):
    timed(argv, cwd)  # warm-up: the file in the page cache
    times = []
    for _ in range(runs):
        seconds, status = timed(argv, cwd)
        if status not in allowed:
            sys.exit("%s failed with status %d" % (" ".join(argv), status))
        times.append(seconds)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(REPO, "build"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sizes", default="40000,80000,160000,320000")
    args = parser.parse_args()
    conv = os.path.join(os.path.abspath(args.build), "conv", "convtranslations")
    check = os.path.join(os.path.abspath(args.build), "check", "checktranslations")
    maps = os.path.join(REPO, "codepage", "maps")
    sizes = [int(s) for s in args.sizes.split(",")]
    work = tempfile.mkdtemp(prefix="mkt-bench-conv-scaling-")
    rows = []
    try:
        for n in sizes:
            po = os.path.join(work, "pl-%d.po" % n)
            write_catalog(po, n)
            t_conv = median_time([conv, "--quiet", "--codepages", maps, "--to", "iso-8859-2",
                                  po, "-o", os.path.join(work, "out", "pl.po")], work, args.runs)
            # It reports the UTF-8 catalog, which has no map, with status 1.
            t_check = (median_time([check, po], work, args.runs, (0, 1))
                       if os.access(check, os.X_OK) else None)
            rows.append((n, os.path.getsize(po), t_conv, t_check))
            os.remove(po)
    finally:
        shutil.rmtree(work)
    print("convtranslations --to iso-8859-2 on one synthetic UTF-8 catalog (median of %d runs):"
          % args.runs)
    print()
    print("| entries | MB | convtranslations s | x per doubling | checktranslations s |")
    print("|--:|--:|--:|--:|--:|")
    worst = 0.0
    for i, (n, size, t_conv, t_check) in enumerate(rows):
        ratio = ""
        if i > 0 and n == 2 * rows[i - 1][0]:
            r = t_conv / rows[i - 1][2]
            worst = max(worst, r)
            ratio = "%.2fx" % r
        print("| %d | %.1f | %.3f | %s | %s |" % (n, size / 1e6, t_conv, ratio,
                                                 "%.3f" % t_check if t_check else "-"))
    print()
    print("Target: at most %.1fx per doubling: %s (worst %.2fx)."
          % (TARGET, "met" if worst <= TARGET else "MISSED", worst))
    return 0


if __name__ == "__main__":
    sys.exit(main())
