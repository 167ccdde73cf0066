"""What the Python package's tests share: the built programs (from the
environment CTest sets), archives laid out by hand, and the commands that ask
the C loader (loader_answers) and the Python package the same questions."""

import os
import subprocess
import sys
import tempfile
import threading
import unittest

SOURCE_DIR = os.environ.get("MKT_SOURCE_DIR",
                            os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE_DIR, "python"))

from mktranslations import Archive, compile_rule  # noqa: E402

COMPILER = os.environ.get("MKT_EXECUTABLE", "")
DUMP = os.environ.get("MKT_DUMP_EXECUTABLE", "")
ANSWERS = os.environ.get("MKT_LOADER_ANSWERS", "")
SPLIT = os.environ.get("MKT_SPLIT_EXECUTABLE", "")
CORPUS_DIR = os.environ.get("MKT_CORPUS_DIR", os.path.join(SOURCE_DIR, "..", "shared", "corpus"))


def need_programs(test):
    for name, path in (("MKT_EXECUTABLE", COMPILER), ("MKT_DUMP_EXECUTABLE", DUMP),
                       ("MKT_LOADER_ANSWERS", ANSWERS)):
        if not path or not os.access(path, os.X_OK):
            test.skipTest("%s names no built program; run these tests through CTest" % name)


# Archives laid out by hand.

def record(text):
    if text is None:
        return b"\0\0"
    return (len(text) + 1).to_bytes(2, "big") + text + b"\0"


def lay_out(message_ids, languages, maps=()):
    """An archive: message_ids a list of bytes; languages a list of (code,
    display name, charset, [(message index, translation, context)]); maps a
    list of (name, {byte: word}) whose other bytes map to themselves."""
    names = b"".join(record(code) + record(name) for code, name, _, _ in languages)
    map_names = b"".join(record(name) for name, _ in maps)
    messages = len(message_ids).to_bytes(2, "big") + b"".join(record(m) for m in message_ids)
    blocks = []
    for _, _, charset, entries in languages:
        block = len(entries).to_bytes(2, "big") + record(charset)
        for index, translation, context in entries:
            block += index.to_bytes(2, "big") + record(translation) + record(context)
        blocks.append(block)
    out = b"TRANSLATIONS\x03"
    for value in (len(languages), len(maps), len(names), len(map_names), len(messages)):
        out += value.to_bytes(2, "big")
    out += b"".join(len(b).to_bytes(2, "big") for b in blocks)
    out += names + map_names + messages + b"".join(blocks)
    for _, words in maps:
        out += b"".join(words.get(c, c).to_bytes(4, "big") for c in range(256))
    return out


def po_text(charset, rule, entries):
    """A PO file in bytes: the header, then entries (context or None, msgid,
    translation, or for a plural entry msgid_plural and a list of forms),
    with the plural convention's per-form entries and rule entry appended."""
    def quoted(text):
        return b'"' + text.replace(b"\\", b"\\\\").replace(b'"', b'\\"') + b'"'

    out = (b'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=' + charset +
           b'\\n"\n"Plural-Forms: ' + rule + b'\\n"\n')
    forms = b""
    for entry in entries:
        context, msgid = entry[0], entry[1]
        out += b"\n"
        if context is not None:
            out += b"msgctxt " + quoted(context) + b"\n"
        out += b"msgid " + quoted(msgid) + b"\n"
        if len(entry) == 3:
            out += b"msgstr " + quoted(entry[2]) + b"\n"
            continue
        out += b"msgid_plural " + quoted(entry[2]) + b"\n"
        for i, form in enumerate(entry[3]):
            out += b"msgstr[%d] " % i + quoted(form) + b"\n"
            forms += (b"\nmsgctxt " + quoted(b"\x04%d\x04" % i + (context or b"")) +
                      b"\nmsgid " + quoted(msgid) + b"\nmsgstr " + quoted(form) + b"\n")
    return out + forms + b'\nmsgctxt "\x04"\nmsgid "Plural-Forms"\nmsgstr ' + quoted(rule) + b"\n"


