"""Joined files and layers in the Python package: several archives read as
one merged view, on archives laid out by hand for the traps and faults, and
on archives the real compiler writes, joined and laid over each other."""

import os
import unittest

import support
from support import Archive, lay_out, po_text
from mktranslations import simple
from mktranslations.dump import format_summary
from mktranslations.format import HEADER_SIZE

# The base: German with a context entry beside the context-less one, a map.
BASE = lay_out(
    [b"Close", b"Open", b"Save"],
    [(b"de", b"Deutsch", b"cp1252", [(0, b"Schlie\x9fen", None), (0, b"Zu", b"door"),
                                     (1, b"\xd6ffnen", None), (1, b"Men\xfc \xd6ffnen", b"menu"),
                                     (2, b"Speichern", None)])],
    [(b"cp1252", {0x9F: 0x178})])
# A layer over it: overrides with and without context, a message ID and a
# language of its own, and a map of the base's name that must not win.
MOD = lay_out(
    [b"Close", b"Open", b"Quit"],
    [(b"de", b"Anders", b"cp1252", [(0, b"Zumachen", b"door"), (1, b"Aufmachen", None),
                                    (2, b"Beenden", None)]),
     (b"fr", b"Fran\xe7ais", b"iso-8859-1", [(1, b"Ouvrir", None)])],
    [(b"CP1252", {0x9F: 0x41})])
# German in another charset.
OTHER_CHARSET = lay_out([b"Open"], [(b"de", b"D", b"iso-8859-2", [(0, b"Offnen", None)])])
# French, which the base lacks, in another charset than MOD's.
OTHER_FRENCH = lay_out([b"Open"], [(b"fr", b"F", b"ascii", [(0, b"Ouvrir", None)])])


def charset_record(data, language, base=0):
    """The offset of a language's charset record in the archive at base."""
    count = int.from_bytes(data[base + 13:base + 15], "big")
    pos = base + HEADER_SIZE + 2 * count
    sizes = [int.from_bytes(data[base + o:base + o + 2], "big") for o in (17, 19, 21)]
    sizes += [int.from_bytes(data[base + HEADER_SIZE + 2 * i:base + HEADER_SIZE + 2 * i + 2],
                             "big") for i in range(language)]
    return pos + sum(sizes) + 2


class MergedView(unittest.TestCase):
    """What BASE with MOD over it reads as, joined or layered."""

    def check_base_under_mod(self, archive):
        self.assertTrue(archive.loaded, archive.error)
        self.assertEqual(archive.part_count, 2)
        self.assertEqual(archive.message_ids, [b"Close", b"Open", b"Quit", b"Save"])
        # Code, display name and charset from the first archive that has it.
        self.assertEqual([tuple(l) for l in archive.languages],
                         [(b"de", b"Deutsch", b"cp1252", 6), (b"fr", b"Fran\xe7ais",
                                                              b"iso-8859-1", 1)])
        self.assertEqual(archive.entries(0), [
            (0, b"Schlie\x9fen", None), (0, b"Zumachen", b"door"), (1, b"Aufmachen", None),
            (1, b"Men\xfc \xd6ffnen", b"menu"), (2, b"Beenden", None), (3, b"Speichern", None)])
        cases = [
            # The base's exact context entry beats the mod's context-less one.
            ("Open", "menu", b"Men\xfc \xd6ffnen"),
            ("Open", None, b"Aufmachen"),
            ("Open", "door", b"Aufmachen"),
            # The mod's context entry beats the base's.
            ("Close", "door", b"Zumachen"),
            ("Close", None, b"Schlie\x9fen"),
            ("Quit", None, b"Beenden"),
            ("Save", "menu", b"Speichern"),
            ("Help", None, None),
        ]
        for msgid, context, answer in cases:
            self.assertEqual(archive.lookup(0, msgid, context), answer, (msgid, context))
        self.assertEqual(archive.lookup_code("fr", "Open"), b"Ouvrir")
        self.assertIsNone(archive.lookup_code("fr", "Save"))
        # The base's map is the first of its name.
        self.assertEqual([c.name for c in archive.codepages], [b"cp1252"])
        self.assertEqual(archive.lookup_utf8(0, "Close"), "Schlie\u0178en")
        self.assertEqual(archive.negotiate("fr_FR:de"), [1, 0])
        self.assertEqual(archive.lookup_chain([1, 0], "Close"), (b"Schlie\x9fen", 0))


