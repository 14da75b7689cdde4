#!/usr/bin/env python3
"""Writes the seed pictures of fuzz/corpus/fuzz_tga and fuzz/corpus/fuzz_png.

Every TGA image type, depth and origin the reader knows, with plain and
run-length data and colour maps; PNGs of every colour type, some bit depths,
an interlaced one and a few damaged ones. PNGs are assembled here by hand
(zlib for IDAT) so the script needs nothing beyond Python.
"""
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def write(kind, name, data):
    folder = os.path.join(ROOT, kind)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


# --------------------------------------------------------------------------
# TGA

def tga(image_type, depth, width, height, pixels, descriptor=0x20, cmap=b"", cmap_first=0, cmap_len=0,
        entry_size=0, ident=b""):
    header = struct.pack("<BBBHHBHHHHBB", len(ident), 1 if cmap_len else 0, image_type, cmap_first, cmap_len,
                         entry_size, 0, 0, width, height, depth, descriptor)
    return header + ident + cmap + pixels


def pixel(i, size):
    return bytes((17 * i + 5 * k + 3) & 0xFF for k in range(size))


def raw_pixels(width, height, size):
    return b"".join(pixel(i, size) for i in range(width * height))


def rle_pixels(width, height, size):
    out = b""
    for y in range(height):
        # a run of half the row, then the rest literally
        half = width // 2
        out += bytes([0x80 | (half - 1)]) + pixel(y, size)
        rest = width - half
        out += bytes([rest - 1]) + b"".join(pixel(y * width + x, size) for x in range(rest))
    return out


def tga_corpus():
    w, h = 5, 3
    for descriptor in (0x00, 0x10, 0x20, 0x30):
        for depth in (16, 24, 32):
            size = (depth + 7) // 8
            write("fuzz_tga", "type2_%d_%02x.tga" % (depth, descriptor), tga(2, depth, w, h, raw_pixels(w, h, size), descriptor))
            write("fuzz_tga", "type10_%d_%02x.tga" % (depth, descriptor), tga(10, depth, w, h, rle_pixels(w, h, size), descriptor))
    cmap24 = b"".join(bytes((i, 255 - i, i // 2)) for i in range(16))
    cmap16 = b"".join(struct.pack("<H", (i * 2047) & 0xFFFF) for i in range(16))
    write("fuzz_tga", "type1_map24.tga", tga(1, 8, w, h, bytes(i % 16 for i in range(w * h)), 0x00, cmap24, 0, 16, 24, b"id"))
    write("fuzz_tga", "type1_map16_first4.tga", tga(1, 8, w, h, bytes(4 + i % 16 for i in range(w * h)), 0x20, cmap16, 4, 16, 16))
    write("fuzz_tga", "type9_map24.tga", tga(9, 8, w, h, rle_pixels(w, h, 1), 0x20, cmap24, 0, 16, 24))
    write("fuzz_tga", "type3_grey.tga", tga(3, 8, w, h, raw_pixels(w, h, 1), 0x00))
    write("fuzz_tga", "type11_grey.tga", tga(11, 8, w, h, rle_pixels(w, h, 1), 0x30))
    write("fuzz_tga", "type2_15.tga", tga(2, 15, w, h, raw_pixels(w, h, 2), 0x20))
    write("fuzz_tga", "truncated_rle.tga", tga(10, 32, 64, 64, b"\xff\x01\x02\x03\x04\x05"))
    write("fuzz_tga", "run_past_end.tga", tga(10, 24, 2, 2, b"\xff\x01\x02\x03"))


# --------------------------------------------------------------------------
# PNG

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, bit_depth, color_type, rows, plte=b"", trns=b"", interlace=0, extra=b""):
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, color_type, 0, 0, interlace)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
    if plte:
        out += chunk(b"PLTE", plte)
    if trns:
        out += chunk(b"tRNS", trns)
    out += extra
    data = b"".join(b"\x00" + r for r in rows)
    return out + chunk(b"IDAT", zlib.compress(data, 9)) + chunk(b"IEND", b"")


def pack_row(samples, bit_depth):
    if bit_depth == 8:
        return bytes(samples)
    if bit_depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc = (acc << bit_depth) | s
        bits += bit_depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def image_rows(width, height, bit_depth, color_type, palette_size=0):
    limit = palette_size or (1 << bit_depth)
    rows = []
    for y in range(height):
        samples = [(x * 7 + y * 13 + c * 29) % limit for x in range(width) for c in range(CHANNELS[color_type])]
        rows.append(pack_row(samples, bit_depth))
    return rows


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png_interlaced(width, height, color_type):
    """An 8-bit Adam7 file: each pass's sub-image rows, each with filter byte 0."""
    channels = CHANNELS[color_type]
    full = [[(x * 7 + y * 13 + c * 29) % 256 for x in range(width) for c in range(channels)] for y in range(height)]
    data = b""
    for x0, y0, dx, dy in ADAM7:
        for y in range(y0, height, dy):
            cols = range(x0, width, dx)
            if not cols:
                continue
            data += b"\x00" + bytes(full[y][x * channels + c] for x in cols for c in range(channels))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 1)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(data, 9)) +
            chunk(b"IEND", b""))


