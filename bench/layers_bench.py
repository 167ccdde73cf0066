#!/usr/bin/env python3
"""Joined files and layers against one archive, through the C loader.

Builds PO files of generated messages, compiles them with the built
mktranslations, and runs the build's mkt_layers_bench on:
  - lookups of every message ID in one archive, and in a joined file of the
    same entries cut into 3 parts (target: at most 1.1x);
  - lookups in a base and in the base with 10 layers over it, each layer
    overriding and adding messages (target: at most 1.3x);
  - the open of the joined file against the sum of opening its parts alone
    (target: at most 1.2x): parts cut by ranges of the sorted IDs, as
    splittranslations cuts them, and parts whose IDs interleave; in time and,
    with valgrind, in instructions, which repeated opens in one process do not
    skew (the joined file's larger blocks go back to the system at each close
    and fault in again at the next open).
Medians of repeated runs; prints each figure and whether it meets its target.

    python3 bench/layers_bench.py [--build DIR] [--rounds N]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write_po(path, messages):
    with open(path, "w", encoding="utf-8") as out:
        out.write('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=iso-8859-1\\n"\n\n')
        for msgid, msgstr in messages:
            out.write('msgid "%s"\nmsgstr "%s"\n\n' % (msgid, msgstr))


def compile_set(compiler, folder, messages):
    """translations.dat of one language de holding messages, in folder."""
    os.makedirs(folder, exist_ok=True)
    write_po(os.path.join(folder, "de.po"), messages)
    subprocess.run([compiler, "de.po"], cwd=folder, check=True)
    return os.path.join(folder, "translations.dat")


def run(bench, *args):
    out = subprocess.run([bench] + [str(a) for a in args], check=True, stdout=subprocess.PIPE,
                         universal_newlines=True).stdout
    return [float(x) for x in out.split()]


def open_instructions(bench, paths):
    """Instructions inside mkt_open for each path, by callgrind, or None."""
    if not shutil.which("valgrind"):
        return None
    counts = []
    with tempfile.TemporaryDirectory() as scratch:
        for path in paths:
            out = os.path.join(scratch, "callgrind.out")
            subprocess.run(["valgrind", "--tool=callgrind", "--toggle-collect=mkt_open",
                            "--callgrind-out-file=" + out, bench, "open", "1", path],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(out) as data:
                for line in data:
                    if line.startswith("totals:"):
                        counts.append(int(line.split()[1]))
    return counts


def verdict(ratio, target):
    return "meets" if ratio <= target else "MISSES"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(REPO, "build"))
    parser.add_argument("--rounds", type=int, default=31)
    args = parser.parse_args()
    compiler = os.path.join(args.build, "driver", "mktranslations")
    bench = os.path.join(args.build, "tests", "loader", "mkt_layers_bench")
    for program in (compiler, bench):
        if not os.path.exists(program):
            print("No %s: build the project first." % program)
            return 1
    count = 4500
    messages = [("Msg %05d" % i, "N%05d" % i)
                for i in range(count)]
    with tempfile.TemporaryDirectory() as work:
        ids = os.path.join(work, "ids.txt")
        with open(ids, "w") as out:
            for msgid, _ in messages:
                out.write(msgid + "\n")
        single = compile_set(compiler, os.path.join(work, "single"), messages)
        # The parts as splittranslations cuts them: ranges of the sorted IDs;
        # and, for comparison, parts whose IDs interleave.
        third = (count + 2) // 3
        parts = [compile_set(compiler, os.path.join(work, "part%d" % k),
                             messages[k * third:(k + 1) * third]) for k in range(3)]
        mixed = [compile_set(compiler, os.path.join(work, "mixed%d" % k), messages[k::3])
                 for k in range(3)]
        joined = os.path.join(work, "joined.dat")
        interleaved = os.path.join(work, "interleaved.dat")
        for target, sources in ((joined, parts), (interleaved, mixed)):
            with open(target, "wb") as out:
                for part in sources:
                    with open(part, "rb") as data:
                        out.write(data.read())
        layers = []
        for k in range(10):
            overrides = [(msgid, "M%d%s" % (k, text)) for msgid, text in messages[k::40]]
            added = [("Mod%d %03d" % (k, i), "T%d" % i) for i in range(50)]
            layers.append(compile_set(compiler, os.path.join(work, "mod%d" % k),
                                      sorted(overrides + added)))

        one = run(bench, "lookups", args.rounds, ids, single)[0]
        three = run(bench, "lookups", args.rounds, ids, joined)[0]
        layered = run(bench, "lookups", args.rounds, ids, single, *layers)[0]
        opened = run(bench, "open", args.rounds, joined, *parts)
        opened_mixed = run(bench, "open", args.rounds, interleaved, *mixed)
        figures = [
            ("lookup in a 3-part joined file / in one archive", three / one, 1.1,
             "%.1f ns / %.1f ns" % (three, one)),
            ("lookup in a base + 10 layers / in the base", layered / one, 1.3,
             "%.1f ns / %.1f ns" % (layered, one)),
            ("open of the joined file / the sum of opening its parts", opened[0] / sum(opened[1:]),
             1.2, "%.0f ns / %.0f ns" % (opened[0], sum(opened[1:]))),
            ("  the same, parts whose IDs interleave (merged by ID)",
             opened_mixed[0] / sum(opened_mixed[1:]), 1.2,
             "%.0f ns / %.0f ns" % (opened_mixed[0], sum(opened_mixed[1:]))),
        ]
        for name, paths in (("open of the joined file / the sum of opening its parts, "
                             "instructions", [joined] + parts),
                            ("  the same, parts whose IDs interleave, instructions",
                             [interleaved] + mixed)):
            counts = open_instructions(bench, paths)
            if counts:
                figures.append((name, counts[0] / sum(counts[1:]), 1.2,
                                "%d / %d" % (counts[0], sum(counts[1:]))))
        print("%d message IDs, one language, %d rounds (medians)" % (count, args.rounds))
        for name, ratio, target, detail in figures:
            print("%-56s %.2fx (target <= %.1fx) %s  [%s]" % (name, ratio, target,
                                                             verdict(ratio, target), detail))
    return 0


if __name__ == "__main__":
    sys.exit(main())