class JoinedFiles(support.TempDirTest, MergedView):
    def test_the_parts_read_as_one_by_path_and_from_memory(self):
        path = self.write("joined.dat", BASE + MOD)
        for archive in (Archive.from_bytes(BASE + MOD), Archive.open(path)):
            self.check_base_under_mod(archive)
            self.assertEqual(archive.data, BASE + MOD)
        self.assertEqual(Archive.from_bytes(BASE).part_count, 1)
        self.assertEqual(Archive.from_bytes(BASE + b"x").part_count, 0)

    def test_the_summary_counts_the_parts(self):
        first = lambda data: format_summary(Archive.from_bytes(data), b"t.dat").split(b"\n")[0]
        self.assertEqual(first(BASE + MOD + MOD),
                         b"t.dat: %d bytes, 3 archives joined" % (len(BASE) + 2 * len(MOD)))
        self.assertEqual(first(BASE), b"t.dat: %d bytes" % len(BASE))

    def test_faults_are_named_at_their_offset_in_the_whole_file(self):
        n = len(BASE)
        bad_index = bytearray(MOD)
        # The first entry of "de" in MOD, after the 9 bytes of its charset
        # record: its message index (low byte), 3 of 3.
        bad_index[charset_record(MOD, 0) + 10] = 3
        cases = [
            ("bad version", BASE + MOD[:12] + b"\x04" + MOD[13:],
             "at byte %d: unsupported version 4, expected 3" % (n + 12)),
            ("second part cut", BASE + MOD[:-1],
             "at byte %d: the file ends inside the 1 codepage blocks of 1024 bytes from byte %d"
             % (n + len(MOD) - 1, n + len(MOD) - 1024)),
            ("header cut", BASE + MOD[:20],
             "at byte %d: the file ends inside the 23-byte header" % (n + 20)),
            ("a magic cut", BASE + b"TRANS",
             "at byte %d: the file goes on after its last block: 5 bytes too many" % n),
            ("junk after the last part", BASE + MOD + b"x",
             "at byte %d: the file goes on after its last block: 1 byte too many"
             % (n + len(MOD))),
            ("entry of the second part", BASE + bytes(bad_index),
             "at byte %d: entry 0 of language 0 has the message index 3, but there are only 3 "
             "message IDs" % (n + charset_record(MOD, 0) + 9)),
            ("charset of the second part", BASE + OTHER_CHARSET,
             'at byte %d: part 1 gives language "de" the charset "iso-8859-2", but part 0 '
             'gives it "cp1252"' % (n + charset_record(OTHER_CHARSET, 0))),
            ("charset of the third part", BASE + MOD + OTHER_CHARSET,
             'at byte %d: part 2 gives language "de" the charset "iso-8859-2", but part 0 '
             'gives it "cp1252"' % (n + len(MOD) + charset_record(OTHER_CHARSET, 0))),
            # Every part is checked before any is merged.
            ("charset, then a part cut", BASE + OTHER_CHARSET + MOD[:-1],
             "at byte %d: the file ends inside the 1 codepage blocks of 1024 bytes from byte %d"
             % (n + len(OTHER_CHARSET) + len(MOD) - 1, n + len(OTHER_CHARSET) + len(MOD) - 1024)),
        ]
        for name, data, message in cases:
            path = self.write("case.dat", data)
            for how, archive in (("memory", Archive.from_bytes(data)),
                                 ("path", Archive.open(path))):
                with self.subTest(name, how=how):
                    self.assertEqual(archive.error, message)
                    self.assertEqual(archive.part_count, 0)
                    self.assertEqual(archive.languages, [])

    def test_a_joined_file_by_path_is_checked_as_from_memory(self):
        # A fault in the first part's entries and a second part cut short:
        # the first fault in file order, where a single archive's path is
        # refused by its length first.
        bad = bytearray(BASE)
        bad[charset_record(BASE, 0) + 10] = 9
        message = ("at byte %d: entry 0 of language 0 has the message index 9, but there are "
                   "only 3 message IDs" % (charset_record(BASE, 0) + 9))
        for data in (bytes(bad) + MOD[:-1], bytes(bad) + MOD[:30]):
            self.assertEqual(Archive.open(self.write("x.dat", data)).error, message)
            self.assertEqual(Archive.from_bytes(data).error, message)
        self.assertRegex(Archive.open(self.write("y.dat", bytes(bad[:-1]))).error,
                         "^at byte %d: the file ends inside" % (len(BASE) - 1))

    def test_a_pipe_is_read_part_by_part(self):
        if not hasattr(os, "mkfifo"):
            self.skipTest("no named pipes here")
        cases = [
            ("joined", BASE + MOD, ""),
            # Past a part only the bytes that agree with the magic are read:
            # how many more follow is not known.
            ("a magic cut", BASE + MOD + b"TRANS",
             "at byte %d: the file goes on after its last block" % (len(BASE) + len(MOD))),
            ("other bytes", BASE + b"TRX", "at byte %d: the file goes on after its last block"
             % len(BASE)),
            ("second part cut", BASE + MOD[:-1],
             "at byte %d: the file ends inside the 1 codepage blocks of 1024 bytes from byte %d"
             % (len(BASE) + len(MOD) - 1, len(BASE) + len(MOD) - 1024)),
        ]
        for name, content, message in cases:
            fifo = os.path.join(self.dir, name + ".fifo")
            os.mkfifo(fifo)
            archive = support.through_pipe(fifo, content, Archive.open)
            with self.subTest(name):
                self.assertEqual(archive.error, message)
                if not message:
                    self.check_base_under_mod(archive)


