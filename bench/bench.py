#!/usr/bin/env python3
"""Benchmark of mktranslations against msgfmt and the read floor.

Project sets: for every list in CORPUS/sets/*.txt (paths relative to
the corpus folder, PO files first, then codepage files) it times, alternating
the order of the commands from run to run, after one warm-up each:
  ours    mktranslations over the whole set, in one process, in a fresh
          temporary directory (the archive lands there);
  msgfmt  "msgfmt -o /dev/null FILE" once per PO file, one after the other;
  floor   "wc -l" over the same files as ours, in one process;
and prints the medians, the ratios and our peak RSS. Beside them, in the same
rotation, checktranslations (DIR/check/checktranslations) over the same list,
with its time against ours and its instruction count, and the same check with
"--font FONT --max-width 1000" (FONT: --font, by default a BMFont made for
the run, indexed by Unicode so that every byte goes through its map, with
the Latin, Greek, Cyrillic, Hebrew, Thai and punctuation blocks and kerning
pairs) with its time against the plain check; with --reference-build
DIR, the instruction counts of a second build's mktranslations on each set
(to show what a change costs the compiler).

Start: the run without arguments against a static do-nothing C++ program.

Scaling: generated catalogs (lengths like those of user-interface strings)
of 1k to 64k messages in one language, in random, sorted and reverse order,
of 600 to 4,800 in reverse order, and of 2k messages in 1, 10, 50, 100 and 1,000 languages; time, peak RSS and,
with valgrind installed, the instruction count of each, with the growth from
one size to the next. Then catalogs beyond the archive's limits (55,000 and
200,000 messages, 800,000 IDs in descending order): each run must refuse
its input with its message, and is timed against msgfmt compiling it.

Split: splittranslations (DIR/split/splittranslations) on generated sets
beyond one archive (50,000 messages x 40 languages, 70,000 distinct IDs), a
size series of 10k to 80k messages in 4 languages whose instructions must
grow linearly, and against mktranslations on the sets that fit (the same
archive; target at most 1.5x). --split-only runs this alone.

With --save-archives DIR every set's and every generated case's archive,
messages and status are kept (with --outputs-only, without timing), so that
diff -r shows whether two builds write the same bytes.

Python 3 standard library only; valgrind and msgfmt are used when installed.
Run it from anywhere:  python3 bench/bench.py --build build
"""

import argparse
import bisect
import glob
import json
import math
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The package's own reading of the format, for the parts of a joined file.
sys.path.insert(0, os.path.join(REPO, "python"))
from mktranslations.archive import archive_length, directory_end  # noqa: E402
from mktranslations.format import (CODEPAGE_NAMES_SIZE_OFFSET, LANGUAGE_COUNT_OFFSET,  # noqa: E402
                                   LANGUAGE_NAMES_SIZE_OFFSET, MESSAGE_COUNT_SIZE,
                                   STRING_LENGTH_SIZE)
REFUSED_STATUS = 255  # the tool's exit status -1


# --------------------------------------------------------------------------
# Running commands


