#!/usr/bin/env python3
"""Writes the seed texts of fuzz/corpus/fuzz_subtitle and fuzz/corpus/fuzz_credits.

Subtitle files: timed lines, lines of -1 (timed by their length), spaces after
the comma, CR LF ends, a line without a comma, a NUL byte, huge durations.
Credits (one settings byte, then the text): headings and names, tabs, CR LF
ends, a line longer than one line may be, empty lines, UTF-8.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

SUBTITLES = {
    "timed.txt": b"1500,Welcome to the evening!\n-1,Take a seat, please.\n800,   Thank you.\n",
    "crlf.txt": b"1000,One\r\n-1,Two, three\r\n",
    "stops_at_no_comma.txt": b"10,first\nno comma\n20,never read\n",
    "nul.txt": b"100,before\x00200,after\n",
    "huge.txt": b"99999999999999999999,forever\n-99999,negative\n,empty duration\n",
    "utf8.txt": "-1,Caf\u00e9 \u4e2d\u6587 \U0001F600\n".encode(),
    "long_line.txt": b"-1," + b"word " * 120 + b"\n",
}

CREDITS = {
    "plain.txt": b"\x08Heartline\n\nDesign\nPippa's friends\n\nThanks\nEveryone\n",
    "tabs_crlf.txt": b"\x01Music\r\n\tThe band\r\n\t\tAnd the drums\r\n",
    "long_line.txt": b"\x00" + b"x" * 600 + b"\nshort\n",
    "utf8.txt": b"\x03" + "Caf\u00e9 \u4e2d\u6587\n\u00a9 2026\n".encode(),
    "negative_spacing.txt": b"\xf1one\ntwo\nthree\n",
    "no_final_newline.txt": b"\x05last line",
}


def write(folder, files):
    root = os.path.join(HERE, "corpus", folder)
    os.makedirs(root, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(root, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    write("fuzz_subtitle", SUBTITLES)
    write("fuzz_credits", CREDITS)
