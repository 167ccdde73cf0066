"""The texts `python3 -m mktranslations dump` writes: the summary of
dumptranslations, byte for byte, and a language's glyphs."""

from .archive import equal_no_case
from .format import MAPPING_VALUE


def quoted(text):
    """A string for the summary: quoted, with control bytes, quote and
    backslash escaped; bytes from 0x80 on as they are."""
    if text is None:
        return b"(absent)"
    out = bytearray(b'"')
    for c in text:
        if c in b'"\\':
            out += b"\\" + bytes([c])
        elif c == 10:
            out += b"\\n"
        elif c == 9:
            out += b"\\t"
        elif c < 0x20 or c == 0x7F:
            out += b"\\x%02x" % c
        else:
            out.append(c)
    return bytes(out + b'"')


def format_summary(archive, path):
    """What dumptranslations FILE prints for a loaded archive; path as bytes."""
    joined = b", %d archives joined" % archive.part_count if archive.part_count > 1 else b""
    out = [b"%s: %d bytes%s\n" % (path, len(archive.data), joined),
           b"message IDs: %d\n" % len(archive.message_ids),
           b"languages: %d\n" % len(archive.languages)]
    for i, language in enumerate(archive.languages):
        out.append(b"  %d: code %s, display name %s, charset %s, %d %s\n" % (
            i, quoted(language.code), quoted(language.display_name), quoted(language.charset),
            language.entry_count, b"entry" if language.entry_count == 1 else b"entries"))
        if archive.find_codepage(language.charset or b"") is None:
            out.append(b"     no codepage map serves its charset, so mktranslations would "
                       b"refuse it\n")
    out.append(b"codepage maps: %d\n" % len(archive.codepages))
    for i, codepage in enumerate(archive.codepages):
        out.append(b"  %d: %s\n" % (i, quoted(codepage.name)))
    return b"".join(out)


class GlyphError(Exception):
    """Why a language's glyphs cannot be listed."""


def glyphs(archive, language):
    """The sorted code points that the translations of the language at that
    index use, decoded through its charset's map (the word without bit 31; a
    value that is no Unicode scalar value counts as U+FFFD), or as UTF-8 when
    the charset is utf-8. Raises GlyphError."""
    charset = archive.languages[language].charset or b""
    used = set()
    if equal_no_case(charset, b"utf-8"):
        for i, entry in enumerate(archive.entries(language)):
            try:
                used.update(ord(c) for c in (entry.translation or b"").decode("utf-8"))
            except UnicodeDecodeError as e:
                raise GlyphError("the translation of entry %d is not UTF-8 (byte %d)"
                                 % (i, e.start)) from None
        return sorted(used)
    words = archive.codepage_map(charset)
    if words is None:
        raise GlyphError("no codepage map serves its charset %s" % quoted(charset).decode(
            "utf-8", "backslashreplace"))
    seen = set()
    for entry in archive.entries(language):
        seen.update(entry.translation or b"")
    for byte in seen:
        code_point = words[byte] & MAPPING_VALUE
        if code_point > 0x10FFFF or 0xD800 <= code_point <= 0xDFFF:
            code_point = 0xFFFD
        used.add(code_point)
    return sorted(used)


def format_glyphs(code_points):
    return b"".join(b"U+%04X\n" % c for c in code_points)