def spawn(argv, cwd, stderr_path=None):
    """Runs argv in cwd; returns (seconds, exit status, peak RSS in KiB)."""
    devnull = os.open(os.devnull, os.O_RDWR)
    err = devnull
    if stderr_path:
        err = os.open(stderr_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    actions = [
        (os.POSIX_SPAWN_DUP2, devnull, 0),
        (os.POSIX_SPAWN_DUP2, devnull, 1),
        (os.POSIX_SPAWN_DUP2, err, 2),
    ]
    old = os.getcwd()
    os.chdir(cwd)
    try:
        start = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
        _, status, usage = os.wait4(pid, 0)
        seconds = time.perf_counter() - start
    finally:
        os.chdir(old)
        os.close(devnull)
        if err != devnull:
            os.close(err)
    return seconds, os.waitstatus_to_exitcode(status), usage.ru_maxrss


class Ours:
    """mktranslations over a list of files, in a fresh directory per run."""

    def __init__(self, exe, files):
        self.exe, self.files = exe, files
        self.status, self.rss, self.stderr = None, 0, ""

    def peak_rss(self):
        """Peak RSS in KiB of one extra, untimed run under /usr/bin/time (the
        rusage of a child spawned from this process would report this
        process's own peak, which a vfork-spawned child inherits)."""
        if not os.access("/usr/bin/time", os.X_OK):
            return None
        work = tempfile.mkdtemp(prefix="mkt-bench-")
        try:
            out = os.path.join(work, "rss.txt")
            spawn(["/usr/bin/time", "-f", "%M", "-o", out, self.exe] + self.files, work)
            with open(out) as f:
                return int(f.read().split()[-1])
        finally:
            shutil.rmtree(work)

    def run(self, keep=None):
        work = tempfile.mkdtemp(prefix="mkt-bench-")
        try:
            err = os.path.join(work, "stderr.txt")
            seconds, status, rss = spawn([self.exe] + self.files, work, err)
            self.status = status
            with open(err, "rb") as f:
                self.stderr = f.read().decode("utf-8", "replace")
            archive = os.path.join(work, "translations.dat")
            self.archive_written = os.path.exists(archive)
            if keep and self.archive_written:
                shutil.copyfile(archive, keep)
        finally:
            shutil.rmtree(work)
        return seconds


class MsgfmtPerFile:
    """msgfmt once per PO file, one after the other, as a build runs it."""

    def __init__(self, pos, cwd):
        self.pos, self.cwd, self.failures = pos, cwd, 0

    def run(self):
        total, failures = 0.0, 0
        for po in self.pos:
            seconds, status, _ = spawn(["msgfmt", "-o", "/dev/null", po], self.cwd)
            total += seconds
            failures += status != 0
        self.failures = failures
        return total


class Check:
    """checktranslations over the same list as ours (it writes no archive)."""

    def __init__(self, exe, files, cwd, options=()):
        self.exe, self.files, self.cwd, self.options = exe, files, cwd, list(options)
        self.status = None

    def run(self):
        seconds, self.status, _ = spawn([self.exe] + self.options + self.files, self.cwd)
        return seconds


class Floor:
    def __init__(self, files, cwd):
        self.files, self.cwd = files, cwd

    def run(self):
        return spawn(["wc", "-l"] + self.files, self.cwd)[0]


def bench_font():
    """A BMFont of the blocks the corpus's charsets draw from, made for the
    run: advances of 4 to 10 pixels, and kerning between Latin capitals and
    small letters."""
    blocks = [(0x20, 0x600), (0x0E00, 0x0E80), (0x2000, 0x2300)]
    lines = ['info face="bench" size=12 unicode=1', "common lineHeight=14 base=12"]
    for first, end in blocks:
        for code in range(first, end):
            lines.append("char id=%d x=0 y=0 width=6 height=12 xoffset=0 yoffset=0 "
                         "xadvance=%d page=0 chnl=15" % (code, 4 + code % 7))
    for a in range(ord("A"), ord("Z") + 1):
        for b in "aeiouy":
            lines.append("kerning first=%d second=%d amount=-1" % (a, ord(b)))
    fd, path = tempfile.mkstemp(suffix=".fnt")
    with os.fdopen(fd, "w") as f:
        f.write("\n".join(lines) + "\n")
    return path


def alternate(commands, runs):
    """One warm-up each, then runs rounds with the order rotated each round.
    Returns the median time of every command."""
    for command in commands:
        command.run()
    times = [[] for _ in commands]
    for r in range(runs):
        for k in range(len(commands)):
            i = (k + r) % len(commands)
            times[i].append(commands[i].run())
    return [statistics.median(t) for t in times]


def instructions(argv, cwd):
    """Instructions of one run under callgrind, or None without valgrind."""
    if not shutil.which("valgrind"):
        return None
    work = tempfile.mkdtemp(prefix="mkt-bench-vg-", dir=None)
    try:
        proc = subprocess.run(
            ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + argv,
            cwd=work if cwd is None else cwd, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE, text=True, errors="replace")
    finally:
        shutil.rmtree(work)
    for line in proc.stderr.splitlines():
        if "Collected :" in line:
            return int(line.split(":")[-1].strip())
    return None


# --------------------------------------------------------------------------
# Formatting


def ms(seconds):
    return "%.1f" % (seconds * 1000.0)


def table(header, rows):
    widths = [max(len(str(x)) for x in col) for col in zip(header, *rows)]
    line = lambda cells: "| " + " | ".join(str(c).rjust(w) for c, w in zip(cells, widths)) + " |"
    out = [line(header), "|" + "|".join("-" * (w + 1) + ":" for w in widths) + "|"]
    out += [line(r) for r in rows]
    return "\n".join(out)


def first_error(text):
    for line in text.splitlines():
        if line.startswith("ERROR"):
            return line
    return ""


# --------------------------------------------------------------------------
# Project sets


def bench_sets(args, exe, have_msgfmt, results):
    sets_dir = os.path.join(args.corpus, "sets")
    if not os.path.isdir(sets_dir):
        print("Skipping the project sets: %s is absent." % sets_dir)
        return
    if not have_msgfmt:
        print("msgfmt is absent (Debian package gettext): its column is skipped.")
    names = sorted(glob.glob(os.path.join(sets_dir, "*.txt")))
    if args.sets:
        names = [n for n in names if any(s in os.path.basename(n) for s in args.sets)]
    rows, check_rows, reference_rows = [], [], []
    for path in names:
        name = os.path.basename(path)[:-4]
        with open(path) as f:
            rel = [l.strip() for l in f if l.strip()]
        files = [os.path.join(args.corpus, r) for r in rel]
        pos = [f for f in files if f.lower().endswith("po")]
        size = sum(os.path.getsize(f) for f in files)
        ours = Ours(exe, files)
        keep = os.path.join(args.save_archives, name + ".dat") if args.save_archives else None
        ours.run(keep)  # the archive and messages of the set, saved when asked
        if args.save_archives:
            with open(os.path.join(args.save_archives, name + ".txt"), "w") as f:
                f.write("status %d\n%s" % (ours.status, ours.stderr))
        if args.outputs_only:
            print("  %s done" % name, file=sys.stderr)
            continue
        commands = [ours, Floor(files, args.corpus)]
        if have_msgfmt:
            msgfmt = MsgfmtPerFile(pos, args.corpus)
            commands.append(msgfmt)
        check = Check(args.check_exe, files, args.corpus) if args.check_exe else None
        if check:
            commands.append(check)
        font_check = (Check(args.check_exe, files, args.corpus,
                            ["--font", args.font, "--max-width", "1000", "--"])
                      if check and args.font else None)
        if font_check:
            commands.append(font_check)
        medians = alternate(commands, args.runs)
        t_ours, t_floor = medians[0], medians[1]
        t_msgfmt = medians[2] if have_msgfmt else None
        t_font = medians[-1] if font_check else None
        t_check = (medians[-2] if font_check else medians[-1]) if check else None
        refused = ours.status == REFUSED_STATUS
        instr = instructions([exe] + files, None) if args.instructions else None
        check_instr = (instructions([args.check_exe] + files, None)
                       if check and args.instructions else None)
        ref_instr = (instructions([args.reference_exe] + files, None)
                     if args.reference_exe and args.instructions else None)
        rss_kib = ours.peak_rss()
        rss_limit_kib = (2 * size) / 1024.0 + 4096
        row = {
            "set": name, "files": len(files), "po": len(pos), "bytes": size,
            "ours_ms": t_ours * 1e3, "msgfmt_ms": t_msgfmt * 1e3 if t_msgfmt else None,
            "floor_ms": t_floor * 1e3, "rss_kib": rss_kib, "status": ours.status,
            "refused": refused, "message": first_error(ours.stderr) if refused else "",
            "instructions": instr,
            "msgfmt_failures": msgfmt.failures if have_msgfmt else None,
            "check_ms": t_check * 1e3 if t_check else None,
            "check_status": check.status if check else None,
            "check_instructions": check_instr, "reference_instructions": ref_instr,
            "font_check_ms": t_font * 1e3 if t_font else None,
        }
        results["sets"].append(row)
        rows.append([
            name + (" (refused)" if refused else ""), "%d+%d" % (len(pos), len(files) - len(pos)),
            size, ms(t_ours), ms(t_msgfmt) if t_msgfmt else "-",
            "%.1fx" % (t_msgfmt / t_ours) if t_msgfmt else "-",
            "%.2fx" % (t_ours / t_floor), "%d" % rss_kib if rss_kib else "-",
            "%.0f" % rss_limit_kib,
            "%.1fM" % (instr / 1e6) if instr else "-",
        ])
        if check:
            check_rows.append([
                name, ms(t_ours), ms(t_check), "%.2fx" % (t_check / t_ours),
                check.status, "%.1fM" % (instr / 1e6) if instr else "-",
                "%.1fM" % (check_instr / 1e6) if check_instr else "-",
                "%.2fx" % (check_instr / instr) if check_instr and instr else "-",
                ms(t_font) if t_font else "-",
                "%.2fx" % (t_font / t_check) if t_font else "-"])
        if ref_instr and instr:
            reference_rows.append([name, instr, ref_instr,
                                   "%+.3f %%" % (100.0 * (instr - ref_instr) / ref_instr)])
        print("  %s done" % name, file=sys.stderr)
    if args.outputs_only:
        return
    print()
    print("Project sets: median of %d runs after a warm-up, times in ms "
          "(files = PO + codepage files; input bytes = all of them)." % args.runs)
    print()
    print(table(["set", "files", "input bytes", "ours", "msgfmt", "msgfmt/us",
                 "us/floor", "peak RSS KiB", "RSS limit KiB", "our instr"], rows))
    print()
    for row in results["sets"]:
        if row["refused"]:
            print("%s refused (status %d): %s" % (row["set"], row["status"], row["message"]))
        if row["msgfmt_failures"]:
            print("%s: msgfmt failed on %d of %d files" % (row["set"], row["msgfmt_failures"],
                                                          row["po"]))
    print()
    if check_rows:
        print("checktranslations over the same sets (median of %d runs, alternated with the "
              "rest; its status is 1 where the set holds errors):" % args.runs)
        print()
        print(table(["set", "ours ms", "check ms", "check/ours", "check status",
                     "our instr", "check instr", "instr check/ours", "--font ms",
                     "font/check"], check_rows))
        print()
    if reference_rows:
        print("Our instructions against the reference build %s:" % args.reference_exe)
        print()
        print(table(["set", "ours", "reference", "difference"], reference_rows))
        print()


# --------------------------------------------------------------------------
# convtranslations over the sets


CONV_OPTIONS = ["--quiet", "--to", "auto", "--substitute"]


class ConvPerFile:
    """convtranslations --to auto --substitute once per PO file of a set, one
    after the other, as the CMake function's conversion steps run."""

    def __init__(self, exe, pos, maps):
        self.exe, self.pos, self.maps = exe, pos, maps
        self.failures = 0

    def instructions(self, exe):
        """Instructions (callgrind) of every file's process, summed: this
        command's, and the compiler's own process on each file alone."""
        work = tempfile.mkdtemp(prefix="mkt-bench-conv-vg-")
        try:
            conv = ours = 0
            for i, po in enumerate(self.pos):
                out = os.path.join(work, "%d-%s" % (i, os.path.basename(po)))
                conv += instructions([self.exe] + CONV_OPTIONS +
                                     ["--codepages", self.maps, po, "-o", out], work) or 0
                ours += instructions([exe, po], None) or 0
            return conv, ours
        finally:
            shutil.rmtree(work)

    def run(self):
        work = tempfile.mkdtemp(prefix="mkt-bench-conv-")
        try:
            total, failures = 0.0, 0
            for i, po in enumerate(self.pos):
                out = os.path.join(work, "%d-%s" % (i, os.path.basename(po)))
                seconds, status, _ = spawn([self.exe] + CONV_OPTIONS +
                                           ["--codepages", self.maps, po, "-o", out], work)
                total += seconds
                failures += status != 0
            self.failures = failures
        finally:
            shutil.rmtree(work)
        return total


class ConvBatch:
    """convtranslations --to auto --substitute over the PO files of a set in one
    process (-d DIR); files of the same name, which one folder cannot hold
    twice, go to one more process each."""

    def __init__(self, exe, pos, maps):
        self.exe, self.maps = exe, maps
        self.groups = []
        for po in pos:
            name = os.path.basename(po)
            group = next((g for g in self.groups
                          if all(os.path.basename(p) != name for p in g)), None)
            if group is None:
                group = []
                self.groups.append(group)
            group.append(po)
        self.status = 0

    def instructions(self):
        """Instructions (callgrind) of the batch's processes, summed."""
        work = tempfile.mkdtemp(prefix="mkt-bench-conv-batch-vg-")
        try:
            total = 0
            for i, group in enumerate(self.groups):
                out = os.path.join(work, str(i))
                os.mkdir(out)
                total += instructions([self.exe] + CONV_OPTIONS +
                                      ["--codepages", self.maps] + group + ["-d", out], work) or 0
            return total
        finally:
            shutil.rmtree(work)

    def run(self):
        work = tempfile.mkdtemp(prefix="mkt-bench-conv-batch-")
        try:
            total, worst = 0.0, 0
            for i, group in enumerate(self.groups):
                out = os.path.join(work, str(i))
                os.mkdir(out)
                seconds, status, _ = spawn([self.exe] + CONV_OPTIONS +
                                           ["--codepages", self.maps] + group + ["-d", out], work)
                total += seconds
                worst = max(worst, status)
            self.status = worst
        finally:
            shutil.rmtree(work)
        return total


def bench_conv(args, exe, results):
    """convtranslations over every PO file of each set, once per file (as the
    CMake function runs it) and in one batch, against the compiler on the set;
    the aim is at most twice the compiler's time for the batch."""
    sets_dir = os.path.join(args.corpus, "sets")
    if not os.path.isdir(sets_dir):
        return
    maps = os.path.join(REPO, "codepage", "maps")
    names = sorted(glob.glob(os.path.join(sets_dir, "*.txt")))
    if args.sets:
        names = [n for n in names if any(s in os.path.basename(n) for s in args.sets)]
    rows, verdicts, instruction_rows = [], [], []
    for path in names:
        name = os.path.basename(path)[:-4]
        with open(path) as f:
            files = [os.path.join(args.corpus, l.strip()) for l in f if l.strip()]
        pos = [f for f in files if f.lower().endswith("po")]
        conv = ConvPerFile(args.conv_exe, pos, maps)
        batch = ConvBatch(args.conv_exe, pos, maps)
        t_ours, t_conv, t_batch = alternate([Ours(exe, files), conv, batch], args.runs)
        # A batch ends with the worst status of its files: 1 when any failed.
        expected = 1 if conv.failures else 0
        # A batch that ends otherwise (status 2: a build without -d) proves nothing.
        valid = batch.status == expected
        met = valid and t_batch <= 2 * t_ours
        verdicts.append(met)
        # Instructions, side by side: the batch against the compiler on the
        # set (at most 1.5x), one process per file against the compiler's
        # own process on each file (at most 1.2x).
        i_ours = i_batch = i_file = i_ours_file = None
        if args.instructions and shutil.which("valgrind"):
            i_ours = instructions([exe] + files, None)
            i_batch = batch.instructions()
            i_file, i_ours_file = conv.instructions(exe)
            batch_ratio = i_batch / i_ours if i_ours else None
            file_ratio = i_file / i_ours_file if i_ours_file else None
            instruction_rows.append([
                name, "{:,}".format(i_ours), "{:,}".format(i_batch),
                "%.2fx" % batch_ratio if batch_ratio else "-",
                "met" if batch_ratio and batch_ratio <= 1.5 else "missed",
                "{:,}".format(i_ours_file), "{:,}".format(i_file),
                "%.2fx" % file_ratio if file_ratio else "-",
                "met" if file_ratio and file_ratio <= 1.2 else "missed"])
        results["conv"].append({"set": name, "po": len(pos), "ours_ms": t_ours * 1e3,
                                "conv_ms": t_conv * 1e3, "conv_failures": conv.failures,
                                "batch_ms": t_batch * 1e3, "batch_processes": len(batch.groups),
                                "batch_status": batch.status, "batch_met": met,
                                "ours_instructions": i_ours, "batch_instructions": i_batch,
                                "per_file_instructions": i_file,
                                "ours_per_file_instructions": i_ours_file})
        rows.append([name, len(pos), ms(t_ours), ms(t_conv), "%.2fx" % (t_conv / t_ours),
                     "%.2f" % (t_conv * 1e3 / len(pos)), ms(t_batch),
                     "%.2fx" % (t_batch / t_ours),
                     "met" if met else "missed" if valid else "invalid", conv.failures,
                     batch.status if batch.status == expected else
                     "%d (expected %d)" % (batch.status, expected)])
        print("  %s: convtranslations done" % name, file=sys.stderr)
    print("convtranslations --to auto --substitute over the PO files of each set (median of %d "
          "runs, alternated with the compiler): once per file, one after the other, as the CMake "
          "function runs it, and in one batch (-d DIR), against mktranslations on the set; files "
          "it refuses (CJK, no map) count with their time:" % args.runs)
    print()
    print(table(["set", "PO files", "ours ms", "per file ms", "per file/ours", "ms per file",
                 "batch ms", "batch/ours", "batch <= 2x ours", "refused files", "batch status"],
                rows))
    print()
    if instruction_rows:
        print("Instructions (callgrind): the batch against mktranslations on the set, and one "
              "convtranslations process per PO file against one mktranslations process per "
              "PO file, each summed over the set:")
        print()
        print(table(["set", "ours", "batch", "batch/ours", "<= 1.5x", "ours per file",
                     "conv per file", "per file/ours", "<= 1.2x"], instruction_rows))
        print()
    if verdicts:
        print("Target: convtranslations over a set (one batch) costs no more than 2x the "
              "compiler's time on it: %s (met on %d of %d sets)." %
              ("met" if all(verdicts) else "MISSED", sum(verdicts), len(verdicts)))
        print()


# --------------------------------------------------------------------------
# Generated input

WORDS = ("file files folder open save close cancel delete copy paste cut undo redo "
         "find replace next previous all none select view window help about quit "
         "preferences settings option options name type size date modified error "
         "warning could not be read written the a an of to in for with from on at "
         "by is are was new old current default remote local branch commit merge "
         "changes change compare left right middle line lines text show hide "
         "status version update install remove user users group path directory "
         "please try again later unknown invalid missing empty full enable disable "
         "%s %d %1$s %2$s").split()


def phrase(rng, mean_words):
    n = max(1, min(40, int(rng.expovariate(1.0 / mean_words)) + 1))
    text = " ".join(rng.choice(WORDS) for _ in range(n))
    return text[0].upper() + text[1:]


def po_string(keyword, text, width=76):
    """The keyword line, wrapped like gettext tools wrap long strings."""
    if len(text) + len(keyword) + 3 <= width:
        return '%s "%s"\n' % (keyword, text)
    out = ['%s ""\n' % keyword]
    words = text.split(" ")
    line = ""
    for w in words:
        if line and len(line) + len(w) + 1 > width - 2:
            out.append('"%s "\n' % line)
            line = w
        else:
            line = w if not line else line + " " + w
    out.append('"%s"\n' % line)
    return "".join(out)


def make_msgids(count, seed):
    rng = random.Random(seed)
    seen, ids = set(), []
    while len(ids) < count:
        text = phrase(rng, 2.5)
        if text not in seen:
            seen.add(text)
            ids.append(text)
    return ids


def short_msgids(count):
    """Distinct IDs of about 9 bytes with translations of at most 4, so that
    4,800 of them fit the archive's 64 KiB blocks."""
    ids = ["%s %d" % (WORDS[i % len(WORDS)][:4], i) for i in range(count)]
    return ids, {msgid: "%x" % i for i, msgid in enumerate(ids)}


def write_po(path, language, msgids, seed, order="random", translations=None):
    """A catalog of msgids in random, sorted (byte-wise) or reverse order;
    translations, when given, maps each msgid to its msgstr."""
    rng = random.Random(seed)
    if order == "random":
        listed = list(msgids)
        rng.shuffle(listed)  # as sources list them
    else:
        listed = sorted(msgids, reverse=(order == "reverse"))
    with open(path, "w") as f:
        f.write('# Generated catalog for the benchmark.\n#\nmsgid ""\nmsgstr ""\n'
                '"Project-Id-Version: bench 1.0\\n"\n"Language: %s\\n"\n'
                '"MIME-Version: 1.0\\n"\n'
                '"Content-Type: text/plain; charset=ISO-8859-1\\n"\n'
                '"Content-Transfer-Encoding: 8bit\\n"\n\n' % language)
        out = []
        for i, msgid in enumerate(listed):
            out.append("#: src/module%d.c:%d\n" % (i % 37, 10 + i))
            if "%" in msgid:
                out.append("#, c-format\n")
            out.append(po_string("msgid", msgid))
            out.append(po_string("msgstr", translations[msgid] if translations
                                 else phrase(rng, 2.7)))
            out.append("\n")
        f.write("".join(out))


SIZES = (1000, 2000, 4000, 8000, 16000, 32000, 64000)
SMALL_REVERSE_SIZES = (600, 1200, 2400, 4800)
LANGUAGES = (1, 10, 50, 100, 1000)


def generated_cases(work, pool_size=64000):
    """(label, files, series, doubling) of every generated case, written into
    work. doubling is the factor of input to the row above in log2 units."""
    cases = []
    pool = make_msgids(pool_size, 1)
    for order in ("random", "sorted", "reverse"):
        prev = None
        for n in SIZES:
            p = os.path.join(work, "%s-%d" % (order, n))
            os.mkdir(p)
            write_po(os.path.join(p, "de.po"), "de", pool[:n], n, order)
            cases.append(("1 language x %d %s" % (n, order), [os.path.join(p, "de.po")],
                          order, math.log2(n / prev) if prev else None))
            prev = n
    # Reverse order within the format's limits, where inserts into a sorted
    # array would be quadratic.
    short, translations = short_msgids(max(SMALL_REVERSE_SIZES))
    prev = None
    for n in SMALL_REVERSE_SIZES:
        p = os.path.join(work, "small-reverse-%d" % n)
        os.mkdir(p)
        write_po(os.path.join(p, "de.po"), "de", short[:n], n, "reverse", translations)
        cases.append(("1 language x %d reverse" % n, [os.path.join(p, "de.po")],
                      "small reverse", math.log2(n / prev) if prev else None))
        prev = n
    base = pool[:2000]
    langs = ["l%04d" % i for i in range(max(LANGUAGES))]
    prev = None
    for k in LANGUAGES:
        p = os.path.join(work, "langs-%d" % k)
        os.mkdir(p)
        files = []
        for i, lang in enumerate(langs[:k]):
            f = os.path.join(p, lang + ".po")
            write_po(f, lang, base, 1000 + i)
            files.append(f)
        cases.append(("%d languages x 2000" % k, files, "languages",
                      math.log2(k / prev) if prev else None))
        prev = k
    return cases


def beyond_cases(work):
    """The catalogs beyond the format's limits, each timed against msgfmt."""
    cases = []
    for label, count, order, seed in (("55,000 messages random", 55000, "random", 2),
                                      ("200,000 messages random", 200000, "random", 3),
                                      ("800,000 IDs descending", 800000, "reverse", 4)):
        p = os.path.join(work, "beyond-%d-%s" % (count, order))
        os.mkdir(p)
        big = os.path.join(p, "de.po")
        write_po(big, "de", make_msgids(count, seed), count, order)
        cases.append((label, [big], p))
    return cases


# Target of each beyond-the-limits case: our time at most this share of msgfmt's.
BEYOND_TARGET = {"55,000 messages random": 1.0, "200,000 messages random": 0.3,
                 "800,000 IDs descending": 0.4}
DOUBLING_TARGET = 2.2
# Per series where it is tighter.
SERIES_DOUBLING_TARGET = {"small reverse": 2.15}


def save_outputs(ours, directory, name, work=None):
    """Runs ours once and keeps its archive, status and messages under name
    (the generated cases' folder replaced by WORK in the messages)."""
    safe = name.replace(" ", "_").replace(",", "")
    ours.run(os.path.join(directory, safe + ".dat"))
    text = ours.stderr if work is None else ours.stderr.replace(work, "WORK")
    with open(os.path.join(directory, safe + ".txt"), "w") as f:
        f.write("status %d\n%s" % (ours.status, text))


def bench_scaling(args, exe, have_msgfmt, results):
    work = tempfile.mkdtemp(prefix="mkt-bench-gen-")
    try:
        runs = args.runs
        cases = generated_cases(work)
        rows, prev = [], {}
        for label, files, series, doubling in cases:
            ours = Ours(exe, files)
            if args.save_archives:
                save_outputs(ours, args.save_archives, label, work)
            if args.outputs_only:
                t, instr, rss = 0.0, None, None
                if not args.save_archives:
                    ours.run()
            else:
                t = alternate([ours], runs)[0]
                instr = instructions([exe] + files, None)
                rss = ours.peak_rss()
            size = sum(os.path.getsize(f) for f in files)
            growth, per_doubling = "", None
            if series in prev and instr and prev[series][1]:
                g = instr / prev[series][1]
                per_doubling = g ** (1.0 / doubling)
                growth = "%.2fx" % g if doubling == 1 else "%.2fx (%.2fx per doubling)" % (
                    g, per_doubling)
            prev[series] = (t, instr)
            limit = 2 * size / 1024.0 + 4096
            results["scaling"].append({
                "case": label, "series": series, "bytes": size, "ours_ms": t * 1e3,
                "instructions": instr, "per_doubling": per_doubling,
                "status": ours.status, "rss_kib": rss, "rss_limit_kib": limit,
                "message": first_error(ours.stderr)})
            rows.append([label + (" (refused)" if ours.status == REFUSED_STATUS else ""),
                         size, ms(t), "%.1fM" % (instr / 1e6) if instr else "-", growth,
                         "%d" % rss if rss else "-", "%.0f" % limit])
            print("  %s done" % label, file=sys.stderr)
        if not args.outputs_only:
            print("Scaling on generated input, median of %d runs; growth = instructions "
                  "against the row above in the same series." % runs)
            print()
            print(table(["input", "bytes", "ours ms", "instructions", "growth",
                         "peak RSS KiB", "RSS limit KiB"], rows))
            print()
            for row in results["scaling"]:
                if row["status"] == REFUSED_STATUS:
                    print("%s refused: %s" % (row["case"], row["message"]))
            print()

        for label, files, p in beyond_cases(work):
            ours = Ours(exe, files)
            if args.save_archives:
                save_outputs(ours, args.save_archives, label, work)
            if args.outputs_only:
                medians = [0.0, None]
                if not args.save_archives:
                    ours.run()
            else:
                commands = [ours]
                if have_msgfmt:
                    commands.append(MsgfmtPerFile(files, p))
                medians = alternate(commands, max(3, runs // 3))
            ok = (ours.status == REFUSED_STATUS and not ours.archive_written
                  and first_error(ours.stderr).startswith("ERROR: The archive cannot hold"))
            size = os.path.getsize(files[0])
            results["beyond"].append({
                "case": label, "bytes": size, "ours_ms": medians[0] * 1e3,
                "msgfmt_ms": medians[1] * 1e3 if have_msgfmt and medians[1] else None,
                "status": ours.status, "message": first_error(ours.stderr),
                "archive_written": ours.archive_written, "ok": ok,
                "instructions": None if args.outputs_only else instructions([exe] + files, None),
                "rss_kib": None if args.outputs_only else ours.peak_rss(),
                "rss_limit_kib": 2 * size / 1024.0 + 4096})
            print("  %s done" % label, file=sys.stderr)
            if args.outputs_only:
                continue
            print("%s (%d bytes): status %d, archive %s, message: %s"
                  % (label, size, ours.status,
                     "written" if ours.archive_written else "not written",
                     first_error(ours.stderr) or "(none)"))
            line = "  refused in %s ms" % ms(medians[0])
            if have_msgfmt and medians[1]:
                line += "; msgfmt compiles it in %s ms (ours/msgfmt %.2f)" % (
                    ms(medians[1]), medians[0] / medians[1])
            print(line)
            print("  refusal %s" % ("as expected" if ok else "NOT AS EXPECTED"))
            print()
    finally:
        shutil.rmtree(work)


# --------------------------------------------------------------------------


def machine():
    model = "unknown"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    mem = "unknown"
    try:
        with open("/proc/meminfo") as f:
            kb = int(f.readline().split()[1])
            mem = "%.1f GiB" % (kb / 1024.0 / 1024.0)
    except (OSError, ValueError, IndexError):
        pass
    return {"nproc": os.cpu_count(), "cpu": model, "memory": mem}


# --------------------------------------------------------------------------
# splittranslations: sets too big for one archive


class Split(Ours):
    """splittranslations over a list of files, in a fresh directory per run
    (the joined file lands there as translations.dat)."""


def split_parts(split_exe, files):
    """The number of parts splittranslations cuts the files into, or None."""
    proc = subprocess.run([split_exe, "--parts"] + files, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True)
    return int(proc.stdout) if proc.returncode == 0 else None


def write_languages(folder, count, msgids, seed):
    """count PO files l0000.po ... of msgids each, in random order."""
    os.mkdir(folder)
    files = []
    for i in range(count):
        path = os.path.join(folder, "l%04d.po" % i)
        write_po(path, "l%04d" % i, msgids, seed + i)
        files.append(path)
    return files


def split_firsts(split_exe, files):
    """The first message ID of each part of the joined file splittranslations
    writes of files: the parts are ranges of the sorted IDs, each starting
    there."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "joined.dat")
        subprocess.run([split_exe, "-o", out] + files, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        with open(out, "rb") as f:
            data = f.read()

    def u16(at):
        return int.from_bytes(data[at:at + 2], "big")

    firsts, pos = [], 0
    while pos < len(data):
        # The first record of the part's message block, after its count.
        at = (pos + directory_end(u16(pos + LANGUAGE_COUNT_OFFSET)) +
              u16(pos + LANGUAGE_NAMES_SIZE_OFFSET) +
              u16(pos + CODEPAGE_NAMES_SIZE_OFFSET) + MESSAGE_COUNT_SIZE)
        length = u16(at)
        firsts.append(data[at + STRING_LENGTH_SIZE:at + STRING_LENGTH_SIZE + length - 1])
        pos += archive_length(data, pos)
    return firsts


def po_msgid(block):
    """The msgid of one entry (a block of lines) of a generated catalog."""
    text, inside = [], False
    for line in block.split("\n"):
        if line.startswith("msgid "):
            inside = True
            line = line[6:]
        elif line.startswith("msgstr"):
            break
        elif not inside or not line.startswith('"'):
            continue
        text.append(line.strip()[1:-1])
    return "".join(text)


def part_files(files, firsts, folder):
    """Each generated catalog cut into parts as splittranslations cuts it, at
    the parts' first message IDs firsts: per part a folder of PO files of the
    same names with the header and the entries of that part's message IDs.
    Returns the file lists, by part."""
    parts = len(firsts)
    out = [[] for _ in range(parts)]
    for p in range(parts):
        os.makedirs(os.path.join(folder, str(p)))
    for path in files:
        with open(path, encoding="latin-1") as f:
            blocks = f.read().split("\n\n")
        header, entries = blocks[0], [b for b in blocks[1:] if b.strip()]
        kept = [[header] for _ in range(parts)]
        for block in entries:
            kept[bisect.bisect_right(firsts, po_msgid(block).encode("latin-1")) - 1].append(block)
        for p in range(parts):
            target = os.path.join(folder, str(p), os.path.basename(path))
            with open(target, "w", encoding="latin-1") as f:
                f.write("\n\n".join(kept[p]) + "\n")
            out[p].append(target)
    return out


class PartsCompiled:
    """mktranslations once per part, on that part's PO files."""

    def __init__(self, exe, parts):
        self.runs = [Ours(exe, files) for files in parts]

    def run(self):
        return sum(r.run() for r in self.runs)


SPLIT_SERIES = (10000, 20000, 40000, 80000)  # messages, in 4 languages
SPLIT_TARGET = 1.5  # splittranslations on a set that fits: at most this times the compiler


def bench_split(args, exe, results):
    """splittranslations on generated sets beyond the archive's limits (50,000
    messages x 40 languages, 70,000 distinct IDs), a size series whose
    instructions must grow linearly, and against the compiler on the same
    entries where they fit: the corpus sets that fit and generated ones."""
    split_exe = os.path.join(os.path.abspath(args.build), "split", "splittranslations")
    if not os.access(split_exe, os.X_OK):
        print("No splittranslations at %s: its figures are skipped." % split_exe)
        return
    work = tempfile.mkdtemp(prefix="mkt-bench-split-")
    figures = {"big": [], "series": [], "fits": []}
    results["split"] = figures
    try:
        runs = max(3, args.runs // 3)
        pool = make_msgids(80000, 5)
        big = [("50,000 messages x 40 languages",
                write_languages(os.path.join(work, "m50k-l40"), 40, pool[:50000], 100)),
               ("70,000 distinct IDs",
                write_languages(os.path.join(work, "ids70k"), 1, pool[:70000], 200))]
        rows = []
        for label, files in big:
            split = Split(split_exe, files)
            parts = split_parts(split_exe, files)
            compiled = PartsCompiled(exe, part_files(files, split_firsts(split_exe, files), os.path.join(
                work, "parts-" + label.replace(" ", "").replace(",", ""))))
            t, t_parts = alternate([split, compiled], runs)
            ok = all(r.status == 0 for r in compiled.runs)
            rss = split.peak_rss()
            size = sum(os.path.getsize(f) for f in files)
            figures["big"].append({"case": label, "bytes": size, "split_ms": t * 1e3,
                                   "parts": parts, "status": split.status, "rss_kib": rss,
                                   "parts_ms": t_parts * 1e3, "parts_compiled": ok,
                                   "ratio": t / t_parts, "met": t / t_parts <= SPLIT_TARGET})
            rows.append([label, size, parts, split.status, ms(t), ms(t_parts),
                         "%.2fx" % (t / t_parts) if ok else "refused",
                         "met" if ok and t / t_parts <= SPLIT_TARGET else "MISSED",
                         "%d" % rss if rss else "-"])
            print("  split: %s done" % label, file=sys.stderr)
        print("splittranslations on generated sets beyond one archive, against mktranslations "
              "run once per part on the part's PO files (the same entries, where they fit; "
              "median of %d runs; target: at most %.1fx):" % (runs, SPLIT_TARGET))
        print()
        print(table(["input", "bytes", "parts", "status", "split ms", "parts ms",
                     "split/parts", "target", "peak RSS KiB"], rows))
        print()

        rows, prev = [], None
        for n in SPLIT_SERIES:
            files = write_languages(os.path.join(work, "series-%d" % n), 4, pool[:n], 300)
            split = Split(split_exe, files)
            parts = split_parts(split_exe, files)
            per_part = part_files(files, split_firsts(split_exe, files),
                                  os.path.join(work, "series-parts-%d" % n))
            t = alternate([split], runs)[0]
            instr = instructions([split_exe] + files, None) if args.instructions else None
            i_parts = (sum(instructions([exe] + f, None) or 0 for f in per_part)
                       if args.instructions else None)
            growth = "%.2fx" % (instr / prev) if instr and prev else ""
            ratio = instr / i_parts if instr and i_parts else None
            figures["series"].append({"messages": n, "languages": 4, "split_ms": t * 1e3,
                                      "instructions": instr,
                                      "growth": instr / prev if instr and prev else None,
                                      "parts": parts, "parts_instructions": i_parts,
                                      "ratio": ratio})
            rows.append(["%d x 4 languages" % n, parts, ms(t),
                         "{:,}".format(instr) if instr else "-", growth,
                         "{:,}".format(i_parts) if i_parts else "-",
                         "%.2fx" % ratio if ratio else "-",
                         ("met" if ratio <= SPLIT_TARGET else "MISSED") if ratio else "-"])
            prev = instr
            print("  split: series %d done" % n, file=sys.stderr)
        print("splittranslations, size series (median of %d runs; growth = instructions "
              "against the row above, for twice the input; linear is 2.00x), and "
              "mktranslations once per part on the part's PO files, instructions summed:"
              % runs)
        print()
        print(table(["input", "parts", "ms", "instructions", "growth", "parts instr",
                     "split/parts", "<= %.1fx" % SPLIT_TARGET], rows))
        print()

        # Where the set fits, the same entries through both commands.
        fitting = []
        sets_dir = os.path.join(args.corpus, "sets")
        for path in sorted(glob.glob(os.path.join(sets_dir, "*.txt"))):
            with open(path) as f:
                files = [os.path.join(args.corpus, l.strip()) for l in f if l.strip()]
            fitting.append((os.path.basename(path)[:-4], files))
        fitting.append(("2,000 messages x 10 languages",
                        write_languages(os.path.join(work, "fit-2k-l10"), 10, pool[:2000], 400)))
        fitting.append(("2,000 messages x 100 languages",
                        write_languages(os.path.join(work, "fit-2k-l100"), 100, pool[:2000], 500)))
        rows = []
        for label, files in fitting:
            if split_parts(split_exe, files) != 1:
                continue
            ours, split = Ours(exe, files), Split(split_exe, files)
            t_ours, t_split = alternate([ours, split], args.runs)
            i_ours = instructions([exe] + files, None) if args.instructions else None
            i_split = instructions([split_exe] + files, None) if args.instructions else None
            ratio = i_split / i_ours if i_ours and i_split else t_split / t_ours
            figures["fits"].append({"case": label, "ours_ms": t_ours * 1e3,
                                    "split_ms": t_split * 1e3, "ours_instructions": i_ours,
                                    "split_instructions": i_split, "ratio": ratio,
                                    "met": ratio <= SPLIT_TARGET})
            rows.append([label, ms(t_ours), ms(t_split), "%.2fx" % (t_split / t_ours),
                         "{:,}".format(i_ours) if i_ours else "-",
                         "{:,}".format(i_split) if i_split else "-",
                         "%.2fx" % (i_split / i_ours) if i_ours and i_split else "-",
                         "met" if ratio <= SPLIT_TARGET else "MISSED"])
            print("  split: %s done" % label, file=sys.stderr)
        print("splittranslations against mktranslations on sets that fit (the same archive; "
              "median of %d runs; target: at most %.1fx, by instructions where valgrind "
              "counts them):" % (args.runs, SPLIT_TARGET))
        print()
        print(table(["set", "ours ms", "split ms", "split/ours", "our instr", "split instr",
                     "instr split/ours", "target"], rows))
        print()
    finally:
        shutil.rmtree(work)


def bench_start(args, exe, results):
    """Our run without arguments against a static do-nothing C++ program."""
    compiler = shutil.which("g++") or shutil.which("c++")
    if not compiler:
        print("No C++ compiler: the start-up comparison is skipped.")
        return
    work = tempfile.mkdtemp(prefix="mkt-bench-start-")
    try:
        src = os.path.join(work, "nothing.cpp")
        with open(src, "w") as f:
            f.write("int main() { return 0; }\n")
        nothing = os.path.join(work, "nothing")
        built = subprocess.run([compiler, "-O2", "-static", "-o", nothing, src],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if built.returncode != 0:
            print("A static program cannot be linked here: the start-up comparison is skipped.")
            return

        class Plain:
            def __init__(self, argv):
                self.argv = argv

            def run(self):
                return spawn(self.argv, work)[0]

        medians = alternate([Plain([exe]), Plain([nothing])], max(args.runs, 51))
        results["start"] = {"ours_ms": medians[0] * 1e3, "nothing_ms": medians[1] * 1e3,
                            "ours_instructions": instructions([exe], work),
                            "nothing_instructions": instructions([nothing], work)}
        print("No arguments: ours %.3f ms, a static do-nothing C++ program %.3f ms (%.2fx)"
              % (medians[0] * 1e3, medians[1] * 1e3, medians[0] / medians[1]))
        print()
    finally:
        shutil.rmtree(work)



# --------------------------------------------------------------------------
# The loader against GNU libintl (bench/lookup/*.c): open + first lookup,
# lookups per call, and a whole process run, on the same catalogs.

LOOKUP_DIR = os.path.join(REPO, "bench", "lookup")


def build_lookup_programs(args, work):
    """(loader_bench, intl_bench, links_cxx_runtime) or None, built in work
    with the C compiler against the build's loader."""
    cc = shutil.which("gcc") or shutil.which("cc")
    if not cc:
        print("No C compiler: the libintl comparison is skipped.")
        return None
    loader_dir = os.path.join(os.path.abspath(args.build), "loader")
    library = os.path.join(loader_dir, "libmkt_loader.a")
    if not os.path.exists(library):
        print("No %s: the libintl comparison is skipped." % library)
        return None
    flags = [cc, "-O2", "-std=c99", "-D_POSIX_C_SOURCE=200809L", "-I", REPO, "-I", LOOKUP_DIR]
    loader = os.path.join(work, "loader_bench")
    built = None
    # A loader that needs no C++ runtime links without it.
    for extra in ([], ["-lstdc++"]):
        run = subprocess.run(flags + ["-o", loader, os.path.join(LOOKUP_DIR, "loader_bench.c"),
                                      library] + extra,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if run.returncode == 0:
            built = extra
            break
    intl = os.path.join(work, "intl_bench")
    run = subprocess.run(flags + ["-o", intl, os.path.join(LOOKUP_DIR, "intl_bench.c")],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if built is None or run.returncode != 0:
        print("The lookup programs do not build: the libintl comparison is skipped.")
        return None
    ldd = subprocess.run(["ldd", loader], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    links_cxx = bool(built) or b"libstdc++" in ldd.stdout
    return loader, intl, links_cxx


def lookup_catalogs(args, exe, work):
    """(name, archive, code, locale dir, domain, msgids) of meld's ru and a
    generated 2k catalog: a one-language archive and a .mo from the same PO
    file. The message IDs are those without context that both translate."""
    out = []
    sources = []
    meld_ru = os.path.join(args.corpus, "po", "meld", "ru.po")
    utf8_map = os.path.join(args.corpus, "codepages", "extra", "utf-8.cp")
    if os.path.exists(meld_ru) and os.path.exists(utf8_map):
        sources.append(("meld ru", "ru", meld_ru, [utf8_map]))
    else:
        print("No meld/ru.po in the corpus: that catalog is left out.")
    generated = os.path.join(work, "generated-de.po")
    write_po(generated, "de", make_msgids(2000, 2000), 20)
    sources.append(("generated 2k", "de", generated, []))
    for name, code, po, maps in sources:
        folder = os.path.join(work, code)
        os.makedirs(folder, exist_ok=True)
        shutil.copyfile(po, os.path.join(folder, code + ".po"))
        run = subprocess.run([exe, code + ".po"] + maps, cwd=folder,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        locale_dir = os.path.join(work, "locale-" + code)
        mo_dir = os.path.join(locale_dir, code, "LC_MESSAGES")
        os.makedirs(mo_dir, exist_ok=True)
        mo = subprocess.run(["msgfmt", "-o", os.path.join(mo_dir, "bench.mo"), po],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if run.returncode != 0 or mo.returncode != 0:
            print("%s does not compile with both tools: left out." % name)
            continue
        archive = os.path.join(folder, "translations.dat")
        out.append((name, archive, code, locale_dir, "bench", entry_ids(archive)))
    return out


POLISH_RULE = ("nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && "
               "(n%100<10 || n%100>=20) ? 1 : 2);")


def write_plural_po(path, count, seed):
    """A Polish catalog of count plural entries."""
    rng = random.Random(seed)
    ids = make_msgids(count, seed)
    with open(path, "w") as f:
        f.write('msgid ""\nmsgstr ""\n"Language: pl\\n"\n'
                '"Content-Type: text/plain; charset=UTF-8\\n"\n'
                '"Plural-Forms: %s\\n"\n\n' % POLISH_RULE)
        for msgid in ids:
            f.write(po_string("msgid", "%d " + msgid))
            f.write(po_string("msgid_plural", "%d " + msgid + "s"))
            for form in range(3):
                f.write(po_string("msgstr[%d]" % form, "%d " + phrase(rng, 2.7)))
            f.write("\n")


def plural_pairs(po):
    """(singular, plural) of every plural entry of a PO file without context
    (the generated one and meld's ru keep to one line per string)."""
    pairs, singular = [], None
    context = False
    with open(po, "rb") as f:
        for line in f:
            if line.startswith(b"msgctxt "):
                context = True
            elif line.startswith(b"msgid "):
                singular = line[7:].rstrip()[:-1]
            elif line.startswith(b"msgid_plural ") and singular and not context:
                pairs.append((singular, line[14:].rstrip()[:-1]))
            elif not line.strip():
                singular, context = None, False
    unescape = lambda b: b.replace(b'\\"', b'"').replace(b"\\\\", b"\\")
    return [(unescape(a), unescape(b)) for a, b in pairs]


def bench_plurals(args, exe, loader, intl, work, figures):
    """Plural lookups: mkt_lookup_plural on an archive made through the
    preparation step against ngettext on a .mo of the same PO file."""
    conv = os.path.join(os.path.dirname(os.path.dirname(exe)), "conv", "convtranslations")
    if not os.path.exists(conv):
        print("No convtranslations: the plural lookups are skipped.")
        return
    sources = []
    meld_ru = os.path.join(args.corpus, "po", "meld", "ru.po")
    if os.path.exists(meld_ru):
        sources.append(("meld ru", "ru", meld_ru))
    generated = os.path.join(work, "generated-pl.po")
    write_plural_po(generated, 300, 300)
    sources.append(("generated 300 pl", "pl", generated))
    figures["plurals"] = []
    for name, code, po in sources:
        folder = os.path.join(work, "plural-" + code)
        os.makedirs(folder, exist_ok=True)
        prepared = os.path.join(folder, code + ".po")
        utf8_map = os.path.join(args.corpus, "codepages", "extra", "utf-8.cp")
        steps = [[conv, "--plurals", "--quiet", po, "-o", prepared], [exe, prepared, utf8_map]]
        mo_dir = os.path.join(work, "plural-locale-" + code, code, "LC_MESSAGES")
        os.makedirs(mo_dir, exist_ok=True)
        steps.append(["msgfmt", "-o", os.path.join(mo_dir, "bench.mo"), po])
        if any(subprocess.run(step, cwd=folder, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode != 0 for step in steps):
            print("%s does not go through the preparation step and both tools: left out." % name)
            continue
        pairs = plural_pairs(po)
        listed = os.path.join(folder, "pairs")
        write_ids(listed, [text for pair in pairs for text in pair])
        rounds = str(max(1, 400000 // len(pairs)))
        archive = os.path.join(folder, "translations.dat")
        ours = run_number([loader, archive, code, "plurals", listed, rounds], code)
        theirs = run_number([intl, os.path.join(work, "plural-locale-" + code), "bench",
                             "plurals", listed, rounds], code)
        row = {"catalog": name, "entries": len(pairs),
               "loader_ns": median_of([loader, archive, code, "plurals", listed, rounds],
                                      code, 5),
               "intl_ns": median_of([intl, os.path.join(work, "plural-locale-" + code),
                                     "bench", "plurals", listed, rounds], code, 5),
               "loader_hits": int(ours[1]), "intl_hits": int(theirs[1])}
        figures["plurals"].append(row)


def entry_ids(archive):
    """The message IDs of the archive's entries without context."""
    sys.path.insert(0, os.path.join(REPO, "python"))
    try:
        from mktranslations import Archive
    finally:
        sys.path.pop(0)
    a = Archive.open(archive)
    ids = a.message_ids
    return sorted({ids[e.message_index] for e in a.entries(0) if not e.context})


def write_ids(path, ids):
    with open(path, "wb") as f:
        f.write(b"".join(i + b"\0" for i in ids))


def run_number(argv, env_code):
    env = dict(os.environ, LANGUAGE=env_code, LC_ALL=INTL_LOCALE)
    out = subprocess.run(argv, stdout=subprocess.PIPE, env=env, check=True).stdout
    return out.decode().split()


INTL_LOCALE = "C.UTF-8"


def median_of(argv, code, runs):
    return statistics.median(float(run_number(argv, code)[0]) for _ in range(runs))


def bench_libintl(args, exe, results):
    """Open, lookups and whole runs of the loader against libintl."""
    if not shutil.which("msgfmt"):
        print("No msgfmt: the libintl comparison is skipped.")
        return
    work = tempfile.mkdtemp(prefix="mkt-bench-intl-")
    saved = {k: os.environ.get(k) for k in ("LANGUAGE", "LC_ALL")}
    try:
        programs = build_lookup_programs(args, work)
        if not programs:
            return
        loader, intl, links_cxx = programs
        runs = max(args.runs, 21)
        figures = {"links_cxx_runtime": links_cxx, "catalogs": []}
        for name, archive, code, locale_dir, domain, ids in lookup_catalogs(args, exe, work):
            listed = os.path.join(work, code + ".ids")
            write_ids(listed, ids)
            found = run_number([intl, locale_dir, domain, "filter", listed], code)
            hits = [ids[int(i)] for i in found]
            misses = [m + b"\x01" if k % 10 == 0 else m for k, m in enumerate(hits)]
            write_ids(listed, hits)
            missed = os.path.join(work, code + ".misses")
            write_ids(missed, misses)
            first = os.fsdecode(hits[0])
            row = {"catalog": name, "entries": len(hits)}
            # Open + first lookup, in ns, measured inside each process.
            row["loader_first_us"] = median_of([loader, archive, code, "first", first], code,
                                               runs) / 1e3
            row["intl_first_us"] = median_of([intl, locale_dir, domain, "first", first], code,
                                             runs) / 1e3
            rounds = str(max(1, 400000 // len(hits)))
            for label, path in (("hits", listed), ("misses", missed)):
                row["loader_%s_ns" % label] = median_of(
                    [loader, archive, code, "lookups", path, rounds], code, 5)
                row["intl_%s_ns" % label] = median_of(
                    [intl, locale_dir, domain, "lookups", path, rounds], code, 5)

            class Once:
                def __init__(self, argv):
                    self.argv = argv

                def run(self):
                    return spawn(self.argv, work)[0]

            os.environ["LANGUAGE"], os.environ["LC_ALL"] = code, INTL_LOCALE
            whole = alternate([Once([loader, archive, code, "once", first]),
                               Once([intl, locale_dir, domain, "once", first])], runs)
            row["loader_whole_ms"], row["intl_whole_ms"] = whole[0] * 1e3, whole[1] * 1e3
            row["locale_dir"], row["first"] = locale_dir, first
            figures["catalogs"].append(row)
        bench_plurals(args, exe, loader, intl, work, figures)
        bench_python(args, exe, work, runs, figures)
        meld = os.path.join(args.corpus, "sets", "meld-31.txt")
        if os.path.exists(meld):
            folder = os.path.join(work, "meld-31")
            os.makedirs(folder)
            with open(meld) as f:
                files = [os.path.join(args.corpus, line.strip()) for line in f if line.strip()]
            subprocess.run([exe] + files, cwd=folder, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            archive = os.path.join(folder, "translations.dat")
            if os.path.exists(archive):
                figures["meld31_open_us"] = median_of([loader, archive, "ru", "open"], "ru",
                                                      runs) / 1e3
                figures["meld31_open_one_us"] = median_of(
                    [loader, archive, "ru", "open-one"], "ru", runs) / 1e3
                ru = [r for r in figures["catalogs"] if r["catalog"] == "meld ru"]
                if ru:
                    # Open + first lookup + exit of meld-31's archive with
                    # ru asked alone, against libintl on meld's ru.mo.
                    os.environ["LANGUAGE"], os.environ["LC_ALL"] = "ru", INTL_LOCALE
                    first = ru[0]["first"]
                    whole = alternate(
                        [Once([loader, archive, "ru", "once-one", first]),
                         Once([intl, ru[0]["locale_dir"], "bench", "once", first])], runs)
                    figures["meld31_one"] = {
                        "loader_first_us": median_of(
                            [loader, archive, "ru", "first-one", first], "ru", runs) / 1e3,
                        "intl_first_us": ru[0]["intl_first_us"],
                        "loader_whole_ms": whole[0] * 1e3, "intl_whole_ms": whole[1] * 1e3}
        results["libintl"] = figures
        print_libintl(figures)
    finally:
        for k, v in saved.items():
            if v is None:
                os.environ.pop(k, None)
            else:
                os.environ[k] = v
        shutil.rmtree(work)


# One timed run in a fresh interpreter: the imports first, untimed; then the
# open and 1,000 lookups; prints the microseconds.
PYTHON_OURS = """
import sys, time
sys.path.insert(0, sys.argv[1])
from mktranslations import Archive
ids = open(sys.argv[3], "rb").read().split(b"\\0")[:-1]
start = time.perf_counter()
a = Archive.open(sys.argv[2])
language = a.find_language(sys.argv[4])
for i in range(1000):
    a.lookup(language, ids[i % len(ids)])
print((time.perf_counter() - start) * 1e6)
"""
PYTHON_GETTEXT = """
import sys, time, gettext
ids = [i.decode() for i in open(sys.argv[3], "rb").read().split(b"\\0")[:-1]]
start = time.perf_counter()
t = gettext.translation("bench", sys.argv[2], [sys.argv[4]])
for i in range(1000):
    t.gettext(ids[i % len(ids)])
print((time.perf_counter() - start) * 1e6)
"""
PYTHON_IMPORT = """
import sys, time
sys.path.insert(0, sys.argv[1])
start = time.perf_counter()
import mktranslations
middle = time.perf_counter()
import gettext
print((middle - start) * 1e6, (time.perf_counter() - middle) * 1e6)
"""


def bench_python(args, exe, work, runs, figures):
    """The Python package against Python's gettext: open + 1,000 lookups in
    meld's ru, from its one-language archive and from meld-31's, against
    gettext.translation on the .mo of the same PO file; and the import."""
    meld_ru = os.path.join(args.corpus, "po", "meld", "ru.po")
    meld = os.path.join(args.corpus, "sets", "meld-31.txt")
    utf8_map = os.path.join(args.corpus, "codepages", "extra", "utf-8.cp")
    if not (os.path.exists(meld_ru) and os.path.exists(meld)):
        print("No meld in the corpus: the Python comparison is skipped.")
        return
    folder = os.path.join(work, "python")
    os.makedirs(os.path.join(folder, "one"))
    os.makedirs(os.path.join(folder, "all"))
    mo_dir = os.path.join(folder, "locale", "ru", "LC_MESSAGES")
    os.makedirs(mo_dir)
    with open(meld) as f:
        files = [os.path.join(args.corpus, line.strip()) for line in f if line.strip()]
    steps = [([exe, meld_ru, utf8_map], "one"), ([exe] + files, "all"),
             (["msgfmt", "-o", os.path.join(mo_dir, "bench.mo"), meld_ru], ".")]
    for step, where in steps:
        if subprocess.run(step, cwd=os.path.join(folder, where), stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode != 0:
            print("meld does not compile with both tools: the Python comparison is skipped.")
            return
    ids = entry_ids(os.path.join(folder, "one", "translations.dat"))
    listed = os.path.join(folder, "ids")
    write_ids(listed, ids)
    package = os.path.join(REPO, "python")
    # Compiled modules cached as an installed package has them, outside the
    # source tree.
    env = {k: v for k, v in os.environ.items() if k != "PYTHONDONTWRITEBYTECODE"}
    env["PYTHONPYCACHEPREFIX"] = os.path.join(folder, "pycache")

    def python(script, *argv):
        return subprocess.run([sys.executable, "-c", script] + list(argv), env=env,
                              stdout=subprocess.PIPE, check=True).stdout.split()

    def median_us(script, *argv):
        python(script, *argv)  # warm-up
        return statistics.median(float(python(script, *argv)[0]) for _ in range(runs))

    gettext_us = median_us(PYTHON_GETTEXT, package, os.path.join(folder, "locale"), listed, "ru")
    rows = []
    for name, where in (("meld ru, 1 language", "one"), ("meld-31, 31 languages", "all")):
        ours = median_us(PYTHON_OURS, package, os.path.join(folder, where, "translations.dat"),
                         listed, "ru")
        rows.append({"archive": name, "ours_us": ours, "gettext_us": gettext_us})
    python(PYTHON_IMPORT, package)
    imports = [python(PYTHON_IMPORT, package) for _ in range(runs)]
    figures["python"] = {
        "rows": rows,
        "import_us": statistics.median(float(i[0]) for i in imports),
        "gettext_import_us": statistics.median(float(i[1]) for i in imports)}


def print_libintl(figures):
    rows = []
    for r in figures["catalogs"]:
        rows.append([r["catalog"], str(r["entries"]),
                     "%.1f" % r["loader_first_us"], "%.1f" % r["intl_first_us"],
                     "%.1f" % r["loader_hits_ns"], "%.1f" % r["intl_hits_ns"],
                     "%.1f" % r["loader_misses_ns"], "%.1f" % r["intl_misses_ns"],
                     "%.2f" % r["loader_whole_ms"], "%.2f" % r["intl_whole_ms"]])
    print("The loader against libintl (setlocale + bindtextdomain + gettext, %s, LANGUAGE "
          "set; medians):" % INTL_LOCALE)
    print(table(["catalog", "IDs", "open+first us", "libintl us", "hit ns", "libintl ns",
                 "10% miss ns", "libintl ns", "whole run ms", "libintl ms"], rows))
    if figures.get("plurals"):
        print("Plural lookups (mkt_lookup_plural against ngettext, counts 0 to 229; medians):")
        print(table(["catalog", "plural entries", "loader ns", "ngettext ns", "ratio",
                     "hits", "ngettext hits"],
                    [[r["catalog"], str(r["entries"]), "%.1f" % r["loader_ns"],
                      "%.1f" % r["intl_ns"], "%.2f" % (r["loader_ns"] / r["intl_ns"]),
                      str(r["loader_hits"]), str(r["intl_hits"])] for r in figures["plurals"]]))
    if figures.get("python"):
        py = figures["python"]
        print("The Python package against Python's gettext (open + 1,000 lookups in ru, "
              "in a fresh interpreter; medians):")
        print(table(["archive", "ours us", "gettext us", "ratio"],
                    [[r["archive"], "%.0f" % r["ours_us"], "%.0f" % r["gettext_us"],
                      "%.2f" % (r["ours_us"] / r["gettext_us"])] for r in py["rows"]]))
        print("import mktranslations %.0f us (after it, import gettext %.0f us)"
              % (py["import_us"], py["gettext_import_us"]))
    if "meld31_open_us" in figures:
        print("meld-31 archive (31 languages): mkt_open %.1f us, mkt_open_languages(ru) %.1f us"
              % (figures["meld31_open_us"], figures["meld31_open_one_us"]))
    if "meld31_one" in figures:
        one = figures["meld31_one"]
        print("meld-31 archive with ru asked alone: open + first lookup %.1f us (libintl on "
              "ru.mo %.1f us); whole run %.2f ms (libintl %.2f ms)"
              % (one["loader_first_us"], one["intl_first_us"], one["loader_whole_ms"],
                 one["intl_whole_ms"]))
    print("A C program using the loader links the C++ runtime: %s"
          % ("yes" if figures["links_cxx_runtime"] else "no"))
    print()


def summarize_libintl(results):
    """The loader's targets against libintl, one line each."""
    figures = results.get("libintl")
    if not figures:
        return []
    verdict = lambda ok: "met" if ok else "MISSED"
    lines = []
    for r in figures["catalogs"]:
        ratio = r["loader_first_us"] / r["intl_first_us"]
        lines.append("%-14s open+first lookup %.2fx libintl's (target <= 1.2x) %s"
                     % (r["catalog"], ratio, verdict(ratio <= 1.2)))
        for label in ("hits", "misses"):
            ratio = r["loader_%s_ns" % label] / r["intl_%s_ns" % label]
            lines.append("%-14s lookup (%s) %.2fx gettext's (target <= 0.5x) %s"
                         % (r["catalog"], label, ratio, verdict(ratio <= 0.5)))
        ratio = r["loader_whole_ms"] / r["intl_whole_ms"]
        lines.append("%-14s whole run %.2fx libintl's (target <= 1.3x) %s"
                     % (r["catalog"], ratio, verdict(ratio <= 1.3)))
    if "meld31_one" in figures:
        one = figures["meld31_one"]
        ratio = one["loader_first_us"] / one["intl_first_us"]
        lines.append("meld-31, ru asked alone: open + first lookup %.2fx libintl's "
                     "(target <= 1.2x) %s" % (ratio, verdict(ratio <= 1.2)))
        ratio = one["loader_whole_ms"] / one["intl_whole_ms"]
        lines.append("meld-31, ru asked alone: open + first lookup + exit %.2fx libintl's "
                     "(target <= 1.2x) %s" % (ratio, verdict(ratio <= 1.2)))
    for r in figures.get("python", {}).get("rows", []):
        ratio = r["ours_us"] / r["gettext_us"]
        lines.append("Python, %s: open + 1,000 lookups %.2fx gettext's (target <= 1.2x) %s"
                     % (r["archive"], ratio, verdict(ratio <= 1.2)))
    for r in figures.get("plurals", []):
        ratio = r["loader_ns"] / r["intl_ns"]
        lines.append("%-14s plural lookup %.2fx ngettext's (target <= 0.5x) %s"
                     % (r["catalog"], ratio, verdict(ratio <= 0.5)))
    if "meld31_open_us" in figures:
        lines.append("meld-31 open %.0f us (target <= 1000 us) %s"
                     % (figures["meld31_open_us"], verdict(figures["meld31_open_us"] <= 1000)))
    lines.append("C program without the C++ runtime: %s"
                 % verdict(not figures["links_cxx_runtime"]))
    lines.append("peak memory of a viewed archive: not measured (needs mkt_open_view)")
    return lines


def summarize(results):
    """One line per target, met or missed, from the figures above."""
    lines = []
    verdict = lambda ok: "met" if ok else "MISSED"
    for row in results["sets"]:
        r = row["ours_ms"] / row["floor_ms"]
        if row["refused"]:
            lines.append("%-26s us/floor  %6.2fx (target <= 3x, refused)  %s"
                         % (row["set"], r, verdict(r <= 3)))
            continue
        if row["msgfmt_ms"]:
            m = row["msgfmt_ms"] / row["ours_ms"]
            if row["set"].startswith("meld-help"):
                # Five files: a do-nothing process alone is 1/39 of msgfmt's time.
                lines.append("%-26s msgfmt/us %6.1fx (target >= 12x)  %s"
                             % (row["set"], m, verdict(m >= 12)))
            elif row["msgfmt_ms"] >= 50:
                lines.append("%-26s msgfmt/us %6.1fx (target >= 25x)  %s"
                             % (row["set"], m, verdict(m >= 25)))
            else:
                lines.append("%-26s msgfmt/us %6.1fx (target >= 12x, msgfmt under 50 ms)  %s"
                             % (row["set"], m, verdict(m >= 12)))
        lines.append("%-26s us/floor  %6.2fx (target <= 2x)   %s"
                     % (row["set"], r, verdict(r <= 2)))
    for row in results["sets"]:
        if row["check_ms"]:
            r = row["check_ms"] / row["ours_ms"]
            lines.append("%-26s check/ours %5.2fx (target <= 2x)   %s"
                         % (row["set"], r, verdict(r <= 2)))
        if row["check_ms"] and row.get("font_check_ms"):
            r = row["font_check_ms"] / row["check_ms"]
            lines.append("%-26s --font/check %5.2fx (target <= 1.5x) %s"
                         % (row["set"], r, verdict(r <= 1.5)))
        if row["reference_instructions"] and row["instructions"]:
            d = 100.0 * (row["instructions"] - row["reference_instructions"]) \
                / row["reference_instructions"]
            lines.append("%-26s instructions %+.3f %% against the reference (target: at "
                         "most 2 %% more) %s" % (row["set"], d, verdict(d <= 2)))
    for row in results["sets"]:
        if row["rss_kib"]:
            limit = 2 * row["bytes"] / 1024.0 + 4096
            lines.append("%-26s peak RSS %6d KiB (limit %d KiB) %s"
                         % (row["set"], row["rss_kib"], limit, verdict(row["rss_kib"] <= limit)))
    start = results.get("start")
    if start:
        r = start["ours_ms"] / start["nothing_ms"]
        lines.append("no arguments: %.3f ms against %.3f ms static do-nothing, %.2fx "
                     "(target <= 1.5x) %s" % (start["ours_ms"], start["nothing_ms"], r,
                                              verdict(r <= 1.5)))
    for row in results["scaling"]:
        if row["per_doubling"] is not None:
            fits = row["status"] == 0
            target = SERIES_DOUBLING_TARGET.get(row["series"], DOUBLING_TARGET)
            lines.append("%-34s %.2fx instructions per doubling (target <= %.2fx) %s"
                         % (row["case"], row["per_doubling"], target,
                            verdict(row["per_doubling"] <= target) if fits
                            else "(refused: beyond the limits)"))
    for row in results["scaling"] + results["beyond"]:
        if row.get("rss_kib"):
            lines.append("%-34s peak RSS %7d KiB (limit %d KiB) %s"
                         % (row["case"], row["rss_kib"], row["rss_limit_kib"],
                            verdict(row["rss_kib"] <= row["rss_limit_kib"])))
    for row in results["beyond"]:
        line = "%-26s refused as expected: %s" % (row["case"], "yes" if row["ok"] else "NO")
        if row["msgfmt_ms"]:
            share = row["ours_ms"] / row["msgfmt_ms"]
            target = BEYOND_TARGET[row["case"]]
            line += ", %.0f ms against msgfmt %.0f ms = %.2f (target <= %.1f) %s" % (
                row["ours_ms"], row["msgfmt_ms"], share, target,
                verdict(row["ok"] and share <= target))
        lines.append(line)
    lines += summarize_libintl(results)
    if lines:
        print("Targets:")
        for line in lines:
            print("  " + line)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(REPO, "build"),
                        help="build folder holding driver/mktranslations (default: %(default)s)")
    parser.add_argument("--corpus", default=os.path.join(os.path.dirname(REPO), "shared", "corpus"),
                        help="corpus folder with sets/ (default: %(default)s)")
    parser.add_argument("--runs", type=int, default=11, help="timed runs per command (default 11)")
    parser.add_argument("--quick", action="store_true", help="3 runs, no instruction counts on the sets")
    parser.add_argument("--sets", nargs="*", help="only the sets whose name contains one of these")
    parser.add_argument("--no-sets", action="store_true", help="skip the project sets")
    parser.add_argument("--no-scaling", action="store_true", help="skip the generated input")
    parser.add_argument("--save-archives", metavar="DIR",
                        help="keep each set's archive and messages in DIR (to compare builds)")
    parser.add_argument("--outputs-only", action="store_true",
                        help="run every case once, no timing (with --save-archives: the "
                             "outputs to compare two builds with diff -r)")
    parser.add_argument("--json", metavar="FILE", help="also write the figures as JSON")
    parser.add_argument("--no-check", action="store_true",
                        help="skip checktranslations (DIR/check/checktranslations)")
    parser.add_argument("--font", metavar="FILE",
                        help="the font of the check's --font run (default: a BMFont of the "
                             "common blocks, made for the run)")
    parser.add_argument("--no-font", action="store_true",
                        help="skip the check with --font")
    parser.add_argument("--no-libintl", action="store_true",
                        help="skip the loader's comparison with libintl")
    parser.add_argument("--reference-build", metavar="DIR",
                        help="a second build whose driver/mktranslations the instruction "
                             "counts on the sets are compared with")
    parser.add_argument("--no-conv", action="store_true",
                        help="skip convtranslations (DIR/conv/convtranslations)")
    parser.add_argument("--no-split", action="store_true",
                        help="skip splittranslations (DIR/split/splittranslations)")
    parser.add_argument("--split-only", action="store_true",
                        help="only the figures of splittranslations")
    args = parser.parse_args()
    if args.quick:
        args.runs = min(args.runs, 3)
    args.instructions = not args.quick
    args.corpus = os.path.abspath(args.corpus)
    exe = os.path.join(os.path.abspath(args.build), "driver", "mktranslations")
    if not os.access(exe, os.X_OK):
        sys.exit("No executable at %s: build first, or pass --build DIR." % exe)
    args.check_exe = None
    if not args.no_check:
        check = os.path.join(os.path.abspath(args.build), "check", "checktranslations")
        if os.access(check, os.X_OK):
            args.check_exe = check
        else:
            print("No checktranslations at %s: its comparison is skipped." % check)
    if args.no_font:
        args.font = None
    elif not args.font:
        args.font = bench_font()
    args.reference_exe = None
    if args.reference_build:
        args.reference_exe = os.path.join(os.path.abspath(args.reference_build), "driver",
                                          "mktranslations")
        if not os.access(args.reference_exe, os.X_OK):
            sys.exit("No executable at %s." % args.reference_exe)
    if args.save_archives:
        os.makedirs(args.save_archives, exist_ok=True)
    have_msgfmt = shutil.which("msgfmt") is not None
    info = machine()
    print("Machine: %d CPUs, %s, %s memory; valgrind %s; executable %s"
          % (info["nproc"], info["cpu"], info["memory"],
             "yes" if shutil.which("valgrind") else "no", exe))
    print()
    results = {"machine": info, "runs": args.runs, "sets": [], "scaling": [], "beyond": [],
               "conv": []}
    if args.split_only:
        bench_split(args, exe, results)
        return
    if not args.no_sets:
        bench_sets(args, exe, have_msgfmt, results)
    if not args.no_scaling:
        bench_scaling(args, exe, have_msgfmt, results)
    # convtranslations, when it is built.
    args.conv_exe = os.path.join(os.path.abspath(args.build), "conv", "convtranslations")
    if not args.no_conv and not args.no_sets and not args.outputs_only:
        if os.access(args.conv_exe, os.X_OK):
            bench_conv(args, exe, results)
        else:
            print("No convtranslations at %s: its comparison is skipped." % args.conv_exe)
    if args.outputs_only:
        return
    if not args.no_split:
        bench_split(args, exe, results)
    if not args.no_sets:
        bench_start(args, exe, results)
    if not args.no_libintl:
        bench_libintl(args, exe, results)
    summarize(results)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)


if __name__ == "__main__":
    main()