class Layers(support.TempDirTest, MergedView):
    def test_a_layer_lies_over_the_base_by_path_and_from_memory(self):
        paths = [self.write("base.dat", BASE), self.write("mod.dat", MOD)]
        self.check_base_under_mod(Archive.open_layers(paths))
        self.check_base_under_mod(Archive.from_layers([BASE, MOD]))
        # A layer that is itself joined counts its parts.
        joined = Archive.from_layers([BASE + MOD, MOD])
        self.assertEqual(joined.part_count, 3)
        self.assertEqual(joined.entries(0), Archive.from_bytes(BASE + MOD).entries(0))
        # The layers one after another read as they do.
        layered = Archive.from_layers([BASE, MOD])
        self.assertEqual(layered.data, BASE + MOD)

    def test_a_context_entry_left_out_as_redundant_is_reached_by_the_override(self):
        # The compiler leaves out a context entry equal to the context-less
        # one; the override of that one then reaches the context too.
        base = lay_out([b"Open"], [(b"de", b"D", b"cp1252", [(0, b"\xd6ffnen", None)])])
        mod = lay_out([b"Open"], [(b"de", b"D", b"cp1252", [(0, b"Auf", None)])])
        self.assertEqual(Archive.from_layers([base, mod]).lookup(0, "Open", "menu"), b"Auf")

    def test_the_plural_rule_comes_from_the_topmost_layer(self):
        def plural_archive(rule, forms):
            entries = [(0, rule, b"\x04")]
            entries += [(1, form, b"\x04%d\x04" % i) for i, form in enumerate(forms)]
            return lay_out([b"Plural-Forms", b"file"], [(b"pl", b"P", b"ascii", entries)])

        base = plural_archive(b"nplurals=2; plural=n != 1;", [b"plik", b"pliki"])
        mod = lay_out([b"Plural-Forms", b"file"], [(b"pl", b"P", b"ascii", [
            (0, b"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
                b"n%100>=20) ? 1 : 2);", b"\x04"), (1, b"plikow", b"\x042\x04")])])
        for data in ([base, mod], [base + mod]):
            archive = Archive.from_layers(data) if len(data) == 2 else Archive.from_bytes(data[0])
            self.assertTrue(archive.has_plural_rule(0))
            # Forms 0 and 1 from the base, form 2 from the mod, by the mod's rule.
            self.assertEqual([archive.lookup_plural(0, "file", "files", n) for n in (1, 3, 5, 22)],
                             [b"plik", b"pliki", b"plikow", b"pliki"])
        self.assertEqual(Archive.from_bytes(base).lookup_plural(0, "file", "files", 5), b"pliki")

    def test_maps_keep_the_first_of_each_name(self):
        maps = [(b"x", {1: 2}), (b"X", {1: 3}), (None, {1: 4}), (None, {1: 5})]
        base = lay_out([b"m"], [(None, b"no code", b"x", [(0, b"1", None)])], maps)
        mod = lay_out([b"m"], [(b"", b"empty code", b"x", [(0, b"2", None)])],
                      [(b"y", {}), (b"x", {1: 6})])
        # One archive keeps every map; a merged view the first of each name
        # and every map without one.
        self.assertEqual(len(Archive.from_bytes(base).codepages), 4)
        archive = Archive.from_layers([base, mod])
        self.assertEqual([(c.name, c.words[1]) for c in archive.codepages],
                         [(b"x", 2), (None, 4), (None, 5), (b"y", 1)])
        # An absent code and an empty one are the same language.
        self.assertEqual([l.display_name for l in archive.languages], [b"no code"])
        self.assertEqual(archive.lookup(0, "m"), b"2")

    def test_duplicate_codes_match_by_position(self):
        base = lay_out([b"m"], [(b"de", b"first", b"ascii", [(0, b"1", None)]),
                                (b"fr", b"F", b"ascii", [(0, b"f", None)]),
                                (b"de", b"second", b"ASCII", [(0, b"2", None)])])
        mod = lay_out([b"m"], [(b"de", b"x", b"ascii", [(0, b"1'", None)]),
                               (b"de", b"y", b"ASCII", [(0, b"2'", None)]),
                               (b"de", b"third", b"iso-8859-1", [(0, b"3", None)])])
        archive = Archive.from_layers([base, mod])
        self.assertEqual([(l.display_name, l.charset) for l in archive.languages],
                         [(b"first", b"ascii"), (b"F", b"ascii"), (b"second", b"ASCII"),
                          (b"third", b"iso-8859-1")])
        self.assertEqual([archive.lookup(i, "m") for i in range(4)], [b"1'", b"f", b"2'", b"3"])
        self.assertEqual(archive.find_language("de"), 0)
        # Charsets are compared as they match maps: "ASCII" is "ascii", and
        # the first "de" stays apart from the second's charset.
        swapped = lay_out([b"m"], [(b"de", b"x", b"ASCII", [(0, b"1'", None)])])
        self.assertEqual(Archive.from_layers([base, swapped]).error, "")
        other = lay_out([b"m"], [(b"de", b"x", b"iso-8859-1", [(0, b"1'", None)])])
        self.assertEqual(Archive.from_layers([base, other]).error,
                         'layer 1: at byte %d: language "de" has the charset "iso-8859-1", but '
                         'layer 0 gives it "ascii"' % charset_record(other, 0))

    def test_faults_name_their_layer(self):
        base = self.write("base.dat", BASE)
        mod = self.write("mod.dat", MOD)
        other = self.write("other.dat", OTHER_CHARSET)
        joined = self.write("joined.dat", MOD + OTHER_CHARSET)
        french = self.write("french.dat", MOD + OTHER_FRENCH)
        missing = os.path.join(self.dir, "missing.dat")
        cut = self.write("cut.dat", MOD[:-1])
        cut_error = Archive.open(cut).error
        record = charset_record(OTHER_CHARSET, 0)
        # Charsets match as they match maps, A to Z folded.
        upper = self.write("upper.dat", lay_out(
            [b"Open"], [(b"de", b"D", b"CP1252", [(0, b"Auf", None)])]))
        cases = [
            ([other], "", None),
            ([base, upper], "", None),
            ([base, mod, other],
             'layer 2 ("%s"): at byte %d: language "de" has the charset "iso-8859-2", but '
             'layer 0 gives it "cp1252"' % (other, record), record),
            ([other, mod, base],
             'layer 1 ("%s"): at byte %d: language "de" has the charset "cp1252", but layer 0 '
             'gives it "iso-8859-2"' % (mod, charset_record(MOD, 0)), charset_record(MOD, 0)),
            # A language is compared with the first part that has it: in
            # another layer, or in the same one.
            ([base, joined],
             'layer 1 ("%s"): at byte %d: language "de" has the charset "iso-8859-2", but '
             'layer 0 gives it "cp1252"' % (joined, len(MOD) + record), len(MOD) + record),
            ([base, french],
             'layer 1 ("%s"): at byte %d: part 1 gives language "fr" the charset "ascii", but '
             'part 0 gives it "iso-8859-1"' % (french, len(MOD) + charset_record(OTHER_FRENCH, 0)),
             len(MOD) + charset_record(OTHER_FRENCH, 0)),
            # A fault inside a layer is its own message. Every file is read
            # first, then every part checked, then they are merged.
            ([base, cut, missing], 'layer 1 ("%s"): %s' % (cut, cut_error), len(MOD) - 1),
            ([cut, base], 'layer 0 ("%s"): %s' % (cut, cut_error), len(MOD) - 1),
            ([base, other, missing], 'layer 2 ("%s"): cannot open "%s"' % (missing, missing),
             None),
            ([base, other, self.write("cut2.dat", BASE + MOD[:-1])],
             'layer 2 ("%s"): at byte %d: the file ends inside the 1 codepage blocks of 1024 '
             'bytes from byte %d' % (os.path.join(self.dir, "cut2.dat"), len(BASE + MOD) - 1,
                                     len(BASE + MOD) - 1024), len(BASE + MOD) - 1),
            # One layer is a plain open.
            ([cut], cut_error, len(MOD) - 1),
            ([], "no archive to open: the list of layers is empty", None),
        ]
        for paths, message, offset in cases:
            with self.subTest(paths=[os.path.basename(p) for p in paths]):
                archive = Archive.open_layers(paths)
                self.assertEqual((archive.error, archive.error_offset), (message, offset))
                self.assertEqual(archive.loaded, not message)
        memory = Archive.from_layers([BASE, MOD[:-1], b""])
        self.assertEqual(memory.error, "layer 1: " + cut_error)
        self.assertEqual(Archive.from_layers([MOD[:-1]]).error, cut_error)

    def test_the_catalog_reads_layers(self):
        catalog = simple.Catalog.open_layers([self.write("b.dat", BASE),
                                              self.write("m.dat", MOD)], "fr:de")
        self.assertEqual((catalog.gettext("Open"), catalog.gettext("Close")),
                         ("Ouvrir", "Schlie\u0178en"))
        self.assertEqual(catalog.pgettext("menu", "Save"), "Speichern")
        catalog = simple.Catalog.from_layers([BASE, MOD[:-1]], "de")
        self.assertEqual((catalog.error, catalog.gettext("Open")),
                         ("layer 1: " + Archive.from_bytes(MOD[:-1]).error, "Open"))


