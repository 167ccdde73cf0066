"""Reading a "translations.dat" archive: the loader's checks, refusals and
lookups, in pure Python.

The checks and their messages are those of the C and C++ loader in loader/,
word for word and with the same byte offsets, so that a tool written in Python
refuses exactly the files an application refuses. docs/archive-format.md
describes the bytes, docs/loader.md the behaviour.

A language's block is read and checked when the language is first used; a
fault found there refuses the archive from then on (see Archive). A joined
file (several archives one after another) and layers (Archive.open_layers)
are read and checked whole, as one merged view (_View).
"""

import os
import stat
from collections import namedtuple

from .format import (CODEPAGE_BLOCK_SIZE, CODEPAGE_COUNT_OFFSET, CODEPAGE_NAMES_SIZE_OFFSET,
                     CODEPAGE_WORDS, HEADER_SIZE, LANGUAGE_COUNT_OFFSET,
                     LANGUAGE_NAMES_SIZE_OFFSET, MAGIC, MAPPING_VALUE, MESSAGE_BLOCK_SIZE_OFFSET,
                     PLURAL_MARK, PLURAL_RULE_CONTEXT, PLURAL_RULE_MSGID, VERSION,
                     VERSION_OFFSET)
from .plural import ULONG_MAX, compile_rule

# The identity maps that the compiler accepts by name and no archive carries.
BUILTIN_CODEPAGES = (b"ascii", b"iso-8859-1")
_IDENTITY = tuple(range(CODEPAGE_WORDS))

Language = namedtuple("Language", "code display_name charset entry_count")
Language.__doc__ = """A language: code, display name and charset as bytes, or
None where absent, and its number of entries."""

Entry = namedtuple("Entry", "message_index translation context")
Entry.__doc__ = """An entry: its message index, translation and context
(bytes, or None where absent)."""

_READ_PIECE = 64 * 1024

Codepage = namedtuple("Codepage", "name words builtin")
Codepage.__doc__ = """A codepage map: its name (bytes or None), the 256
mapping words, and whether it is one of the built-in identity maps."""


def directory_end(language_count):
    """The offset right after the directory of language block sizes."""
    return HEADER_SIZE + 2 * language_count


def language_block_size_offset(language):
    return HEADER_SIZE + 2 * language


def lower_ascii(data):
    """The bytes with A to Z lower-cased and no other byte changed."""
    return bytes(data).translate(_LOWER_ASCII)


_LOWER_ASCII = bytes(c + 32 if 65 <= c <= 90 else c for c in range(256))


def equal_no_case(a, b):
    """Equal once the ASCII letters A to Z are lower-cased, as charsets match maps."""
    return len(a) == len(b) and lower_ascii(a) == lower_ascii(b)


def _as_bytes(text):
    """Message IDs, contexts, codes and charsets are bytes; a str is taken as UTF-8."""
    if isinstance(text, str):
        return text.encode("utf-8", "surrogateescape")
    return bytes(text)


def _u16(data, offset):
    return data[offset] << 8 | data[offset + 1]


def _size_note(size_field):
    return " (its size field at byte %d)" % size_field


def _ends_inside_block(name, size, start, size_field):
    return "the file ends inside %s, which holds %d bytes from byte %d%s" % (
        name, size, start, _size_note(size_field))


def _ends_inside_codepage_blocks(count, start):
    return "the file ends inside the %d codepage blocks of %d bytes from byte %d" % (
        count, CODEPAGE_BLOCK_SIZE, start)


def _goes_on(extra):
    return "the file goes on after its last block: %d %s too many" % (
        extra, "byte" if extra == 1 else "bytes")


def _language_block_name(index):
    return "the block of language %d" % index


def _has_context(context):
    return bool(context)


def _entry_key_order(index_a, context_a, index_b, context_b):
    """Entry order: by message index, then the entry without context, then by
    context. Negative, zero or positive as a sorts before, with or after b."""
    if index_a != index_b:
        return -1 if index_a < index_b else 1
    a = _has_context(context_a)
    b = _has_context(context_b)
    if not a or not b:
        return int(a) - int(b)
    return (context_a > context_b) - (context_a < context_b)


class LoadError(Exception):
    """Why an archive was refused: the fault and its byte offset (None for a
    file that cannot be opened or read); prefix names the layer it is in
    ('layer 1 ("mod.dat"): '), empty for a plain open."""

    def __init__(self, what, offset=None, prefix=""):
        super().__init__(what)
        self.what = what
        self.offset = offset
        self.prefix = prefix

    def message(self):
        if self.offset is None:
            return self.prefix + self.what
        return "%sat byte %d: %s" % (self.prefix, self.offset, self.what)


class _Block:
    __slots__ = ("name", "size_field", "end")

    def __init__(self, name, size_field, end):
        self.name = name
        self.size_field = size_field
        self.end = end