def png_corpus():
    w, h = 6, 4
    write("fuzz_png", "rgba8.png", png(w, h, 8, 6, image_rows(w, h, 8, 6)))
    write("fuzz_png", "rgb8.png", png(w, h, 8, 2, image_rows(w, h, 8, 2)))
    write("fuzz_png", "rgb16.png", png(w, h, 16, 2, image_rows(w, h, 16, 2)))
    write("fuzz_png", "grey2.png", png(w, h, 2, 0, image_rows(w, h, 2, 0)))
    write("fuzz_png", "grey8.png", png(w, h, 8, 0, image_rows(w, h, 8, 0)))
    write("fuzz_png", "greyalpha16.png", png(w, h, 16, 4, image_rows(w, h, 16, 4)))
    plte = bytes(range(0, 48))
    write("fuzz_png", "palette4_trns.png", png(w, h, 4, 3, image_rows(w, h, 4, 3, 16), plte, b"\x00\x80"))
    write("fuzz_png", "palette1.png", png(w, h, 1, 3, image_rows(w, h, 1, 3, 2), plte[:6]))
    # tRNS as optimisers write it: one clear palette index (a colour key),
    # and colours of RGB and grey pictures at 8 and 16 bits.
    write("fuzz_png", "palette8_trns_key.png", png(w, h, 8, 3, image_rows(w, h, 8, 3, 16), plte, b"\xff\x00"))
    write("fuzz_png", "rgb8_trns.png", png(w, h, 8, 2, image_rows(w, h, 8, 2), trns=struct.pack(">HHH", 0, 29, 58)))
    write("fuzz_png", "rgb16_trns.png", png(w, h, 16, 2, image_rows(w, h, 16, 2), trns=struct.pack(">HHH", 0, 29, 58)))
    write("fuzz_png", "grey2_trns.png", png(w, h, 2, 0, image_rows(w, h, 2, 0), trns=struct.pack(">H", 1)))
    write("fuzz_png", "grey16_trns.png", png(w, h, 16, 0, image_rows(w, h, 16, 0), trns=struct.pack(">H", 7)))
    text = chunk(b"tEXt", b"Comment\x00made for the fuzzer")
    write("fuzz_png", "rgba8_text.png", png(w, h, 8, 6, image_rows(w, h, 8, 6), extra=text))
    write("fuzz_png", "interlaced_rgba8.png", png_interlaced(9, 7, 6))
    write("fuzz_png", "interlaced_grey8.png", png_interlaced(3, 10, 0))
    bomb = png(50000, 50000, 8, 6, [])
    write("fuzz_png", "bomb_50000.png", bomb)
    write("fuzz_png", "truncated.png", png(w, h, 8, 6, image_rows(w, h, 8, 6))[:60])


if __name__ == "__main__":
    tga_corpus()
    png_corpus()