def split_by_message(entries, part):
    """The entries (as po_text takes them) whose message ID falls in part 0 or
    1, all of one message ID together."""
    return [e for e in entries if sum(e[1]) % 2 == part]


GERMAN = [
    (None, b"Open", b"\xd6ffnen"),
    # Equal to the context-less entry: the compiler leaves it out.
    (b"menu", b"Open", b"\xd6ffnen"),
    (b"door", b"Open", b"Offen"),
    (None, b"Save", b"Speichern"),
    (b"menu", b"Quit", b"Beenden"),
    (None, b"Load", b"Laden"),
    (None, b"file", b"files", [b"Datei", b"Dateien"]),
]
POLISH = [
    (None, b"Open", b"Otw\xf3rz"),
    (None, b"Save", b"Zapisz"),
    (None, b"Help", b"Pomoc"),
    (None, b"day", b"days", [b"dzie\xf1", b"dni", b"dni"]),
]
POLISH_RULE = (b"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
               b"n%100>=20) ? 1 : 2);")


class WithTheCompiler(support.TempDirTest):
    def setUp(self):
        super().setUp()
        if not support.COMPILER or not os.access(support.COMPILER, os.X_OK):
            self.skipTest("MKT_EXECUTABLE names no built compiler; run through CTest")
        self.map = os.path.join(support.SOURCE_DIR, "examples", "iso-8859-2.cp")

    def compile(self, name, german, polish, german_rule=b"nplurals=2; plural=(n != 1);"):
        return support.compile_in(os.path.join(self.dir, name), {
            "de.po": po_text(b"ISO-8859-1", german_rule, german),
            "pl.po": po_text(b"ISO-8859-2", POLISH_RULE, polish)}, [self.map])

    def test_a_set_cut_by_message_id_reads_as_the_whole_set(self):
        whole = Archive.open(self.compile("whole", GERMAN, POLISH))
        parts = [self.compile("part%d" % k, split_by_message(GERMAN, k),
                              split_by_message(POLISH, k)) for k in (0, 1)]
        data = b""
        for path in parts:
            with open(path, "rb") as f:
                data += f.read()
        joined = Archive.open(self.write("joined.dat", data))
        self.assertTrue(joined.loaded, joined.error)
        self.assertEqual(joined.part_count, 2)
        self.assertEqual(joined.languages, whole.languages)
        self.assertEqual(joined.message_ids, whole.message_ids)
        for i in range(len(whole.languages)):
            self.assertEqual(joined.entries(i), whole.entries(i))
        self.assertEqual(joined.codepages, whole.codepages)
        self.assertEqual([joined.lookup_plural(1, "day", "days", n) for n in (1, 2, 5)],
                         [b"dzie\xf1", b"dni", b"dni"])
        self.assertEqual(joined.lookup_plural_utf8(1, "day", "days", 1), "dzie\u0144")
        self.assertEqual(Archive.open_layers(parts).entries(0), whole.entries(0))

    def test_a_mod_over_a_game(self):
        game = self.compile("game", GERMAN, POLISH)
        mod = support.compile_in(os.path.join(self.dir, "mod"), {
            "de.po": po_text(b"ISO-8859-1", b"nplurals=1; plural=0;", [
                (None, b"Open", b"Aufmachen"),
                (b"door", b"Save", b"Sichern"),
                (None, b"New", b"Neu"),
                (None, b"file", b"files", [b"Akte"])]),
            "es.po": po_text(b"ISO-8859-1", b"nplurals=2; plural=(n != 1);",
                             [(None, b"Open", b"Abrir")])})
        archive = Archive.open_layers([game, mod])
        self.assertTrue(archive.loaded, archive.error)
        self.assertEqual([l.code for l in archive.languages], [b"de", b"pl", b"es"])
        cases = [
            (0, "Open", None, "Aufmachen"),
            # Left out of the game's archive as redundant: the override reaches it.
            (0, "Open", "menu", "Aufmachen"),
            (0, "Open", "door", "Offen"),
            (0, "Save", "door", "Sichern"),
            (0, "Save", None, "Speichern"),
            (0, "New", None, "Neu"),
            (1, "Open", None, "Otw\u00f3rz"),
            (2, "Open", "menu", "Abrir"),
            (2, "Save", None, None),
        ]
        for language, msgid, context, answer in cases:
            self.assertEqual(archive.lookup_utf8(language, msgid, context), answer,
                             (language, msgid, context))
        # The mod's rule has one form: form 0 for every count.
        self.assertEqual([archive.lookup_plural(0, "file", "files", n) for n in (1, 2)],
                         [b"Akte", b"Akte"])
        self.assertEqual(Archive.open(game).lookup_plural(0, "file", "files", 2), b"Dateien")


if __name__ == "__main__":
    unittest.main()