def compile_in(folder, files, maps=()):
    """Writes files ({name: bytes}) into folder and compiles them there, with
    the mapping files maps; returns the archive's path, or raises with the
    compiler's message."""
    os.makedirs(folder, exist_ok=True)
    for name, text in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(text)
    run = subprocess.run([COMPILER] + list(files) + list(maps), cwd=folder,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if run.returncode != 0:
        raise AssertionError(run.stderr.decode("utf-8", "replace"))
    return os.path.join(folder, "translations.dat")


# The question language of loader_answers.

def field(text):
    return "-" if text is None else "x" + bytes(text).hex()


def c_features():
    """The optional commands that this build's loader_answers knows."""
    return set(c_answers(["features"])[0].split()[1:])


def preference_lists(archive):
    """Preference lists for negotiation, made from the archive's codes."""
    codes = [l.code for l in archive.languages if l.code and b":" not in l.code]
    out = [b"", b"C", b"POSIX", b"C.UTF-8:POSIX", b":".join(reversed(codes))]
    for code in codes[:40]:
        bare = code.replace(b"-", b"_").split(b"_")[0]
        out += [code, code.upper(), code.replace(b"_", b"-"), code + b"_ZZ.UTF-8@euro",
                b"C:" + code + b":" + code, bare + b"_XX", b"xx:" + bare]
    return out


# Counts that reach every form of the usual rules, and the wrap-around ones.
PLURAL_COUNTS = (0, 1, 2, 5, 11, 22, 101, 112, 1000, 2**31 - 1, 2**32 + 1, 10**12)


def plural_queries(archive, language, msgid, context):
    """Plural lookups about one entry: by its message ID as singular and as
    plural ID, and, for a per-form entry (context EOT digits EOT C), of its
    singular in C, in another context and with the IDs missing."""
    other = archive.message_ids[0]
    code = archive.languages[language].code
    out = []
    real = context
    if context and context[:1] == b"\x04" and b"\x04" in context[1:]:
        real = context[context.index(b"\x04", 1) + 1:]
    for n in PLURAL_COUNTS:
        out.append("plural %d %s %s %d %s" % (language, field(msgid), field(other), n,
                                              field(real)))
    out += ["plural %d %s %s 3 %s" % (language, field(msgid), field(msgid + b"s"),
                                       field((real or b"") + b"?")),
            "plural %d - %s 7 %s" % (language, field(msgid), field(real)),
            "plural %d %s - 2 -" % (language, field(msgid)),
            "plural %d - - 2 -" % language,
            "plural8 %d %s %s 5 %s" % (language, field(msgid), field(other), field(real))]
    if code is not None:
        out += ["pluralcode %s %s %s 2 %s" % (field(code), field(msgid), field(other),
                                              field(real)),
                "plural8code %s %s - 22 %s" % (field(code), field(msgid), field(real))]
    return out


def queries(archive, entries_per_language=None, features=()):
    """Questions about every language, entry (or the first few) and map of a
    loaded archive, with misses and fallbacks beside the hits; with the
    features the C side has, UTF-8 lookups, negotiation and chains too."""
    out = ["languages"]
    languages = archive.languages
    for i, language in enumerate(languages):
        code = language.code
        if code is not None:
            out += ["find " + field(code), "find " + field(code + b"x"),
                    "find " + field(code.upper())]
        for charset in (language.charset or b"", (language.charset or b"").upper()):
            out.append("map " + field(charset))
        for entry in archive.entries(i)[:entries_per_language]:
            msgid = archive.message_ids[entry.message_index]
            context = entry.context
            out += ["lookup %d %s %s" % (i, field(msgid), field(context)),
                    "lookup %d %s -" % (i, field(msgid)),
                    "lookup %d %s %s" % (i, field(msgid), field((context or b"") + b"?")),
                    "lookup %d %s %s" % (i, field(msgid + b"!"), field(context))]
            if code is not None:
                out.append("lookupcode %s %s %s" % (field(code), field(msgid), field(context)))
            if "utf8" in features:
                out += ["utf8 %d %s %s" % (i, field(msgid), field(context)),
                        "utf8 %d %s -" % (i, field(msgid + b"!"))]
                if code is not None:
                    out.append("utf8code %s %s %s" % (field(code), field(msgid), field(context)))
            if "plural" in features:
                out += plural_queries(archive, i, msgid, context)
        if "plural" in features:
            out.append("rule %d" % i)
    if "plural" in features:
        out.append("rule %d" % len(languages))
    for msgid in archive.message_ids[:3]:
        out.append("lookup %d %s -" % (len(languages), field(msgid)))
    for codepage in archive.codepages:
        if codepage.name is not None:
            out += ["map " + field(codepage.name), "map " + field(codepage.name.upper())]
    for name in (b"ascii", b"ASCII", b"iso-8859-1", b"ISO-8859-1", b"utf-8", b"", b"latin1"):
        out.append("map " + field(name))
    if "negotiate" in features:
        msgids = archive.message_ids[:2] + [b"no such message"]
        for preferences in preference_lists(archive):
            out.append("negotiate " + field(preferences))
            for msgid in msgids:
                out.append("chain %s %s -" % (field(preferences), field(msgid)))
    return out


def c_answers(commands):
    """loader_answers' reply to the commands, a list of lines."""
    run = subprocess.run([ANSWERS], input="".join(c + "\n" for c in commands).encode(),
                         stdout=subprocess.PIPE, check=True)
    return run.stdout.decode("utf-8", "surrogateescape").splitlines()


class PythonAnswers:
    """The Python package's reply to the same commands."""

    def __init__(self):
        self.archive = None

    def run(self, commands):
        """The answer lines of each command, one list per command."""
        return [self.answer(command.split(" ")) for command in commands]

    @staticmethod
    def decode(text):
        return None if text == "-" else bytes.fromhex(text[1:])

    @staticmethod
    def read(path):
        """The file's bytes as loader_answers reads them: none when unreadable."""
        try:
            with open(path, "rb") as f:
                return f.read()
        except OSError:
            return b""

    def opened(self):
        a = self.archive
        if a.loaded:
            return ["loaded"]
        offset = -1 if a.error_offset is None else a.error_offset
        return ["refused %d %s" % (offset, a.error)]

    def answer(self, words):
        verb = words[0]
        a = self.archive
        if verb in ("open", "memory"):
            path = self.decode(words[1])
            if verb == "open":
                self.archive = Archive.open(path)
            else:
                self.archive = Archive.from_bytes(self.read(path))
            return self.opened()
        if verb in ("layers", "layersmemory"):
            paths = [self.decode(word) or b"" for word in words[1:] if word]
            if verb == "layers":
                self.archive = Archive.open_layers(paths)
            else:
                self.archive = Archive.from_layers([self.read(path) for path in paths])
            return self.opened()
        if verb == "parts":
            return ["parts %d" % a.part_count]
        if verb == "languages":
            lines = ["languages %d" % len(a.languages)]
            for i, language in enumerate(a.languages):
                lines.append("language %d %s %s %s %d" % (
                    i, field(language.code), field(language.display_name),
                    field(language.charset), language.entry_count))
            return lines
        if verb == "find":
            found = a.find_language(self.decode(words[1]))
            return ["found %d" % (-1 if found is None else found)]
        if verb == "lookup":
            msgid = self.decode(words[2])
            text = None if msgid is None else a.lookup(int(words[1]), msgid,
                                                       self.decode(words[3]))
            return ["text " + field(text)]
        if verb == "lookupcode":
            code, msgid = self.decode(words[1]), self.decode(words[2])
            text = None
            if code is not None and msgid is not None:
                text = a.lookup_code(code, msgid, self.decode(words[3]))
            return ["text " + field(text)]
        if verb in ("utf8", "utf8code"):
            text, index = None, None
            msgid = self.decode(words[2])
            if verb == "utf8":
                index = int(words[1])
            elif self.decode(words[1]) is not None:
                index = a.find_language(self.decode(words[1]))
            if msgid is not None and index is not None:
                text = a.lookup(index, msgid, self.decode(words[3]))
            data = b"" if text is None else a.to_utf8(index, text)
            return ["utf8 %d %s" % (len(data), field(data))]
        if verb in ("negotiate", "chain"):
            languages = a.negotiate(self.decode(words[1]) or b"")
            if verb == "negotiate":
                return [" ".join(["negotiate %d" % len(languages)] + [str(i) for i in languages])]
            msgid = self.decode(words[2])
            found = None if msgid is None else a.lookup_chain(languages, msgid,
                                                              self.decode(words[3]))
            return ["chain - -" if found is None else "chain %s %d" % (field(found[0]), found[1])]
        if verb in ("plural", "pluralcode", "plural8", "plural8code"):
            if verb.endswith("code"):
                code = self.decode(words[1])
                index = a.find_language(b"" if code is None else code)
            else:
                index = int(words[1])
            msgid, plural = self.decode(words[2]), self.decode(words[3])
            text = a.lookup_plural(index, msgid, plural, int(words[4]), self.decode(words[5]))
            if verb.startswith("plural8"):
                data = b"" if text is None else a.to_utf8(index, text)
                return ["utf8 %d %s" % (len(data), field(data))]
            return ["text " + field(text)]
        if verb == "rule":
            language = int(words[1])
            error = a.plural_rule_error(language)
            return ["rule %d %d %s" % (a.has_plural_rule(language), error[1] if error else 0,
                                       field(error[0].encode() if error else None))]
        if verb == "forms":
            rule = compile_rule(self.decode(words[1]) or b"")
            if rule.error:
                return ["forms error %d %s" % (rule.column, rule.error)]
            answers = []
            for n in words[2:]:
                ok, value = rule.value(int(n))
                answers.append("%d/%s" % (rule.form(int(n)), value if ok else "-"))
            return [" ".join(["forms %d %d" % (rule.nplurals, len(rule.code))] + answers)]
        if verb == "map":
            charset = self.decode(words[1])
            found = None if charset is None else a.codepage_map(charset)
            return ["map -" if found is None else "map " + " ".join("%x" % w for w in found)]
        return ["unknown command " + verb]


class TempDirTest(unittest.TestCase):
    def setUp(self):
        self._temp = tempfile.TemporaryDirectory()
        self.dir = self._temp.name

    def tearDown(self):
        self._temp.cleanup()

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data)
        return path