class _Parser:
    """One pass over the archive that starts at base in data, checking each
    field before it is used; raises LoadError at the first fault. Offsets are
    those in data, which may hold more archives before and after (a joined
    file); the archive ends where its last block does (pos after run)."""

    def __init__(self, data, base=0):
        self.data = data
        self.base = base
        self.pos = base
        self.language_count = 0
        self.codepage_count = 0
        self.languages = []  # [code, display name, charset, entries]
        self.charset_records = []  # where each language's charset record is
        self.codepages = []  # [name, words offset]
        self.message_ids = []

    def run(self):
        self.read_header()
        self.read_language_names()
        self.read_codepage_names()
        self.read_messages()
        for index in range(self.language_count):
            self.read_language_block(index)
        self.read_codepage_blocks()

    def skim(self):
        """run() without the contents of the language blocks: the header, the
        names, the message IDs, where each language block starts (it must
        lie inside the file) and the codepage blocks. Returns the starts."""
        self.read_header()
        self.read_language_names()
        self.read_codepage_names()
        self.read_messages()
        starts = []
        for index in range(self.language_count):
            block = self.open_block(_language_block_name(index),
                                    self.base + language_block_size_offset(index))
            starts.append(self.pos)
            self.pos = block.end
        self.read_codepage_blocks()
        return starts

    def read_language_at(self, index, start):
        """The language block at start, checked as run() checks it."""
        self.pos = start
        self.read_language_block(index)

    def read_header(self):
        data = self.data
        base = self.base
        quoted_magic = '"%s"' % MAGIC.decode("ascii")
        for i in range(base, base + len(MAGIC)):
            if i == len(data):
                raise LoadError("the file ends inside the magic " + quoted_magic, i)
            if data[i] != MAGIC[i - base]:
                raise LoadError("bad magic: the file does not begin with " + quoted_magic, i)
        if len(data) <= base + VERSION_OFFSET:
            raise LoadError("the file ends before the version byte", len(data))
        version = data[base + VERSION_OFFSET]
        if version != VERSION:
            raise LoadError("unsupported version %d, expected %d" % (version, VERSION),
                            base + VERSION_OFFSET)
        if len(data) < base + HEADER_SIZE:
            raise LoadError("the file ends inside the %d-byte header" % HEADER_SIZE, len(data))
        self.language_count = _u16(data, base + LANGUAGE_COUNT_OFFSET)
        self.codepage_count = _u16(data, base + CODEPAGE_COUNT_OFFSET)
        self.charset_records = [None] * self.language_count
        end = base + directory_end(self.language_count)
        if len(data) < end:
            raise LoadError(
                "the file ends inside the directory of %d language block sizes, which ends "
                "at byte %d" % (self.language_count, end), len(data))
        self.pos = end

    def open_block(self, name, size_field):
        size = _u16(self.data, size_field)
        block = _Block(name, size_field, self.pos + size)
        if block.end > len(self.data):
            raise LoadError(_ends_inside_block(name, size, self.pos, size_field), len(self.data))
        return block

    def close_block(self, block):
        if self.pos != block.end:
            raise LoadError(
                "%s ends here, but its size field at byte %d says it ends at byte %d" % (
                    block.name, block.size_field, block.end), self.pos)

    def read_u16(self, block, what):
        if block.end - self.pos < 2:
            raise LoadError("the %s runs past the end of %s at byte %d%s" % (
                what, block.name, block.end, _size_note(block.size_field)), self.pos)
        value = _u16(self.data, self.pos)
        self.pos += 2
        return value

    def read_string(self, block, what):
        """The string record at pos: its bytes, or None when absent."""
        record = self.pos
        length = self.read_u16(block, "length field of the " + what)
        if length == 0:
            return None
        if block.end - self.pos < length:
            raise LoadError("the %s of length %d runs past the end of %s at byte %d%s" % (
                what, length, block.name, block.end, _size_note(block.size_field)), record)
        data = self.data
        text = data[self.pos:self.pos + length - 1]
        zero = text.find(0)
        if zero >= 0:
            raise LoadError("the %s at byte %d holds a zero byte before its end" % (what, record),
                            self.pos + zero)
        last = data[self.pos + length - 1]
        if last != 0:
            raise LoadError("the %s at byte %d does not end in a zero byte (found 0x%02X)" % (
                what, record, last), self.pos + length - 1)
        self.pos += length
        return bytes(text)

    def read_language_names(self):
        block = self.open_block("the language-names block",
                                self.base + LANGUAGE_NAMES_SIZE_OFFSET)
        for i in range(self.language_count):
            name = "language %d" % i
            code = self.read_string(block, "code of " + name)
            display_name = self.read_string(block, "display name of " + name)
            self.languages.append([code, display_name, None, []])
        self.close_block(block)

    def read_codepage_names(self):
        block = self.open_block("the codepage-names block",
                                self.base + CODEPAGE_NAMES_SIZE_OFFSET)
        for i in range(self.codepage_count):
            self.codepages.append([self.read_string(block, "name of codepage map %d" % i), 0])
        self.close_block(block)

    def _sound_records(self, block, count, start):
        """From start, count string records that are present and sound, as a
        list of their texts, and where they end; None at the first record
        that is not (read_string then says why)."""
        data = self.data
        end = block.end
        pos = start
        texts = []
        append = texts.append
        for _ in range(count):
            if end - pos < 2:
                return None
            length = data[pos] << 8 | data[pos + 1]
            last = pos + 1 + length
            if length == 0 or last >= end or data[last] != 0:
                return None
            text = bytes(data[pos + 2:last])
            if 0 in text:
                return None
            append(text)
            pos = last + 1
        return texts, pos

    def read_messages(self):
        block = self.open_block("the message block", self.base + MESSAGE_BLOCK_SIZE_OFFSET)
        count = self.read_u16(block, "message count")
        # The common case in one tight pass: every ID sound and ascending.
        # Any fault and the careful pass below names it.
        fast = self._sound_records(block, count, self.pos)
        if fast is not None and all(a < b for a, b in zip(fast[0], fast[0][1:])):
            self.message_ids.extend(fast[0])
            self.pos = fast[1]
            self.close_block(block)
            return
        ids = self.message_ids
        for i in range(count):
            record = self.pos
            message_id = self.read_string(block, "message ID %d" % i)
            if message_id is None:
                raise LoadError("message ID %d is absent (length 0)" % i, record)
            if i > 0 and ids[-1] >= message_id:
                raise LoadError(
                    "message ID %d does not sort after message ID %d: message IDs must ascend "
                    "strictly, byte by byte" % (i, i - 1), record)
            ids.append(message_id)
        self.close_block(block)

    def read_language_block(self, index):
        name = "language %d" % index
        block = self.open_block(_language_block_name(index),
                                self.base + language_block_size_offset(index))
        language = self.languages[index]
        count = self.read_u16(block, "entry count of " + name)
        self.charset_records[index] = self.pos
        language[2] = self.read_string(block, "charset of " + name)
        entries = language[3]
        message_count = len(self.message_ids)
        # The common case in one tight pass; any fault and the careful pass
        # below names it.
        fast = self._sound_entries(block, count, message_count)
        if fast is not None:
            entries.extend(fast)
            self.close_block(block)
            return
        for i in range(count):
            entry_name = "entry %d of %s" % (i, name)
            start = self.pos
            message_index = self.read_u16(block, "message index of " + entry_name)
            if message_index >= message_count:
                raise LoadError("%s has the message index %d, but there are only %d message IDs"
                                % (entry_name, message_index, message_count), start)
            translation = self.read_string(block, "translation of " + entry_name)
            context = self.read_string(block, "context of " + entry_name)
            if i > 0:
                previous = entries[-1]
                order = _entry_key_order(previous.message_index, previous.context,
                                         message_index, context)
                if order == 0:
                    raise LoadError("%s has the same message and context as entry %d" % (
                        entry_name, i - 1), start)
                if order > 0:
                    raise LoadError(
                        "%s is out of order: it sorts before entry %d (entries ascend by message "
                        "index, the entry without context first, then by context)" % (
                            entry_name, i - 1), start)
            entries.append(Entry(message_index, translation, context))
        self.close_block(block)

    def _sound_entries(self, block, count, message_count):
        """count entries from pos, when all are sound and in order, as Entry
        tuples (pos then after them); else None, pos unchanged."""
        data = self.data
        end = block.end
        pos = self.pos
        entries = []
        append = entries.append
        previous_index, previous_context = -1, None
        for _ in range(count):
            if end - pos < 2:
                return None
            message_index = data[pos] << 8 | data[pos + 1]
            if message_index >= message_count:
                return None
            pos += 2
            texts = [None, None]
            for k in (0, 1):
                if end - pos < 2:
                    return None
                length = data[pos] << 8 | data[pos + 1]
                if length == 0:
                    pos += 2
                    continue
                last = pos + 1 + length
                if last >= end or data[last] != 0:
                    return None
                text = bytes(data[pos + 2:last])
                if 0 in text:
                    return None
                texts[k] = text
                pos = last + 1
            context = texts[1]
            if message_index == previous_index:
                # Ascending contexts after the entry without one.
                if not context or (previous_context is not None
                                   and previous_context >= context):
                    return None
            elif message_index < previous_index:
                return None
            append(Entry(message_index, texts[0], context))
            previous_index, previous_context = message_index, context or None
        self.pos = pos
        return entries

    def read_codepage_blocks(self):
        """The codepage blocks, the archive's last: pos is then its end."""
        size = CODEPAGE_BLOCK_SIZE * self.codepage_count
        length = len(self.data)
        if length - self.pos < size:
            raise LoadError(_ends_inside_codepage_blocks(self.codepage_count, self.pos), length)
        for codepage in self.codepages:
            codepage[1] = self.pos
            self.pos += CODEPAGE_BLOCK_SIZE


