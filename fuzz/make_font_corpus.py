#!/usr/bin/python3
"""Writes the seed fonts of fuzz/corpus/fuzz_freetype_font.

Tiny fonts drawn here with Debian's fontTools (python3-fonttools): a
TrueType font of quadratic outlines, an OpenType font of CFF outlines, each
with a few glyphs (a box, a triangle with a hole, an empty space) mapped from
Latin, an accented letter and a CJK ideograph; then damaged copies cut short
and with bytes flipped, so the fuzzer starts inside every table.
"""
import io
import os
import random

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "fuzz_freetype_font")
GLYPHS = [".notdef", "box", "triangle", "space"]
CMAP = {ord("A"): "box", ord("g"): "triangle", 0xE9: "triangle", 0x4E2D: "box", ord(" "): "space"}
METRICS = {".notdef": (500, 50), "box": (600, 50), "triangle": (550, 25), "space": (250, 0)}


def draw(pen, name):
    if name in (".notdef", "box"):
        pen.moveTo((50, 0))
        pen.lineTo((50, 700))
        pen.lineTo((550, 700))
        pen.lineTo((550, 0))
        pen.closePath()
    elif name == "triangle":
        pen.moveTo((25, -200))
        pen.lineTo((275, 500))
        pen.lineTo((525, -200))
        pen.closePath()
        pen.moveTo((200, 0))
        pen.lineTo((350, 0))
        pen.lineTo((275, 200))
        pen.closePath()


def build(cff):
    fb = FontBuilder(1000, isTTF=not cff)
    fb.setupGlyphOrder(GLYPHS)
    fb.setupCharacterMap(CMAP)
    if cff:
        charstrings = {}
        for name in GLYPHS:
            pen = T2CharStringPen(METRICS[name][0], None)
            draw(pen, name)
            charstrings[name] = pen.getCharString()
        fb.setupCFF("SeedSans", {"FullName": "Seed Sans"}, charstrings, {})
    else:
        glyphs = {}
        for name in GLYPHS:
            pen = TTGlyphPen(None)
            draw(pen, name)
            glyphs[name] = pen.glyph()
        fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(METRICS)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Seed Sans", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    out = io.BytesIO()
    fb.save(out)
    return out.getvalue()


def main():
    os.makedirs(ROOT, exist_ok=True)
    rng = random.Random(2024)
    for name, data in (("outline.ttf", build(False)), ("cff.otf", build(True))):
        with open(os.path.join(ROOT, name), "wb") as f:
            f.write(data)
        stem = name.split(".")[0]
        for cut in (12, len(data) // 3, len(data) - 7):
            with open(os.path.join(ROOT, f"{stem}-cut{cut}.bin"), "wb") as f:
                f.write(data[:cut])
        for n in range(3):
            damaged = bytearray(data)
            for _ in range(6):
                damaged[rng.randrange(12, len(damaged))] ^= 1 << rng.randrange(8)
            with open(os.path.join(ROOT, f"{stem}-flipped{n}.bin"), "wb") as f:
                f.write(bytes(damaged))


if __name__ == "__main__":
    main()
