#!/usr/bin/env python3
"""Writes the seed images of fuzz/corpus/fuzz_mp3 with LAME (Debian's lame).

Each seed is one byte choosing the harness's read size, then an MP3: short
tones made here, mono and stereo, at three rates, constant and variable bit
rates, with an ID3v2 tag, and damaged copies (cut mid-frame, bytes flipped).
"""
import io
import math
import os
import random
import struct
import subprocess
import tempfile
import wave

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "fuzz_mp3")


def tone(rate, channels, seconds=0.15, pitch=440.0):
    frames = int(rate * seconds)
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        samples = []
        for i in range(frames):
            v = int(12000 * math.sin(2 * math.pi * pitch * i / rate))
            samples.extend([v] * channels)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))
    return out.getvalue()


def encode(wav, options):
    with tempfile.TemporaryDirectory() as tmp:
        src, dst = os.path.join(tmp, "in.wav"), os.path.join(tmp, "out.mp3")
        with open(src, "wb") as f:
            f.write(wav)
        subprocess.run(["lame", "--quiet", "--noreplaygain"] + options + [src, dst], check=True)
        with open(dst, "rb") as f:
            return f.read()


def main():
    os.makedirs(ROOT, exist_ok=True)
    rng = random.Random(7)
    seeds = {
        "mono_8k.mp3": encode(tone(8000, 1), ["-b", "16"]),
        "stereo_44k.mp3": encode(tone(44100, 2), ["-b", "64"]),
        "stereo_22k_vbr.mp3": encode(tone(22050, 2), ["-V", "7"]),
        "tagged.mp3": encode(tone(16000, 1), ["-b", "24", "--tt", "Seed", "--add-id3v2"]),
    }
    for i, (name, data) in enumerate(sorted(seeds.items())):
        with open(os.path.join(ROOT, name), "wb") as f:
            f.write(bytes([i]) + data)
    base = seeds["stereo_44k.mp3"]
    with open(os.path.join(ROOT, "cut.bin"), "wb") as f:
        f.write(b"\x01" + base[: len(base) // 2 + 17])
    damaged = bytearray(base)
    for _ in range(12):
        damaged[rng.randrange(4, len(damaged))] ^= 1 << rng.randrange(8)
    with open(os.path.join(ROOT, "flipped.bin"), "wb") as f:
        f.write(b"\x02" + bytes(damaged))


if __name__ == "__main__":
    main()