def _quoted(line):
    """The raw text between a line's first and last quote, or None."""
    first, last = line.find(b'"'), line.rfind(b'"')
    return line[first + 1:last] if 0 <= first < last else None


def with_plural_forms(po):
    """A test stand-in for the preparation step: the PO text (bytes) with the
    per-form entries of its translated plural entries and its Plural-Forms
    rule appended in the archive's plural convention (docs/archive-format.md).
    Texts are copied as they are quoted, so the compiler decodes them as in
    the entries they come from. Returns (text, number of form entries appended)."""
    appended = []
    rule = None
    entry = {}
    current = None

    def finish():
        nonlocal rule
        if entry.get("msgid") == [] or entry.get("msgid") and not b"".join(entry["msgid"]):
            header = b"".join(entry.get("msgstr", []))
            at = header.find(b"Plural-Forms:")
            if at >= 0 and rule is None:
                end = header.find(b"\\n", at)
                rule = header[at + 13:end if end >= 0 else len(header)].strip()
        forms = entry.get("forms")
        if forms and "msgid_plural" in entry and not entry.get("fuzzy") and all(
                b"".join(form) for form in forms):
            for i, form in enumerate(forms):
                text = b'msgctxt "\x04%d\x04"\n' % i
                text += b"".join(b'"' + piece + b'"\n' for piece in entry.get("msgctxt", []))
                text += b'msgid ""\n' + b"".join(b'"' + p + b'"\n' for p in entry["msgid"])
                text += b'msgstr ""\n' + b"".join(b'"' + p + b'"\n' for p in form)
                appended.append(text)
        entry.clear()

    fuzzy = False
    for line in po.split(b"\n"):
        line = line.rstrip(b"\r")
        if line.startswith(b"#,") and b"fuzzy" in line:
            fuzzy = True
            continue
        if line.startswith(b"#") or not line.strip():
            if not line.strip() and entry:
                finish()
            continue
        text = _quoted(line)
        keyword = line.split(b" ", 1)[0]
        if keyword in (b"msgctxt", b"msgid") and current in ("msgstr", "forms"):
            finish()
        if keyword in (b"msgctxt", b"msgid", b"msgid_plural", b"msgstr"):
            current = keyword.decode()
            if not entry:
                entry["fuzzy"] = fuzzy
                fuzzy = False
            entry[current] = [text or b""]
        elif keyword.startswith(b"msgstr["):
            current = "forms"
            entry.setdefault("forms", []).append([text or b""])
        elif text is not None and current == "forms":
            entry["forms"][-1].append(text)
        elif text is not None and current:
            entry[current].append(text)
    finish()
    if rule is None or not appended:
        return po, 0
    tail = b"".join(b"\n" + text for text in appended)
    tail += b'\nmsgctxt "\x04"\nmsgid "Plural-Forms"\nmsgstr "' + rule + b'"\n'
    return po + (b"" if po.endswith(b"\n") else b"\n") + tail, len(appended)


def through_pipe(fifo, content, read):
    """read(fifo) while a thread writes content into the named pipe fifo,
    which a reader may leave before its end; read's answer."""
    def feed():
        try:
            with open(fifo, "wb", buffering=0) as pipe:
                pipe.write(content)
        except BrokenPipeError:
            pass

    writer = threading.Thread(target=feed)
    writer.start()
    try:
        return read(fifo)
    finally:
        writer.join()
