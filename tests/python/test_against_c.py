"""The Python package against the C loader on the same files: real archives
of the examples and the corpus, the fuzz seeds, and cut and corrupted copies
of real archives. Both must refuse alike, with the same message and offset,
or give the same languages, lookups and maps; `python3 -m mktranslations dump`
must print what dumptranslations prints."""

import glob
import os
import random
import subprocess
import sys
import unittest

import support
import test_layers
from support import Archive, PythonAnswers, c_answers, field, queries

EXAMPLES = sorted(glob.glob(os.path.join(support.SOURCE_DIR, "examples", "*.po"))) + sorted(
    glob.glob(os.path.join(support.SOURCE_DIR, "examples", "*.cp")))


def compile_archive(arguments, folder):
    """The archive the compiler writes for these arguments in folder, or None
    when it refuses them."""
    os.makedirs(folder, exist_ok=True)
    run = subprocess.run([support.COMPILER] + arguments, cwd=folder, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    path = os.path.join(folder, "translations.dat")
    return path if run.returncode == 0 else None


def corpus_sets():
    return sorted(glob.glob(os.path.join(support.CORPUS_DIR, "sets", "*.txt")))


def set_arguments(set_file):
    with open(set_file, encoding="utf-8") as f:
        return [os.path.join(support.CORPUS_DIR, line.strip()) for line in f if line.strip()]


def cut_lengths(size, rng, first=96, sample=60):
    """Every length up to the first blocks, and a sample of the others."""
    lengths = set(range(min(size, first)))
    lengths.update(rng.randrange(size) for _ in range(sample))
    lengths.update((size - 1, size - 1024, size - 1025))
    return sorted(n for n in lengths if 0 <= n < size)


def corruptions(data, rng, first=64, sample=120):
    """Copies with one byte changed (every byte of the header and directory,
    a sample of the rest), or bytes appended."""
    positions = set(range(min(len(data), first)))
    positions.update(rng.randrange(len(data)) for _ in range(sample))
    out = []
    for position in sorted(positions):
        for value in {0, 0xFF, (data[position] + 1) & 0xFF}:
            if value != data[position]:
                out.append(data[:position] + bytes([value]) + data[position + 1:])
    out += [data + b"\0", data + b"xy", data + bytes(1025)]
    return out


class Differential(support.TempDirTest):
    """Runs both loaders on the same files."""

    def setUp(self):
        super().setUp()
        support.need_programs(self)
        self.rng = random.Random(20)
        self.features = support.c_features()

    def compare(self, paths, entries_per_language=None, ways=("open", "memory")):
        """Opens each file by path and from memory on both sides and asks both
        the same questions; the replies must be equal line for line."""
        self.compare_openings(["%s %s" % (how, field(os.fsencode(path)))
                               for path in paths for how in ways], entries_per_language)

    def compare_layers(self, layer_lists, entries_per_language=None):
        """compare for layers: each list of paths opened as layers, by path and
        from memory."""
        self.compare_openings(["%s %s" % (how, " ".join(field(os.fsencode(p)) for p in paths))
                               for paths in layer_lists for how in ("layers", "layersmemory")],
                              entries_per_language)

    def compare_openings(self, openings, entries_per_language=None):
        python = PythonAnswers()
        commands = []
        for opened in openings:
            commands.append(opened)
            python.answer(opened.split(" "))
            if "layers" in self.features:
                commands.append("parts")
            if python.archive.loaded:
                commands += queries(python.archive, entries_per_language, self.features)
            else:
                commands.append("languages")
        expected = PythonAnswers().run(commands)
        actual = c_answers(commands)
        self.assertEqual(len(actual), sum(len(lines) for lines in expected),
                         "C and Python give a different number of answer lines")
        at = 0
        last_open = ""
        for command, lines in zip(commands, expected):
            if command.startswith(("open ", "memory ", "layers")):
                last_open = command
            c = actual[at:at + len(lines)]
            at += len(lines)
            if c != lines:
                self.fail("C and Python answer differently after %s, to %s:\nC:      %s\n"
                          "Python: %s" % (last_open[:200], command[:200], "\n".join(c)[:600],
                                          "\n".join(lines)[:600]))

    def compare_dump(self, path):
        c = subprocess.run([support.DUMP, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        python = subprocess.run([sys.executable, "-m", "mktranslations", "dump", path],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=dict(os.environ, PYTHONPATH=os.path.join(
                                    support.SOURCE_DIR, "python")))
        self.assertEqual(python.returncode, c.returncode, path)
        self.assertEqual(python.stdout, c.stdout, path)
        self.assertEqual(python.stderr.replace(b"mktranslations dump: ", b"dumptranslations: "),
                         c.stderr, path)

    def compare_glyphs(self, path):
        archive = Archive.open(path)
        for language in archive.languages:
            if language.code is None or archive.find_language(language.code) is None:
                continue
            code = os.fsdecode(language.code)
            c = subprocess.run([support.DUMP, "--glyphs", code, path], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
            python = subprocess.run(
                [sys.executable, "-m", "mktranslations", "dump", "--glyphs", code, path],
                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                env=dict(os.environ, PYTHONPATH=os.path.join(support.SOURCE_DIR, "python")))
            self.assertEqual((python.returncode, python.stdout), (c.returncode, c.stdout),
                             "%s --glyphs %s" % (path, code))

    def compare_pipes(self, contents):
        """Opens each content, (name, bytes), through a named pipe on both
        sides; the answers to the open must be equal."""
        if not hasattr(os, "mkfifo"):
            self.skipTest("no named pipes here")
        for name, content in contents:
            fifo = os.path.join(self.dir, name + ".fifo")
            os.mkfifo(fifo)
            commands = ["open " + field(os.fsencode(fifo))]
            if "layers" in self.features:
                commands.append("parts")
            answers = []
            # One writer per reader: a second one could open the pipe while
            # the first reader still holds it.
            for ask in (c_answers, lambda commands: sum(PythonAnswers().run(commands), [])):
                answers.append(support.through_pipe(fifo, content, lambda _: ask(commands)))
            python, c = answers[1], answers[0]
            self.assertEqual(python, c, name)

    def examples_archive(self):
        path = compile_archive(EXAMPLES, os.path.join(self.dir, "examples"))
        self.assertIsNotNone(path, "the compiler refuses the bundled examples")
        return path

    def variants(self, path, name, first=None, sample=None):
        """Cut and corrupted copies of the archive at path, written beside it:
        every cut and change in the first bytes (by default the first 96 and
        64), and a sample of the others (60 and 120)."""
        with open(path, "rb") as f:
            data = f.read()
        out = []
        for n in cut_lengths(len(data), self.rng, first or 96, sample or 60):
            out.append(self.write("%s.cut%d" % (name, n), data[:n]))
        for i, changed in enumerate(corruptions(data, self.rng, first or 64, sample or 120)):
            out.append(self.write("%s.bad%d" % (name, i), changed))
        return out


class AgainstTheCLoader(Differential):
    def test_examples_and_their_variants(self):
        path = self.examples_archive()
        self.compare([path])
        self.compare_dump(path)
        self.compare_glyphs(path)
        self.compare(self.variants(path, "examples"))

    def test_hand_made_archives_the_compiler_never_writes(self):
        cases = {
            "absent-texts": support.lay_out(
                [b"", b"a"], [(None, None, None, [(0, None, None), (1, b"", b"")]),
                              (b"de", b"Deutsch", b"latin2", [(1, b"A", None), (1, b"B", b"c")])],
                [(b"LATIN2", {0xE9: 0x80000119}), (None, {}), (b"latin2", {0xE9: 0xE9})]),
            "duplicate-codes": support.lay_out(
                [b"m"], [(b"de", b"1", b"ascii", [(0, b"one", None)]),
                         (b"de", b"2", b"ASCII", [(0, b"two", None)])]),
            "empty": support.lay_out([], []),
            "no-map": support.lay_out([b"m"], [(b"x", b"X", b"koi8-r", [(0, b"\xc1", b"k")])]),
        }
        paths = [self.write(name, data) for name, data in sorted(cases.items())]
        self.compare(paths)
        for path in paths:
            self.compare_dump(path)

    def test_fuzz_seeds(self):
        seeds = []
        for folder in ("corpus", "regressions"):
            seeds += sorted(glob.glob(os.path.join(support.SOURCE_DIR, "fuzz", folder,
                                                   "fuzz_loader", "*")))
        # The archives the fuzz stage of CI starts from: an empty one and the
        # examples'.
        seeds.append(compile_archive([], os.path.join(self.dir, "empty")))
        seeds.append(self.examples_archive())
        self.compare(seeds)
        for seed in seeds:
            self.compare_dump(seed)

    def test_files_that_are_no_archive(self):
        missing = os.path.join(self.dir, "missing.dat")
        self.compare([missing, self.dir, "", "/dev/null"])
        # An endless file is read up to the header's length, but not whole.
        self.compare(["/dev/zero"], ways=("open",))
        for path in (missing, self.dir, "/dev/null"):
            self.compare_dump(path)

    def test_a_pipe_is_read_up_to_one_byte_past_its_length(self):
        with open(self.examples_archive(), "rb") as f:
            data = f.read()
        self.compare_pipes([("whole", data), ("longer", data + b"tail"), ("cut", data[:-1])])


class LayersAgainstTheC(Differential):
    """Joined files and layers: real archives joined and laid over each other,
    cut and corrupted copies around where a part ends, and the traps laid
    out by hand."""

    def setUp(self):
        super().setUp()
        if "layers" not in self.features:
            self.skipTest("the C loader of this build lacks mkt_open_layers: joined files and "
                          "layers are not compared")

    def mod_archive(self):
        """A mod over the examples: overrides, a language of its own, a rule."""
        return support.compile_in(os.path.join(self.dir, "mod"), {
            "de.po": support.po_text(b"ISO-8859-1", b"nplurals=1; plural=0;", [
                (None, b"Open", b"Aufmachen"), (b"door", b"New game", b"Neu"),
                (None, b"Quit", b"Beenden"), (None, b"item", b"items", [b"Ding"])]),
            "es.po": support.po_text(b"ISO-8859-1", b"nplurals=2; plural=(n != 1);",
                                     [(None, b"Open", b"Abrir")])})

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def test_joined_real_archives_and_their_variants(self):
        examples, mod = self.examples_archive(), self.mod_archive()
        first, second = self.read(examples), self.read(mod)
        joined = self.write("joined.dat", first + second)
        three = self.write("three.dat", first + second + first)
        self.compare([joined, three])
        self.compare_dump(joined)
        self.compare(self.variants(joined, "joined"))
        # Every cut and a changed byte around the end of the first part.
        n = len(first)
        around = [self.write("end%d.dat" % k, (first + second)[:k]) for k in range(n - 2, n + 40)]
        data = first + second
        for k in range(n - 2, n + 30):
            for value in (0, 0xFF, (data[k] + 1) & 0xFF):
                if value != data[k]:
                    around.append(self.write("at%d-%d.dat" % (k, value),
                                             data[:k] + bytes([value]) + data[k + 1:]))
        around += [self.write("tail.dat", data + b"TRANSLATIONS"),
                   self.write("tail2.dat", data + b"TRANSLAT")]
        self.compare(around, entries_per_language=4)

    def test_a_joined_file_through_a_pipe(self):
        first, second = self.read(self.examples_archive()), self.read(self.mod_archive())
        data = first + second
        self.compare_pipes([("joined", data), ("three", data + first),
                            ("tail", data + b"tail"), ("magic cut", data + b"TRANS"),
                            ("second cut", data[:-1]), ("header cut", first + second[:20]),
                            ("version", first + second[:12] + b"\x09" + second[13:])])

    def test_layers_of_real_archives(self):
        examples, mod = self.examples_archive(), self.mod_archive()
        cut = self.write("cut.dat", self.read(mod)[:-3])
        joined = self.write("joined.dat", self.read(examples) + self.read(mod))
        missing = os.path.join(self.dir, "missing.dat")
        self.compare_layers([[examples, mod], [mod, examples], [examples, mod, examples],
                             [examples, joined], [examples], [examples, cut], [cut, examples],
                             [examples, missing], [joined, cut, mod], []])

    def test_hand_made_traps(self):
        paths = [self.write(name, data) for name, data in (
            ("base", test_layers.BASE), ("mod", test_layers.MOD),
            ("other", test_layers.OTHER_CHARSET),
            ("joined", test_layers.BASE + test_layers.MOD),
            ("conflict", test_layers.BASE + test_layers.MOD + test_layers.OTHER_CHARSET),
            ("duplicates", support.lay_out(
                [b"m"], [(b"de", b"1", b"ascii", [(0, b"one", None)]),
                         (b"de", b"2", b"ASCII", [(0, b"two", b"c")])])),
            ("absent", support.lay_out([b"m"], [(None, None, None, [(0, b"x", b"")])],
                                       [(None, {}), (b"LATIN2", {0xE9: 0x119})])))]
        self.compare(paths)
        base, mod, other, joined, conflict, duplicates, absent = paths
        self.compare_layers([[base, mod], [mod, base], [base, other], [other, joined],
                             [joined, mod, base], [duplicates, duplicates, base],
                             [base, duplicates], [absent, absent], [absent, duplicates],
                             [base, conflict]])

    def test_joined_and_layered_corpus_sets(self):
        sets = [s for s in corpus_sets() if not os.path.basename(s).startswith("vim-")][:4]
        if not sets:
            self.skipTest("no corpus at %s (set MKT_CORPUS_DIR)" % support.CORPUS_DIR)
        paths = [compile_archive(set_arguments(s), os.path.join(self.dir, "set%d" % i))
                 for i, s in enumerate(sets)]
        paths = [p for p in paths if p]
        joined = self.write("corpus.dat", b"".join(self.read(p) for p in paths))
        self.compare([joined], entries_per_language=8)
        self.compare_layers([paths, list(reversed(paths))], entries_per_language=8)


# Rules for the evaluator: precedence, nesting, chains, wrap-around, large
# constants, the field syntax, and refusals of every kind.
RULES = [
    b"nplurals=1; plural=0;",
    b"nplurals=2; plural=n != 1;",
    b"nplurals=2; plural=n>1;",
    b"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
    b"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
    b"(n%100<10 || n%100>=20) ? 1 : 2);",
    b"nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;",
    b"nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : "
    b"n%100>=11 ? 4 : 5;",
    b"nplurals=4; plural=n-1 > 3 ? 3 : n*2 % 4 + !n - !!n;",
    b"nplurals=3; plural=n/0 ? 1 : 2;",
    b"nplurals=3; plural=n && 100 % n == 0 ? 1 : n % (n - n) ;",
    b"nplurals=5; plural=n*18446744073709551615 % 7 + n - 4294967297 > 3;",
    b"nplurals=3; plural=18446744073709551615 + n + 1 == n;",
    b"nplurals=2; plural=1 ? 0 ? 1 : 0 : 1 || n / 0;",
    b"nplurals=9; plural=n % 3 < 2 == n % 5 > 1 != n % 7 <= 3 >= n % 2;",
    b"plural=n%3; nplurals=3",
    b" ;nplurals=\t3 plural=n%4;;",
    b"nplurals=0003; plural=0010 - n",
    b"nplurals=2; plural=" + b"(" * 32 + b"n" + b")" * 32,
    b"nplurals=2; plural=" + b"!" * 32 + b"n",
    b"nplurals=2; plural=" + b"n ? " * 32 + b"1" + b" : 0" * 32,
    b"nplurals=2; plural=" + b"n==1 ? 0 : " * 90 + b"1",
    # Refused.
    b"",
    b"nplurals=2",
    b"plural=n",
    b"nplurals = 2; plural=n",
    b"nplurals=2; plural = n",
    b"nplurals=2; plural=-n",
    b"nplurals=2; plural=n=1",
    b"nplurals=3x; plural=n",
    b"nplurals=0; plural=n",
    b"nplurals=; plural=n",
    b"nplurals=2; nplurals=2; plural=n",
    b"nplurals=2; plural=n; plural=n",
    b"nplurals=2; plural=((n)",
    b"nplurals=2; plural=n)",
    b"nplurals=2; plural=n ? 1",
    b"nplurals=2; plural=n 1",
    b"nplurals=2; plural=x",
    b"nplurals=2; plural=n; x",
    b"nplurals=18446744073709551616; plural=n",
    b"nplurals=2; plural=99999999999999999999",
    b"nplurals=2; plural=" + b"(" * 33 + b"n" + b")" * 33,
    b"nplurals=2; plural=" + b"!" * 33 + b"n",
    b"nplurals=2; plural=" + b"n ? " * 33 + b"1" + b" : 0" * 33,
    b"nplurals=2; plural=" + b"n" * 1004,
    b"nplurals=2; plural=n\n",
]

COUNTS = list(range(1001)) + [2**31 - 1, 2**31, 2**32 - 1, 2**32, 2**32 + 1, 10**12, 10**12 + 1,
                              2**63, 2**64 - 2, 2**64 - 1]


def corpus_po_files():
    return sorted(glob.glob(os.path.join(support.CORPUS_DIR, "po", "**", "*.po"), recursive=True))


def corpus_rules():
    """The distinct Plural-Forms values of the corpus."""
    rules = set()
    for path in corpus_po_files():
        with open(path, "rb") as f:
            data = f.read()
        at = data.find(b"Plural-Forms:")
        if at >= 0:
            end = data.find(b"\\n", at)
            rules.add(data[at + 13:end].strip())
    return sorted(rules)


def map_for(charset):
    """The corpus map for a charset, or None (the built-in ones, or none)."""
    for folder in ("codepages", os.path.join("codepages", "extra")):
        for path in glob.glob(os.path.join(support.CORPUS_DIR, folder, "*.cp")):
            if os.path.splitext(os.path.basename(path))[0] == charset.lower():
                return path
    return None


class PluralsAgainstTheC(Differential):
    def compare_rules(self, rules):
        commands = ["forms %s %s" % (field(rule), " ".join(map(str, COUNTS))) for rule in rules]
        python = PythonAnswers().run(commands)
        c = c_answers(commands)
        self.assertEqual(len(c), len(commands))
        for rule, mine, theirs in zip(rules, python, c):
            self.assertEqual(mine[0], theirs, rule[:120])

    def test_rules_give_what_the_c_evaluator_gives(self):
        self.compare_rules(RULES)
        refused = [r for r, a in zip(RULES, PythonAnswers().run(
            ["forms %s" % field(r) for r in RULES])) if a[0].startswith("forms error")]
        self.assertEqual(len(refused), 25)

    def test_hand_made_archives_in_the_convention(self):
        rule = RULES[3]
        po = (b'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=ISO-8859-1\\n"\n'
              b'"Plural-Forms: ' + rule + b'\\n"\n\n'
              b'msgid "%d file"\nmsgid_plural "%d files"\nmsgstr[0] "plik"\n'
              b'msgstr[1] "pliki"\nmsgstr[2] "plik\xf3w"\n\n'
              b'msgctxt "menu"\nmsgid "%d file"\nmsgid_plural "%d files"\nmsgstr[0] "m0"\n'
              b'msgstr[1] "m1"\nmsgstr[2] "m2"\n\n'
              # Form 0 equals the singular's own entry: the compiler leaves it out.
              b'msgid "%d day"\nmsgid_plural "%d days"\nmsgstr[0] "dzie\xf1"\n'
              b'msgstr[1] "dni"\nmsgstr[2] "dni."\n\n'
              b'msgid "%d day"\nmsgstr "dzie\xf1"\n\n'
              # Fewer forms than the rule gives.
              b'msgid "%d cat"\nmsgid_plural "%d cats"\nmsgstr[0] "kot"\nmsgstr[1] "koty"\n\n'
              b'msgid "Open"\nmsgstr "Otw\xf3rz"\n')
        converted, appended = support.with_plural_forms(po)
        self.assertEqual(appended, 11)
        paths = []
        for name, text in (("pl", converted), ("plain", po),
                           ("badrule", converted.replace(b'msgstr "nplurals=3;', b'msgstr "n=3;'))):
            folder = os.path.join(self.dir, name)
            os.makedirs(folder)
            with open(os.path.join(folder, "pl.po"), "wb") as f:
                f.write(text)
            path = compile_archive(["pl.po"], folder)
            self.assertIsNotNone(path, name)
            paths.append(path)
        self.assertEqual(Archive.open(paths[2]).plural_rule_error(0),
                         ('expected "nplurals=" or "plural="', 1))
        self.assertEqual(Archive.open(paths[0]).lookup_plural(0, "%d file", "%d files", 22),
                         b"pliki")
        self.compare(paths)


class AgainstTheCLoaderOnTheCorpus(Differential):
    compare_rules = PluralsAgainstTheC.compare_rules

    def setUp(self):
        super().setUp()
        if not corpus_sets():
            self.skipTest("no corpus at %s (set MKT_CORPUS_DIR): the real archives are not "
                          "compared" % support.CORPUS_DIR)

    def test_every_set(self):
        archives = []
        for set_file in corpus_sets():
            name = os.path.splitext(os.path.basename(set_file))[0]
            path = compile_archive(set_arguments(set_file), os.path.join(self.dir, name))
            if name.startswith("vim-"):
                self.assertIsNone(path, "the compiler took vim's set, which it must refuse")
                continue
            self.assertIsNotNone(path, "the compiler refuses the set " + name)
            archives.append((name, path))
        self.compare([path for _, path in archives])
        for name, path in archives:
            with self.subTest(set=name):
                self.compare_dump(path)
                self.compare_glyphs(path)

    def test_vim_through_the_split(self):
        """vim's set, which one archive cannot hold, as splittranslations joins
        it: Python reads every entry of every language as the C loader does."""
        if not support.SPLIT:
            self.skipTest("no splittranslations (set MKT_SPLIT_EXECUTABLE)")
        sets = [s for s in corpus_sets() if os.path.basename(s).startswith("vim-")]
        if not sets:
            self.skipTest("no vim set in the corpus at %s" % support.CORPUS_DIR)
        folder = os.path.join(self.dir, "vim-split")
        os.makedirs(folder)
        out = os.path.join(folder, "translations.dat")
        run = subprocess.run([support.SPLIT, "-o", out] + set_arguments(sets[0]), cwd=folder,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.assertEqual(run.returncode, 0)
        archive = Archive.open(out)
        self.assertTrue(archive.loaded, archive.error)
        self.assertGreater(archive.part_count, 1)
        self.compare([out])

    def test_variants_of_real_archives(self):
        for set_file in corpus_sets():
            name = os.path.splitext(os.path.basename(set_file))[0]
            if name.startswith("vim-"):
                continue
            path = compile_archive(set_arguments(set_file), os.path.join(self.dir, name))
            with self.subTest(set=name):
                # Fewer than for the examples: each copy is up to 800 kB.
                variants = self.variants(path, name, first=40, sample=16)
                self.compare(variants, entries_per_language=8)
                for variant in variants:
                    os.remove(variant)

    def test_plural_rules_of_the_corpus(self):
        rules = corpus_rules()
        self.assertGreater(len(rules), 10)
        self.compare_rules(rules)

    def test_plural_lookups_on_the_corpus_in_the_convention(self):
        paths = []
        for i, source in enumerate(corpus_po_files()):
            with open(source, "rb") as f:
                po = f.read()
            if b"msgid_plural" not in po:
                continue
            converted, appended = support.with_plural_forms(po)
            if not appended:
                continue
            folder = os.path.join(self.dir, "p%d" % i)
            os.makedirs(folder)
            with open(os.path.join(folder, "xx.po"), "wb") as f:
                f.write(converted)
            arguments = ["xx.po"]
            at = converted.find(b"charset=")
            if at >= 0:
                name = converted[at + 8:].split(b"\\n")[0].strip().decode("ascii", "replace")
                found = map_for(name)
                if found:
                    arguments.append(found)
            path = compile_archive(arguments, folder)
            if path:
                paths.append(path)
        self.assertGreater(len(paths), 20)
        with_rule = [p for p in paths if Archive.open(p).has_plural_rule(0)]
        self.assertGreater(len(with_rule), 20)
        self.compare(paths, ways=("open",))


if __name__ == "__main__":
    unittest.main()