def archive_length(header, base=0):
    """The exact length of the archive whose checked header and directory
    start at base in these bytes."""
    language_count = _u16(header, base + LANGUAGE_COUNT_OFFSET)
    length = directory_end(language_count)
    for offset in (LANGUAGE_NAMES_SIZE_OFFSET, CODEPAGE_NAMES_SIZE_OFFSET,
                   MESSAGE_BLOCK_SIZE_OFFSET):
        length += _u16(header, base + offset)
    for i in range(language_count):
        length += _u16(header, base + language_block_size_offset(i))
    return length + CODEPAGE_BLOCK_SIZE * _u16(header, base + CODEPAGE_COUNT_OFFSET)


def _check_length(header, length, extra_known):
    """Raises LoadError naming the first block that a file of this length cuts,
    or its surplus; extra_known is False when only one byte past the end was
    read."""
    language_count = _u16(header, LANGUAGE_COUNT_OFFSET)
    codepage_count = _u16(header, CODEPAGE_COUNT_OFFSET)
    blocks = [("the language-names block", LANGUAGE_NAMES_SIZE_OFFSET),
              ("the codepage-names block", CODEPAGE_NAMES_SIZE_OFFSET),
              ("the message block", MESSAGE_BLOCK_SIZE_OFFSET)]
    blocks += [(_language_block_name(i), language_block_size_offset(i))
               for i in range(language_count)]
    pos = directory_end(language_count)
    for name, size_field in blocks:
        size = _u16(header, size_field)
        if pos + size > length:
            raise LoadError(_ends_inside_block(name, size, pos, size_field), length)
        pos += size
    if length - pos < CODEPAGE_BLOCK_SIZE * codepage_count:
        raise LoadError(_ends_inside_codepage_blocks(codepage_count, pos), length)
    pos += CODEPAGE_BLOCK_SIZE * codepage_count
    if length == pos:
        return
    if not extra_known:
        raise LoadError("the file goes on after its last block", pos)
    raise LoadError(_goes_on(length - pos), pos)


def _read_up_to(stream, data, total):
    """Appends from stream until data holds total bytes or the stream ends,
    in pieces of at most 64 KiB, so that a header claiming gigabytes costs
    no more memory than the stream gives."""
    while len(data) < total:
        piece = stream.read(min(_READ_PIECE, total - len(data)))
        if not piece:
            return
        data += piece


class _RawFile:
    """A file opened as the C library opens it: a directory opens too, and
    fails only when read."""

    def __init__(self, path):
        self.fd = os.open(path, os.O_RDONLY | getattr(os, "O_BINARY", 0))

    def read(self, size):
        return os.read(self.fd, size)

    def close(self):
        os.close(self.fd)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        os.close(self.fd)


def read_archive_file(path):
    """The bytes of the archive at path, read as the loader reads them: the
    header and directory first, then only the length they imply (a regular file
    of another length is refused by its size, any other file is read up to one
    byte past that length), or, where another archive follows (a joined file),
    each part in turn the same way. Raises LoadError."""
    shown = os.fsdecode(path)
    try:
        stream = _RawFile(path)
    except (OSError, ValueError):
        raise LoadError('cannot open "%s"' % shown) from None
    with stream:
        try:
            return _read_from(stream, path)
        except OSError:
            raise LoadError('cannot read "%s"' % shown) from None


