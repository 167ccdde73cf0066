#!/usr/bin/env python3
"""The widths checktranslations measures against Pillow's own renderer.

With --max-width 0 every entry whose first line draws wider than nothing is
reported with its width; Pillow (Debian's python3-pil) draws the same text:
the BDF fixture through BdfFontFile, and a real console font (Debian's
console-setup-linux) whose PSF glyphs this script converts to a BDF font of
the PO file's charset itself, by Python's codec rather than our map.

    pillow_widths.py CHECKTRANSLATIONS FIXTURES_DIR MAPS_DIR
"""
import gzip
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile

try:
    from PIL import BdfFontFile, ImageFont
except ImportError:
    print("python3-pil is not installed: the widths are not compared with Pillow's")
    sys.exit(77)

CONSOLE_FONT = pathlib.Path("/usr/share/consolefonts/Lat2-Terminus16.psf.gz")
ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "'": "'"}


def msgstrs(po_bytes):
    """(line, first line of the msgstr) of each single-line entry; the header
    aside. The text is the file's bytes as Latin-1 characters, one per byte."""
    text = po_bytes.decode("latin-1")
    found = []
    for number, line in enumerate(text.split("\n"), 1):
        match = re.match(r'msgstr "(.*)"$', line)
        if not match or match.group(1) == "":
            continue
        value = re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), ""), match.group(1))
        found.append((number, value.split("\n")[0]))
    return found


def pillow_font(bdf_path, folder):
    with open(bdf_path, "rb") as fp:
        font = BdfFontFile.BdfFontFile(fp)
    base = os.path.join(folder, pathlib.Path(bdf_path).stem)
    font.save(base)
    return ImageFont.load(base + ".pil")


def length(font, text):
    if hasattr(font, "getlength"):
        return int(font.getlength(text))
    return font.getsize(text)[0]


def compare(checker, folder, font_file, po_path, extra, pil):
    """The widths of every entry of po_path: checktranslations' against
    Pillow's. Returns the number of entries compared."""
    run = subprocess.run([checker, "--json", "--max-width", "0", "--font", font_file, "--",
                          str(po_path)] + extra, capture_output=True, cwd=folder)
    if run.returncode not in (0, 1):
        sys.exit("checktranslations failed: " + run.stderr.decode(errors="replace"))
    report = json.loads(run.stdout)
    widths = {d["line"]: d["width"] for d in report["diagnostics"] if d["code"] == "max-width"}
    entries = msgstrs(po_path.read_bytes())
    for line, text in entries:
        ours = widths.get(line, 0)
        theirs = length(pil, text)
        if ours != theirs:
            sys.exit(f"{po_path}:{line}: checktranslations measures {ours} px, Pillow {theirs} px "
                     f"for {text!r}")
    return len(entries)


def psf_glyphs(data):
    """(width, height, glyph bitmaps, {code point: glyph}) of a PSF1 or PSF2 font."""
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count, width, size, start = (512 if mode & 1 else 256), 8, height, 4
        has_table = mode & 6
    else:
        assert data[:4] == b"\x72\xb5\x4a\x86", "no PSF font"
        words = [int.from_bytes(data[i:i + 4], "little") for i in range(0, 32, 4)]
        start, flags, count, size, height, width = words[2:8]
        has_table = flags & 1
    glyphs = [data[start + i * size:start + (i + 1) * size] for i in range(count)]
    table = {}
    if has_table:
        at = start + count * size
        for glyph in range(count):
            if data[:2] == b"\x36\x04":
                sequence = False
                while True:
                    word = int.from_bytes(data[at:at + 2], "little")
                    at += 2
                    if word == 0xFFFF:
                        break
                    if word == 0xFFFE:
                        sequence = True
                    elif not sequence:
                        table.setdefault(word, glyph)
            else:
                end = data.index(b"\xff", at)
                entry = data[at:end].split(b"\xfe")[0].decode("utf-8")
                for ch in entry:
                    table.setdefault(ord(ch), glyph)
                at = end + 1
    else:
        table = {i: i for i in range(min(count, 256))}
    return width, height, glyphs, table


def psf_to_bdf(data, codec, path):
    """A BDF font of the bytes 32 to 255 of codec, with the PSF's glyphs."""
    width, height, glyphs, table = psf_glyphs(data)
    row_bytes = (width + 7) // 8
    chars = []
    for byte in range(32, 256):
        try:
            code = ord(bytes([byte]).decode(codec))
        except UnicodeDecodeError:
            continue
        if code not in table:
            continue
        bitmap = glyphs[table[code]]
        rows = [bitmap[r * row_bytes:(r + 1) * row_bytes].hex().upper() for r in range(height)]
        chars.append([f"STARTCHAR C{byte:02X}", f"ENCODING {byte}", "SWIDTH 500 0",
                      f"DWIDTH {width} 0", f"BBX {width} {height} 0 0", "BITMAP"] + rows +
                     ["ENDCHAR"])
    lines = ["STARTFONT 2.1", "FONT -psf-console-medium-r-normal--16-160-75-75-c-80-iso8859-2",
             "SIZE 16 75 75", f"FONTBOUNDINGBOX {width} {height} 0 0", "STARTPROPERTIES 2",
             'CHARSET_REGISTRY "ISO8859"', 'CHARSET_ENCODING "2"', "ENDPROPERTIES",
             f"CHARS {len(chars)}"]
    for char in chars:
        lines += char
    lines.append("ENDFONT")
    pathlib.Path(path).write_text("\n".join(lines) + "\n")


def main():
    checker, fixtures, maps = sys.argv[1:4]
    fixtures = pathlib.Path(fixtures).resolve()
    with tempfile.TemporaryDirectory() as folder:
        pil = pillow_font(fixtures / "tiny.bdf", folder)
        # Without their max-width flags, --max-width 0 measures every entry.
        po = pathlib.Path(folder) / "de.po"
        po.write_bytes(re.sub(rb",? *max-width:[0-9:]+", b"", (fixtures / "latin1.po").read_bytes()))
        count = compare(checker, folder, str(fixtures / "tiny.bdf"), po, [], pil)
        print(f">> the BDF fixture: {count} entries as wide as Pillow draws them")
        if not CONSOLE_FONT.exists():
            print(f"{CONSOLE_FONT} is not installed (Debian's console-setup-linux): the console "
                  "font is not compared")
            return
        psf = gzip.decompress(CONSOLE_FONT.read_bytes())
        psf_to_bdf(psf, "iso8859_2", os.path.join(folder, "console.bdf"))
        pil = pillow_font(os.path.join(folder, "console.bdf"), folder)
        po = pathlib.Path(folder) / "pl.po"
        texts = ["Zapisz gr\u0119", "\u0141\u00f3d\u017a i Gda\u0144sk", "Wyj\u015bcie: %d",
                 "Za\u017c\u00f3\u0142\u0107 g\u0119\u015bl\u0105 ja\u017a\u0144",
                 "\u00a7 cudzys\u0142\u00f3w \u00d7\\ntak"]
        body = ('msgid ""\nmsgstr ""\n"Language: pl\\n"\n'
                '"Content-Type: text/plain; charset=ISO-8859-2\\n"\n')
        for i, text in enumerate(texts):
            body += f'\nmsgid "m{i}"\nmsgstr "{text}"\n'
        po.write_bytes(body.encode("iso8859_2"))
        count = compare(checker, folder, str(CONSOLE_FONT), po,
                        [os.path.join(maps, "iso-8859-2.cp")], pil)
        print(f">> {CONSOLE_FONT.name}: {count} entries as wide as Pillow draws them")


if __name__ == "__main__":
    main()
