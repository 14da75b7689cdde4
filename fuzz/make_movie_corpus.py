#!/usr/bin/env python3
"""Writes the seed movies of fuzz/corpus/fuzz_movie.

Small Smacker files (a palette per frame, a type tree whose one leaf fills
every block, with and without a PCM sound track), Bink 1 files (every block a
fill block, with an alpha plane, with a DCT sound track, with a malformed
sound track, a later revision), animated PNGs, and damaged copies: cut short
at several places and with bytes flipped. The same formats as the test
writers in tests/support/MovieWriter.cpp; needs nothing beyond Python.
"""
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "fuzz_movie")


class Bits:
    """Bits written least significant first."""

    def __init__(self):
        self.bits = []

    def put(self, value, count):
        self.bits.extend((value >> i) & 1 for i in range(count))

    def align(self, multiple):
        while len(self.bits) % multiple:
            self.bits.append(0)

    def data(self):
        self.align(8)
        return bytes(sum(self.bits[i + j] << j for j in range(8)) for i in range(0, len(self.bits), 8))


def smacker(width, height, colours, frame_ms=50, sound_rate=0, level=1000):
    trees = Bits()
    trees.put(0, 3)
    trees.put(1, 1)
    leaf = 0x01FF  # fill 2048 blocks with palette index 1
    for byte in (leaf & 0xFF, leaf >> 8):
        trees.put(1, 1), trees.put(0, 1), trees.put(byte, 8), trees.put(0, 1)
    trees.put(0, 48)
    trees.put(0, 2)
    tree_bytes = trees.data()
    tree_bytes += b"\0" * (-len(tree_bytes) % 4)
    sound_frames = sound_rate * frame_ms // 1000
    frames = []
    for colour in colours:
        r, g, b = (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF
        frame = bytes([193, 0, 0, 0, r >> 2, g >> 2, b >> 2, 0xFF, 0x80 | 125])
        frame = frame.ljust(772, b"\0")
        if sound_frames:
            frame += struct.pack("<I", 4 + 2 * sound_frames) + struct.pack("<h", level) * sound_frames
        frames.append(frame + b"\0" * 4)
    out = b"SMK2" + struct.pack("<IIIiI", width, height, len(frames), frame_ms, 0)
    out += struct.pack("<7I", sound_frames * 2, 0, 0, 0, 0, 0, 0)
    out += struct.pack("<I", len(tree_bytes)) + struct.pack("<4I", 0, 0, 0, 16)
    out += struct.pack("<7I", (sound_rate | 0x60000000) if sound_frames else 0, 0, 0, 0, 0, 0, 0)
    out += struct.pack("<I", 0)
    out += b"".join(struct.pack("<I", len(f) | (1 if i == 0 else 0)) for i, f in enumerate(frames))
    out += bytes([3 if sound_frames else 1] * len(frames))
    return out + tree_bytes + b"".join(frames)


def bink_plane(bits, width, height, chroma, value):
    bw = (width + 15) >> 4 if chroma else (width + 7) >> 3
    bh = (height + 15) >> 4 if chroma else (height + 7) >> 3
    plane_width = max(width >> 1 if chroma else width, 8)
    width8 = (plane_width + 7) & ~7
    log2 = lambda x: x.bit_length() - 1
    types_bits = log2((width8 >> 3) + 511) + 1
    for _ in range(23):
        bits.put(0, 4)
    blocks = bw * bh
    bits.put(blocks, types_bits), bits.put(1, 1), bits.put(6, 4)
    bits.put(0, log2((width8 >> 4) + 511) + 1)
    bits.put(blocks, log2(bw * 64 + 511) + 1), bits.put(1, 1), bits.put(value >> 4, 4), bits.put(value & 15, 4)
    bits.put(0, log2((bw << 3) + 511) + 1)
    for _ in range(4):
        bits.put(0, types_bits)
    bits.put(0, log2(bw * 48 + 511) + 1)
    bits.align(32)


def bink_sound(rate, blocks):
    length = 512 if rate < 22050 else 1024 if rate < 44100 else 2048
    critical = [100, 200, 300, 400, 510, 630, 770, 920, 1080, 1270, 1480, 1720, 2000, 2320, 2700, 3150, 3700,
                4400, 5300, 6400, 7700, 9500, 12000, 15500, 24500]
    half = (rate + 1) // 2
    bands = 1
    while bands < 25 and half > critical[bands - 1]:
        bands += 1
    bits = Bits()
    bits.put(blocks * (length - length // 16) * 2, 32)
    for _ in range(blocks):
        bits.put(0, 2), bits.put(23, 5), bits.put(4096, 23), bits.put(0, 30)
        bits.put(0, 8 * bands)
        for _ in range(2, length, 512):
            bits.put(1, 1), bits.put(15, 4), bits.put(0, 4)
        bits.align(32)
    return bits.data()


def yuv(colour):
    r, g, b = (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF
    return (round(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255),
            round(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255),
            round(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255))


def bink(width, height, colours, alpha=False, sound_rate=0, malformed_sound=False, revision=b"i"):
    tracks = 1 if sound_rate else 0
    payloads = []
    for colour in colours:
        payload = b""
        if tracks:
            sound = b"\0" * 40 if malformed_sound else bink_sound(sound_rate, 1)
            payload += struct.pack("<I", len(sound)) + sound
        bits = Bits()
        if alpha:
            bits.put(0, 32)
            bink_plane(bits, width, height, False, colour >> 24)
        bits.put(0, 32)
        y, u, v = yuv(colour)
        bink_plane(bits, width, height, False, y)
        bink_plane(bits, width, height, True, v)
        bink_plane(bits, width, height, True, u)
        payloads.append(payload + bits.data())
    header_size = 44 + 12 * tracks + 4 * (len(payloads) + 1)
    index, position = [], header_size
    for i, payload in enumerate(payloads):
        index.append(position | (1 if i == 0 else 0))
        position += len(payload)
    index.append(position)
    out = b"BIK" + revision + struct.pack("<IIII", position - 8, len(payloads), max(map(len, payloads)),
                                          len(payloads))
    out += struct.pack("<IIIIII", width, height, 20, 1, 0x00100000 if alpha else 0, tracks)
    if tracks:
        out += struct.pack("<IHHI", 8192, sound_rate, 0x1000, 0)
    out += b"".join(struct.pack("<I", entry) for entry in index)
    return out + b"".join(payloads)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def apng(width, height, colours, delay_ms=50):
    alpha = any(c >> 24 != 0xFF for c in colours)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0))
    out += chunk(b"acTL", struct.pack(">II", len(colours), 0))
    sequence = 0
    for i, colour in enumerate(colours):
        out += chunk(b"fcTL", struct.pack(">IIIIIHHBB", sequence, width, height, 0, 0, delay_ms, 1000, 0, 0))
        sequence += 1
        pixel = bytes([(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF])
        if alpha:
            pixel += bytes([colour >> 24])
        packed = zlib.compress((b"\0" + pixel * width) * height, 9)
        if i == 0:
            out += chunk(b"IDAT", packed)
        else:
            out += chunk(b"fdAT", struct.pack(">I", sequence) + packed)
            sequence += 1
    return out + chunk(b"IEND", b"")


def damaged(name, data):
    yield name, data
    for fraction in (0.1, 0.3, 0.6, 0.9):
        yield "%s.cut%d" % (name, int(fraction * 100)), data[: int(len(data) * fraction)]
    flipped = bytearray(data)
    for i in range(40, len(flipped), 97):
        flipped[i] ^= 0x5A
    yield name + ".flipped", bytes(flipped)


def main():
    os.makedirs(ROOT, exist_ok=True)
    colours = [0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF]
    seeds = {
        "flat.smk": smacker(64, 48, colours),
        "sound.smk": smacker(32, 16, colours, sound_rate=22050),
        "flat.bik": bink(64, 48, colours),
        "alpha.bik": bink(32, 32, [0x80FF0000, 0x00000000], alpha=True),
        "sound.bik": bink(32, 16, colours, sound_rate=22050),
        "badsound.bik": bink(32, 16, colours, sound_rate=22050, malformed_sound=True),
        "later.bik": bink(32, 16, colours, revision=b"k"),
        "flat.apng": apng(16, 12, colours),
        "alpha.apng": apng(16, 12, [0x80FF0000, 0x00000000, 0x40FFFFFF]),
    }
    for name, data in seeds.items():
        for out_name, out in damaged(name, data):
            with open(os.path.join(ROOT, out_name), "wb") as f:
                f.write(out)


if __name__ == "__main__":
    main()