class _BlockReader:
    """The language blocks of a regular file of the right length, read when
    first needed into the archive's buffer, which holds zeros there until
    then; the file stays open until every block is read."""

    def __init__(self, fd, path, buffer, blocks):
        self.fd = fd
        self.path = path
        self.buffer = buffer
        self.pending = dict(blocks)  # start -> end

    def fill(self, start):
        """Reads the block at start unless read; raises LoadError."""
        end = self.pending.pop(start, None)
        if end is None:
            return
        try:
            piece = os.pread(self.fd, end - start, start)
        except OSError:
            piece = b""
        if not self.pending:
            self.close()
        if len(piece) != end - start:
            raise LoadError('cannot read "%s"' % os.fsdecode(self.path))
        self.buffer[start:end] = piece

    def fill_all(self):
        for start in sorted(self.pending):
            self.fill(start)

    def close(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None

    def __del__(self):
        self.close()


def open_archive_file(path):
    """(buffer, reader): the archive at path as read_archive_file reads it,
    except that in a regular file of the right length only the header, the
    names, the message block and the codepage blocks are read; reader (None
    when all was read) reads a language block on demand. A joined file is
    read whole. Raises LoadError."""
    shown = os.fsdecode(path)
    try:
        stream = _RawFile(path)
    except (OSError, ValueError):
        raise LoadError('cannot open "%s"' % shown) from None
    try:
        data, length, regular, joined = _read_start(stream, path)
        if joined:
            data = _read_joined(stream, data, length)
            stream.close()
            return data, None
        if not regular:
            data = _read_rest(stream, data, length)
            stream.close()
            return data, None
        header = bytes(data)
        language_count = _u16(header, LANGUAGE_COUNT_OFFSET)
        blocks, pos = [], directory_end(language_count)
        for offset in (LANGUAGE_NAMES_SIZE_OFFSET, CODEPAGE_NAMES_SIZE_OFFSET,
                       MESSAGE_BLOCK_SIZE_OFFSET):
            pos += _u16(header, offset)
        _read_up_to(stream, data, pos)
        if len(data) < pos:
            # A file that shrank since its size was taken: read as any other.
            data = _read_rest(stream, data, length)
            stream.close()
            return data, None
        for i in range(language_count):
            size = _u16(header, language_block_size_offset(i))
            if size:
                blocks.append((pos, pos + size))
            pos += size
        buffer = bytearray(length)
        buffer[:len(data)] = data
        codepages = os.pread(stream.fd, length - pos, pos) if length > pos else b""
        if len(codepages) != length - pos:
            raise OSError()
        buffer[pos:] = codepages
        reader = _BlockReader(stream.fd, path, buffer, blocks) if blocks else None
    except OSError:
        stream.close()
        raise LoadError('cannot read "%s"' % shown) from None
    except LoadError:
        stream.close()
        raise
    if reader is None:
        stream.close()
    return buffer, reader


def _read_header_at(stream, data, base):
    """Reads the header and directory of the archive at base (data holds the
    bytes before it), checks them and returns the archive's length."""
    _read_up_to(stream, data, base + HEADER_SIZE)
    if len(data) == base + HEADER_SIZE:
        _read_up_to(stream, data,
                    base + directory_end(_u16(data, base + LANGUAGE_COUNT_OFFSET)))
    _Parser(data, base).read_header()
    return archive_length(data, base)


def _read_start(stream, path):
    """The header and directory, checked; the length to read (the archive's
    by them, or the whole file's when it is a regular file in which another
    archive follows the first); whether the file is a regular one of that
    length; and whether it is joined."""
    data = bytearray()
    length = _read_header_at(stream, data, 0)
    try:
        info = os.stat(path)
    except OSError:
        info = None
    regular = info is not None and stat.S_ISREG(info.st_mode)
    if regular and info.st_size != length:
        if info.st_size > length and os.pread(stream.fd, len(MAGIC), length) == MAGIC:
            return data, info.st_size, True, True
        _check_length(data, info.st_size, True)
    return data, length, regular, False


def _read_from(stream, path):
    data, length, _, joined = _read_start(stream, path)
    if joined:
        return _read_joined(stream, data, length)
    return _read_rest(stream, data, length)


def _read_joined(stream, data, size):
    """A regular file of several archives, read whole; its parts are checked
    as from memory."""
    _read_up_to(stream, data, size)
    return bytes(data)


def _read_rest(stream, data, length):
    """The rest of a file whose size tells nothing (no regular file, or one
    that changed since its size was taken): the archive up to the length its
    header gives, and past its end only as long as the bytes there are those
    of the magic, which begins the next part of a joined file. Each further
    part is read the same way as far as its header is sound; the parts are
    then checked as from memory."""
    _read_up_to(stream, data, length)
    if len(data) < length:
        _check_length(data, len(data), True)
    base = length
    while _magic_follows(stream, data):
        _read_up_to(stream, data, base + HEADER_SIZE)
        if len(data) < base + HEADER_SIZE or data[base + VERSION_OFFSET] != VERSION:
            break
        directory = base + directory_end(_u16(data, base + LANGUAGE_COUNT_OFFSET))
        _read_up_to(stream, data, directory)
        if len(data) < directory:
            break
        base += archive_length(data, base)
        _read_up_to(stream, data, base)
        if len(data) < base:
            break
    return bytes(data)


def _magic_follows(stream, data):
    """Whether the stream goes on with the magic (appended to data): False
    when it ends here; raises LoadError for any other byte that follows."""
    end = len(data)
    for expected in MAGIC:
        byte = stream.read(1)
        if not byte:
            if len(data) == end:
                return False
            break
        data += byte
        if byte[0] != expected:
            break
    else:
        return True
    # Only the bytes up to the first that differs were read: how many
    # follow is not known.
    raise LoadError("the file goes on after its last block", end)


def _shown(text):
    """Bytes of an archive as they appear in a message."""
    return (text or b"").decode("utf-8", "surrogateescape")


class _ViewLanguage:
    """A language of a merged view: its code, display name and charset, from
    the first part that has it (origin, as (layer, part in the layer)), and
    its entries by (message ID, context, b"" for none)."""

    __slots__ = ("code", "name", "charset", "origin", "entries")

    def __init__(self, code, name, charset, origin):
        self.code = code
        self.name = name
        self.charset = charset
        self.origin = origin
        self.entries = {}


def _conflict(language, charset, record, origin, mine, prefix):
    """The fault of a language whose charset differs from the one the first
    part that has it gives it; origin is (layer, part) of the later part."""
    if origin[0] == mine.origin[0]:
        what = 'part %d gives language "%s" the charset "%s", but part %d gives it "%s"' % (
            origin[1], _shown(language), _shown(charset), mine.origin[1], _shown(mine.charset))
    else:
        what = 'language "%s" has the charset "%s", but layer %d gives it "%s"' % (
            _shown(language), _shown(charset), mine.origin[0], _shown(mine.charset))
    return LoadError(what, record, prefix)


class _View:
    """Checked archives (the parts of joined files, of layers) read as one,
    each lying over those before it: languages matched by code, the union of
    the message IDs, each (message ID, context) taken from the topmost part
    that has it, and the maps of every part, the first of each name."""

    def __init__(self):
        self.languages = []
        self.by_code = {}  # code -> indexes of its languages, in order
        self.message_ids = set()
        self.codepages = []  # (name, buffer, words offset)
        self.map_names = set()  # the names kept, A to Z folded
        self.part_count = 0

    def add(self, parser, buffer, origin, prefix):
        """Lays the archive that parser read from buffer over the others;
        origin is (layer, part in the layer), prefix what names the layer
        in a fault. Raises LoadError for a charset that differs."""
        ids = parser.message_ids
        seen = {}
        matches = []
        # Absent and empty codes and charsets compare alike.
        for i, (code, _, charset, _) in enumerate(parser.languages):
            key = code or b""
            n = seen.get(key, 0)
            seen[key] = n + 1
            known = self.by_code.get(key, ())
            mine = self.languages[known[n]] if n < len(known) else None
            if mine is not None and not equal_no_case(mine.charset or b"", charset or b""):
                raise _conflict(code, charset, parser.charset_records[i], origin, mine, prefix)
            matches.append(mine)
        for (code, name, charset, entries), mine in zip(parser.languages, matches):
            if mine is None:
                mine = _ViewLanguage(code, name, charset, origin)
                self.by_code.setdefault(code or b"", []).append(len(self.languages))
                self.languages.append(mine)
            table = mine.entries
            for e in entries:
                table[(ids[e.message_index], e.context or b"")] = (e.translation, e.context)
        self.message_ids.update(ids)
        for name, offset in parser.codepages:
            # A map without a name is kept, and no later map matches it.
            key = lower_ascii(name or b"")
            if key in self.map_names:
                continue
            self.codepages.append((name, buffer, offset))
            if name is not None:
                self.map_names.add(key)
        self.part_count += 1

    def finish(self):
        """(sorted message IDs, [code, display name, charset, entries] of each
        language with its entries in entry order, maps)."""
        ids = sorted(self.message_ids)
        index = {m: i for i, m in enumerate(ids)}
        languages = []
        for language in self.languages:
            # A context of b"" sorts first: entry order.
            keyed = sorted(((index[m], context), value)
                           for (m, context), value in language.entries.items())
            entries = [Entry(i, translation, context)
                       for (i, _), (translation, context) in keyed]
            languages.append([language.code, language.name, language.charset, entries])
        return ids, languages, list(self.codepages)


def _parts(data):
    """Each archive of a file (one, or the parts of a joined file) fully
    checked, in file order, as parsers; raises LoadError at the first fault
    in the file."""
    base = 0
    while True:
        parser = _Parser(data, base)
        parser.run()
        yield parser
        end = parser.pos
        if end == len(data):
            return
        if data[end:end + len(MAGIC)] != MAGIC:
            raise LoadError(_goes_on(len(data) - end), end)
        base = end


def _merged_view(layers):
    """The merged view of layers, a list of (bytes, prefix for its faults):
    every part of every layer checked first, in order, then merged; raises
    LoadError at the first fault."""
    parts = []
    for layer, (data, prefix) in enumerate(layers):
        try:
            parts += [(parser, data, (layer, k), prefix) for k, parser in enumerate(_parts(data))]
        except LoadError as e:
            raise LoadError(e.what, e.offset, prefix) from None
    view = _View()
    for parser, data, origin, prefix in parts:
        view.add(parser, data, origin, prefix)
    return view


class _Languages:
    """The language records of a merged view, where the archive's methods
    look for a parser's."""

    def __init__(self, languages):
        self.languages = languages


def _decode_utf8_to_code_points(data):
    return data.decode("utf-8", "surrogateescape")


class Archive:
    """An archive, loaded or refused. Archive.open and Archive.from_bytes never
    raise for a bad file: `loaded` tells, `error` and `error_offset` say why.
    A refused archive behaves like one without languages. Texts are bytes, or
    None where absent or not found.

    The open checks all but the language blocks; each of those is read and
    checked when its language is first used. A fault found there refuses the
    archive from that use on, for the first fault in the file (as a full
    check finds it). loaded, error, error_offset and languages read every
    language not read yet.

    A joined file, and layers (open_layers, from_layers), are read and
    checked whole at open and give the merged view of their archives."""

    def __init__(self, data=None, error=None, reader=None):
        self._data = data
        self._load_error = error
        self._reader = reader  # reads the language blocks of a file on demand
        self._parser = None
        self._view = None  # the merged view of several archives
        self._starts = []
        self._read = []  # whether each language block was read and checked
        self._codes = []
        self._codepages = []
        self._message_ids = []
        self._message_index = None
        self._lookup_tables = {}
        self._message_entries = {}
        self._plural_rules = {}
        if error is None and data is not None:
            parser = _Parser(data)
            try:
                self._starts = parser.skim()
                end = parser.pos
                if end != len(data) and data[end:end + len(MAGIC)] != MAGIC:
                    raise LoadError(_goes_on(len(data) - end), end)
            except LoadError:
                # A fault found at or after the language blocks may come
                # after one inside them: the full check names the first.
                self._refuse()
                return
            if end != len(data):
                # A joined file: every part read and checked now.
                try:
                    view = _merged_view([(data, "")])
                except LoadError as e:
                    self._refuse(e)
                    return
                self._install(view)
                return
            self._parser = parser
            self._read = [False] * len(self._starts)
            self._codes = [code for code, _, _, _ in parser.languages]
            self._codepages = [(name, data, offset) for name, offset in parser.codepages]
            self._message_ids = parser.message_ids
        elif error is None:
            self._load_error = LoadError("no archive")

    def _install(self, view):
        """Makes the archive the merged view, all read and checked."""
        self._view = view
        self._message_ids, languages, self._codepages = view.finish()
        self._parser = _Languages(languages)
        self._starts = [None] * len(languages)
        self._read = [True] * len(languages)
        self._codes = [code for code, _, _, _ in languages]

    def _record(self, language):
        """The language's [code, display name, charset, entries], its block
        read and checked on first use; None for an index out of range or an
        archive refused, now or on finding a fault in this block."""
        if self._load_error is not None or not isinstance(language, int) \
                or not 0 <= language < len(self._read):
            return None
        if not self._read[language]:
            try:
                if self._reader is not None:
                    self._reader.fill(self._starts[language])
            except LoadError as e:
                self._refuse(e)
                return None
            try:
                self._parser.read_language_at(language, self._starts[language])
            except LoadError:
                self._refuse()
                return None
            self._read[language] = True
        return self._parser.languages[language]

    def _refuse(self, error=None):
        """Refuses the archive for error, else for the first fault in its
        bytes, as a full check finds it, and forgets what it held."""
        if error is None and self._reader is not None:
            try:
                self._reader.fill_all()
            except LoadError as e:
                error = e
        if self._reader is not None:
            self._reader.close()
            self._reader = None
        self._load_error = error or _first_fault(self._data)
        self._parser = None
        self._view = None
        self._starts, self._read, self._codes = [], [], []
        self._codepages, self._message_ids = [], []
        self._message_index = None
        self._lookup_tables, self._message_entries, self._plural_rules = {}, {}, {}

    def _check_all(self):
        """Reads every language block not read yet: what loaded, error and
        the other whole-archive answers need."""
        for language in range(len(self._read)):
            if self._record(language) is None:
                return

    def _language_count(self):
        return len(self._read)

    @classmethod
    def open(cls, path):
        """The archive at path (a str, bytes or os.PathLike)."""
        try:
            data, reader = open_archive_file(path)
        except LoadError as e:
            return cls(error=e)
        return cls(data, reader=reader)

    @classmethod
    def from_bytes(cls, data):
        """The archive in these bytes (copied)."""
        return cls(bytes(data))

    @classmethod
    def open_layers(cls, paths):
        """The archives at paths read as one: paths[0] is the base, each later
        one a layer over those before it (docs/archive-format.md, "Layers").
        One path is Archive.open. Each file is read in turn as open reads
        it, then every part of every layer is checked, then they are merged.
        A fault is the layer's own message after 'layer K ("path"): ', or a
        charset that differs from an earlier layer's."""
        paths = list(paths)
        if len(paths) == 1:
            return cls.open(paths[0])
        layers = []
        for k, path in enumerate(paths):
            prefix = 'layer %d ("%s"): ' % (k, os.fsdecode(path))
            try:
                layers.append((read_archive_file(path), prefix))
            except LoadError as e:
                return cls(error=LoadError(e.what, e.offset, prefix))
        return cls._layered(layers)

    @classmethod
    def from_layers(cls, layers):
        """open_layers for the archives in these bytes (each copied); a
        layer's prefix is 'layer K: '."""
        layers = list(layers)
        if len(layers) == 1:
            return cls.from_bytes(layers[0])
        return cls._layered([(bytes(data), "layer %d: " % k) for k, data in enumerate(layers)])

    @classmethod
    def _layered(cls, layers):
        if not layers:
            return cls(error=LoadError("no archive to open: the list of layers is empty"))
        try:
            view = _merged_view(layers)
        except LoadError as e:
            return cls(error=e)
        archive = cls(error=LoadError("no archive"))
        archive._load_error = None
        archive._data = b"".join(data for data, _ in layers)
        archive._install(view)
        return archive

    # The state of the load.

    @property
    def loaded(self):
        """Whether the whole archive passes the loader's checks: reads every
        language not read yet."""
        self._check_all()
        return self._load_error is None

    @property
    def error(self):
        """Why the archive was refused ("at byte 17: ..."), "" when loaded;
        reads every language not read yet."""
        self._check_all()
        return "" if self._load_error is None else self._load_error.message()

    @property
    def error_offset(self):
        """The byte offset of the fault, or None (loaded, or a file that could
        not be opened or read; the C interface says -1); reads every language
        not read yet."""
        self._check_all()
        return None if self._load_error is None else self._load_error.offset

    @property
    def data(self):
        """The archive's bytes (a joined file's whole; for layers, theirs one
        after another, a joined file that reads as they do); empty when
        refused."""
        return bytes(self._data) if self.loaded else b""

    @property
    def part_count(self):
        """How many archives the view reads: 1 for a single archive, k for a
        joined file of k parts, the sum over layers; 0 when refused. Reads
        every language not read yet."""
        self._check_all()
        if self._load_error is not None:
            return 0
        return 1 if self._view is None else self._view.part_count

    # Languages, messages, entries and maps.

    @property
    def languages(self):
        """The languages in archive order, as Language tuples; reads every
        language not read yet."""
        self._check_all()
        if self._load_error is not None:
            return []
        return [Language(code, name, charset, len(entries))
                for code, name, charset, entries in self._parser.languages]

    def find_language(self, code):
        """The index of the first language whose code is code, or None."""
        code = _as_bytes(code)
        for i, known in enumerate(self._codes):
            if known == code:
                return i
        return None

    @property
    def message_ids(self):
        """The sorted message IDs; an ID's position is its message index."""
        return list(self._message_ids)

    def find_message(self, msgid):
        """The message index of msgid, or None."""
        if self._message_index is None:
            self._message_index = {m: i for i, m in enumerate(self._message_ids)}
        return self._message_index.get(_as_bytes(msgid))

    def entries(self, language):
        """The entries of the language at that index, in entry order."""
        record = self._record(language)
        if record is None:
            raise IndexError("no language %r" % (language,))
        return list(record[3])

    def _table(self, language):
        """The language's entries by (message index, context), or None."""
        table = self._lookup_tables.get(language)
        if table is None:
            record = self._record(language)
            if record is None:
                return None
            # Entry order refuses duplicates, so the keys are distinct; an
            # empty context is no context.
            table = {(e.message_index, e.context or b""): e for e in record[3]}
            self._lookup_tables[language] = table
        return table

    def find_entry(self, language, msgid, context=None):
        """The entry that lookup uses, or None."""
        table = self._table(language)
        if table is None:
            return None
        index = self.find_message(msgid)
        if index is None:
            return None
        context = _as_bytes(context) if context else b""
        found = table.get((index, context))
        if found is None and context:
            found = table.get((index, b""))
        return found

    def lookup(self, language, msgid, context=None):
        """The translation of msgid in context in the language at that index:
        the entry with that context, else the message's entry without context,
        else None (the application then shows msgid). None or an empty
        context asks for the entry without context."""
        found = self.find_entry(language, msgid, context)
        return None if found is None else found.translation

    def lookup_code(self, code, msgid, context=None):
        """The same in the first language whose code is code."""
        index = self.find_language(code)
        return None if index is None else self.lookup(index, msgid, context)

    # Plural forms (docs/archive-format.md, "Plural forms").

    def _compile_rule(self, language):
        """The language's rule entry (message ID "Plural-Forms", context EOT
        alone) compiled, or None without one."""
        index = self.find_message(_RULE_ID)
        table = self._table(language)
        if index is None or table is None:
            return None
        found = table.get((index, PLURAL_RULE_CONTEXT))
        if found is None:
            return None
        return compile_rule(found.translation or b"")

    def has_plural_rule(self, language):
        """Whether the language at that index has a rule that parsed."""
        rule = self._rule(language)
        return rule is not None and rule.error is None

    def plural_rule_error(self, language):
        """Why the language's rule was refused at open, as (message, 1-based
        byte column in the rule), or None when it has none or it parsed."""
        rule = self._rule(language)
        return None if rule is None or rule.error is None else (rule.error, rule.column)

    def _rule(self, language):
        if language in self._plural_rules:
            return self._plural_rules[language]
        if self._record(language) is None:
            return None
        rule = self._plural_rules[language] = self._compile_rule(language)
        return rule

    def _entries_of(self, language, message):
        table = self._message_entries.get(language)
        if table is None:
            table = {}
            for entry in self._record(language)[3]:
                table.setdefault(entry.message_index, []).append(entry)
            self._message_entries[language] = table
        return table.get(message, [])

    def _find_form(self, entries, form, context):
        """The entry of the form in context among a message's entries (in
        entry order), by the per-form entries; None when it has none in that
        context."""
        wanted = _EOT + str(form).encode("ascii") + _EOT + context
        for entry in entries:
            if entry.context == wanted:
                return entry
        if not any(_form_context(entry.context) == context for entry in entries):
            return None
        # The forms are there but this one is not: the compiler left it out
        # since it repeats the message's entry without context, or the entry
        # has fewer forms than the rule gives, where ngettext takes form 0.
        if entries and entries[0].context is None:
            return entries[0]
        wanted = _EOT + b"0" + _EOT + context
        for entry in entries:
            if entry.context == wanted:
                return entry
        return None

    def find_plural_entry(self, language, msgid, msgid_plural, n, context=None):
        """The entry that lookup_plural uses, or None."""
        if self._record(language) is None:
            return None
        msgid = _as_bytes(msgid) if msgid else None
        msgid_plural = _as_bytes(msgid_plural) if msgid_plural else None
        context = _as_bytes(context) if context else b""
        rule = self._rule(language)
        if rule is not None and rule.error is None and msgid is not None:
            message = self.find_message(msgid)
            if message is not None:
                entries = self._entries_of(language, message)
                form = rule.form(n & ULONG_MAX)
                found = self._find_form(entries, form, context)
                if found is None and context:
                    found = self._find_form(entries, form, b"")
                if found is not None:
                    return found
        if msgid_plural is not None:
            found = self.find_entry(language, msgid_plural, context)
            if found is not None:
                return found
        if msgid is None:
            return None
        return self.find_entry(language, msgid, context)

    def lookup_plural(self, language, msgid, msgid_plural, n, context=None):
        """The translation of the message with singular msgid and plural
        msgid_plural for the count n (taken modulo 2**ULONG_BITS, as C's
        unsigned long), in context, in the language at that index: with the
        language's rule, its form rule(n) of the message's per-form entries;
        without them, the entry of msgid_plural, else one of msgid, for any
        n; each with lookup's fallback to the entry without context. None
        when none is found: the application then shows msgid for n == 1 and
        msgid_plural otherwise. Either ID may be None or empty."""
        found = self.find_plural_entry(language, msgid, msgid_plural, n, context)
        return None if found is None else found.translation

    def lookup_plural_code(self, code, msgid, msgid_plural, n, context=None):
        """The same in the first language whose code is code."""
        index = self.find_language(code)
        return None if index is None else self.lookup_plural(index, msgid, msgid_plural, n,
                                                             context)

    def lookup_plural_utf8(self, language, msgid, msgid_plural, n, context=None):
        """lookup_plural's translation converted to UTF-8 as lookup_utf8 gives
        it, or None."""
        found = self.lookup_plural(language, msgid, msgid_plural, n, context)
        if found is None:
            return None
        return _decode_utf8_to_code_points(self.to_utf8(language, found))

    def lookup_plural_code_utf8(self, code, msgid, msgid_plural, n, context=None):
        index = self.find_language(code)
        return None if index is None else self.lookup_plural_utf8(index, msgid, msgid_plural, n,
                                                                  context)

    @property
    def codepages(self):
        """The maps the archive carries, in archive order."""
        return [self._codepage(i) for i in range(len(self._codepages))]

    def _codepage(self, index):
        name, data, offset = self._codepages[index]
        words = tuple(int.from_bytes(data[offset + 4 * c:offset + 4 * c + 4], "big")
                      for c in range(CODEPAGE_WORDS))
        return Codepage(name, words, False)

    def find_codepage(self, charset):
        """The map for a charset, names compared with A to Z folded: the first
        map of the archive of that name, else a built-in identity map, else
        None."""
        charset = _as_bytes(charset)
        for i, (name, _, _) in enumerate(self._codepages):
            if name is not None and equal_no_case(name, charset):
                return self._codepage(i)
        # A refused archive has none; the question asks nothing of its
        # language blocks.
        if self._load_error is not None:
            return None
        for builtin in BUILTIN_CODEPAGES:
            if equal_no_case(builtin, charset):
                return Codepage(builtin, _IDENTITY, True)
        return None

    def codepage_map(self, charset):
        """The 256 words of the map for a charset (see find_codepage), or None."""
        found = self.find_codepage(charset)
        return None if found is None else found.words

    # UTF-8.

    def to_utf8(self, language, text):
        """text, bytes in the charset of the language at that index, as UTF-8
        bytes: through its map (the code point is the word without bit 31; a
        value that is no Unicode scalar value becomes U+FFFD), unchanged when
        the charset is utf-8 or no map serves it."""
        record = self._record(language)
        if record is None:
            raise IndexError("no language %r" % (language,))
        charset = record[2] or b""
        if equal_no_case(charset, b"utf-8"):
            return bytes(text)
        words = self.codepage_map(charset)
        if words is None:
            return bytes(text)
        return "".join(_scalar(words[b] & MAPPING_VALUE) for b in text).encode("utf-8")

    def lookup_utf8(self, language, msgid, context=None):
        """lookup's translation converted to UTF-8, as a str, or None. Bytes
        that pass through unchanged and are no UTF-8 become surrogate escapes,
        so that .encode("utf-8", "surrogateescape") gives the C loader's
        bytes."""
        found = self.lookup(language, msgid, context)
        if found is None:
            return None
        return _decode_utf8_to_code_points(self.to_utf8(language, found))

    def lookup_code_utf8(self, code, msgid, context=None):
        index = self.find_language(code)
        return None if index is None else self.lookup_utf8(index, msgid, context)

    # Negotiation and chained lookups.

    def negotiate(self, preferences):
        """The indexes of the languages matching a gettext-style preference list
        ("pt_BR:pt:en", entries may be locale names such as de_CH.UTF-8@euro),
        in preference order, each at most once."""
        if isinstance(preferences, (list, tuple)):
            preferences = ":".join(preferences)
        found = []
        for entry in _as_bytes(preferences).split(b":"):
            for candidate in _candidates(entry):
                index = self._match_language(candidate)
                if index is not None and index not in found:
                    found.append(index)
        return found

    def negotiate_environment(self, env=None):
        """negotiate on the list gettext builds from the environment: LANGUAGE
        (when set and not empty), then the first set and non-empty of LC_ALL,
        LC_MESSAGES and LANG."""
        return self.negotiate(environment_preferences(os.environ if env is None else env))

    def _match_language(self, candidate):
        key = _language_key(candidate)
        for i, code in enumerate(self._codes):
            if code is not None and _language_key(code) == key:
                return i
        return None

    def lookup_chain(self, languages, msgid, context=None):
        """The first translation found trying each language index in turn, as
        (translation, index of the language that answered), or None."""
        for index in languages:
            found = self.lookup(index, msgid, context)
            if found is not None:
                return found, index
        return None


_EOT = PLURAL_MARK
_RULE_ID = PLURAL_RULE_MSGID


def _first_fault(data):
    """The first fault in data as a full check in file order finds it."""
    try:
        for _ in _parts(data):
            pass
    except LoadError as e:
        return e
    return LoadError("no archive")


def _form_context(context):
    """The real context of a per-form context (EOT, decimal digits, EOT,
    context), or None."""
    if not context or len(context) < 3 or context[:1] != _EOT:
        return None
    digits = 1
    while digits < len(context) and 0x30 <= context[digits] <= 0x39:
        digits += 1
    if digits == 1 or digits == len(context) or context[digits:digits + 1] != _EOT:
        return None
    return context[digits + 1:]


def environment_preferences(env):
    """The preference list gettext takes from the environment."""
    parts = []
    language = env.get("LANGUAGE")
    if language:
        parts.append(language)
    for name in ("LC_ALL", "LC_MESSAGES", "LANG"):
        value = env.get(name)
        if value:
            parts.append(value)
            break
    return ":".join(parts)


def _candidates(entry):
    """The codes one preference entry stands for: the locale name without its
    .codeset and @modifier, then its bare language when it has a territory."""
    for mark in (b".", b"@"):
        cut = entry.find(mark)
        if cut >= 0:
            entry = entry[:cut]
    if entry in (b"", b"C", b"POSIX"):
        return []
    codes = [entry]
    for i, c in enumerate(entry):
        if c in b"_-":
            if i > 0:
                codes.append(entry[:i])
            break
    return codes


def _language_key(code):
    return lower_ascii(code).replace(b"-", b"_")


def _scalar(code_point):
    if code_point > 0x10FFFF or 0xD800 <= code_point <= 0xDFFF:
        return "\uFFFD"
    return chr(code_point)
