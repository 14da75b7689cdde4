"""A small synthesiser for the game's tunes: renders a note list to 16-bit
mono PCM at 22 050 Hz with nothing but the standard library, the same
samples on every machine (no randomness, no clock).

A note list is text. "#" starts a comment; blank lines are skipped.

    tempo 104                     beats per minute (once, before the notes)
    voice lead triangle 0.30      a voice: name, waveform, volume (0..1)
    lead  E5:1 G5:0.5 A5:0.5 R:1  the voice's notes, in order; lines add up
    chords C4+E4+G4:4             "+" joins the notes of a chord

A note is NAME:BEATS: a pitch (C4 is middle C; "#" or "b" after the
letter), "R" for a rest, or a chord. Waveforms: sine, triangle, square
(softened: its first five odd harmonics), pluck (a sine with a fast decay),
bell (a sine and its fifth harmonic, decaying). Each note rises in 8 ms and
falls in its last 40 ms, so a loop joins its end to its start without a
click; the tune lasts as long as its longest voice.
"""

import math
import struct

RATE = 22050
NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
ATTACK = 0.008
RELEASE = 0.040


class NoteError(Exception):
    pass


def frequency(name, where):
    letter = name[:1].upper()
    if letter not in NAMES:
        raise NoteError(f"{where}: '{name}' is no note")
    rest = name[1:]
    semitone = NAMES[letter]
    while rest[:1] in ("#", "b"):
        semitone += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    if not rest.lstrip("-").isdigit():
        raise NoteError(f"{where}: '{name}' needs an octave")
    midi = 12 * (int(rest) + 1) + semitone
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def parse(text):
    tempo = None
    voices = {}
    order = []
    for number, raw in enumerate(text.splitlines(), 1):
        # "#" also marks sharps: only a "#" at the start or after a blank starts a comment.
        line = raw
        for i, c in enumerate(raw):
            if c == "#" and (i == 0 or raw[i - 1] in " \t"):
                line = raw[:i]
                break
        line = line.strip()
        if not line:
            continue
        where = f"line {number}"
        words = line.split()
        if words[0] == "tempo":
            tempo = float(words[1])
        elif words[0] == "voice":
            if len(words) != 4:
                raise NoteError(f"{where}: voice NAME WAVE VOLUME")
            voices[words[1]] = {"wave": words[2], "volume": float(words[3]), "notes": []}
            order.append(words[1])
        elif words[0] in voices:
            for token in words[1:]:
                if ":" not in token:
                    raise NoteError(f"{where}: '{token}' needs :BEATS")
                pitch, beats = token.rsplit(":", 1)
                try:
                    beats = float(beats)
                except ValueError:
                    raise NoteError(f"{where}: '{token}' has no number of beats") from None
                freqs = [] if pitch.upper() == "R" else [frequency(p, where) for p in pitch.split("+")]
                voices[words[0]]["notes"].append((freqs, beats))
        else:
            raise NoteError(f"{where}: '{words[0]}' is no voice (declare it with 'voice')")
    if not tempo or tempo <= 0:
        raise NoteError("the tempo is missing")
    return tempo, [voices[name] for name in order]


def wave_value(kind, phase, t):
    if kind == "sine":
        return math.sin(phase)
    if kind == "triangle":
        x = (phase / (2 * math.pi)) % 1.0
        return 4 * x - 1 if x < 0.5 else 3 - 4 * x
    if kind == "square":
        return sum(math.sin(k * phase) / k for k in (1, 3, 5, 7, 9)) * 0.9
    if kind == "pluck":
        return math.sin(phase) * math.exp(-t * 6.0)
    if kind == "bell":
        return (math.sin(phase) + 0.3 * math.sin(5 * phase)) * math.exp(-t * 3.0) * 0.8
    raise NoteError(f"'{kind}' is no waveform")


def render(text):
    """The PCM samples (a list of ints) of a note list."""
    tempo, voices = parse(text)
    seconds_per_beat = 60.0 / tempo
    length = max((sum(b for _, b in v["notes"]) for v in voices), default=0) * seconds_per_beat
    total = int(round(length * RATE))
    mix = [0.0] * total
    for voice in voices:
        start = 0.0
        for freqs, beats in voice["notes"]:
            duration = beats * seconds_per_beat
            first = int(round(start * RATE))
            count = min(int(round(duration * RATE)), total - first)
            for f in freqs:
                step = 2 * math.pi * f / RATE
                for i in range(count):
                    t = i / RATE
                    envelope = min(1.0, t / ATTACK, (duration - t) / RELEASE)
                    if envelope <= 0:
                        continue
                    mix[first + i] += voice["volume"] * envelope * wave_value(voice["wave"], step * i, t)
            start += duration
    peak = max((abs(v) for v in mix), default=0.0)
    scale = 0.85 / peak if peak > 0.85 else 1.0
    return [max(-32767, min(32767, int(round(v * scale * 32767)))) for v in mix]


def wav_bytes(samples):
    data = struct.pack("<%dh" % len(samples), *samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(data))
    return header + data
