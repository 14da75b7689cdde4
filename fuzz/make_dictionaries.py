#!/usr/bin/env python3
"""Writes the libFuzzer dictionaries of fuzz/dict, one per harness.

Text formats take the words their readers look for, gathered from the
readers' own sources (every quoted word: keys, section names, verbs, creator
names, keywords), so a dictionary follows the code when a reader learns a new
key; binary formats take their chunk, table and signature tags. Run after a
reader changes and commit the result: scripts/fuzz-run.sh passes each file
to its harness.
"""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.join(HERE, "..", "src")

INI_SYNTAX = ["[", "]", "=", ";", "\r\n", ",", "-1", "0x"]

# Harness -> the sources whose quoted words it reads, and fixed entries.
TEXT = {
    "fuzz_options": (["core/CxOptions.cpp", "app/CxWindowApp.cpp", "app/CxGameApp.cpp", "orb/COrbApp.cpp"], INI_SYNTAX),
    "fuzz_profile_options": (["game/CDatingGame.cpp", "game/C_Options.cpp"], INI_SYNTAX + ["PLAYER_000", "PLAYER_009"]),
    "fuzz_room_definition": (["orb/COrbRoomDefinition.cpp", "orb/COrbApp.cpp", "orb/COrbWindow.cpp"], INI_SYNTAX),
    "fuzz_dialog_definition": (["orb/COrbDialogDefinition.cpp", "orb/COrbDialog.cpp", "orb/COrbRoomDefinition.cpp"],
                               INI_SYNTAX),
    "fuzz_xni": (["orb/COrbSpriteDefinition.cpp"], INI_SYNTAX),
    "fuzz_sequence": (["script/CxSequence.cpp", "script/CxEventKinds.cpp", "script/CxInterpolator.cpp",
                       "script/CxSystemEvents.cpp", "orb/COrbEvents.cpp", "orb/COrbSpriteEvent.cpp"],
                      ["${", "}", "(", ")", ",", "\n", "\"", "#"]),
    "fuzz_replay": (["game/InputRecording.cpp"], ["\n", " ", "#", "+"]),
    "fuzz_pack_manifest": (["game/PackCheck.cpp"], ["\t", "\n", "#", "../", "<default>"]),
    "fuzz_path_macros": (["core/CxFileSystem.cpp", "core/CxPathMacros.cpp"],
                         ["<", ">", "..", ".", "/", "\\", "//", "<AppData>", "<default>", "<Fuzz>"]),
    "fuzz_subtitle": ([], [",", "-1", "\r\n", "\n", " "]),
    "fuzz_credits": ([], ["\t", "\r\n", "\n"]),
}

BINARY = {
    "fuzz_png": [b"\x89PNG\r\n\x1a\n", b"IHDR", b"PLTE", b"IDAT", b"IEND", b"tRNS", b"gAMA", b"acTL", b"fcTL",
                 b"fdAT", b"\x00\x00\x00\x0d", b"\x78\x9c"],
    "fuzz_wav": [b"RIFF", b"WAVE", b"fmt ", b"data", b"fact", b"LIST", b"\x01\x00", b"\x11\x00", b"\x55\x00",
                 b"ID3", b"\xff\xfb", b"Xing", b"Info"],
    "fuzz_mp3": [b"ID3", b"\xff\xfb", b"\xff\xf3", b"\xff\xe3", b"Xing", b"Info", b"LAME", b"TAG", b"APETAGEX"],
    "fuzz_zip": [b"PK\x03\x04", b"PK\x01\x02", b"PK\x05\x06", b"PK\x06\x06", b"PK\x06\x07", b"PK\x07\x08",
                 b"\x01\x00", b"\x08\x00", b"\xff\xff\xff\xff", b"../", b"/"],
    "fuzz_movie": [b"BIKi", b"BIKb", b"BIKf", b"SMK2", b"SMK4", b"\x89PNG\r\n\x1a\n", b"acTL", b"fcTL", b"fdAT",
                   b"IDAT", b"IHDR", b"IEND"],
    "fuzz_freetype_font": [b"\x00\x01\x00\x00", b"OTTO", b"true", b"ttcf", b"glyf", b"loca", b"head", b"hhea",
                           b"hmtx", b"maxp", b"cmap", b"name", b"OS/2", b"post", b"CFF ", b"kern", b"GSUB",
                           b"GPOS", b"EBLC", b"EBDT", b"CBDT", b"CBLC", b"sbix", b"\x5f\x0f\x3c\xf5"],
    "fuzz_tga": [b"TRUEVISION-XFILE.\x00", b"\x00\x00\x02\x00", b"\x00\x00\x0a\x00", b"\x00\x01\x01\x00"],
}

WORD = re.compile(r'"((?:[^"\\\n]|\\.){1,40})"')


def quoted_words(paths):
    words = set()
    for path in paths:
        full = os.path.join(SRC, path)
        if not os.path.exists(full):
            continue
        with open(full, encoding="utf-8") as f:
            for match in WORD.finditer(f.read()):
                word = match.group(1)
                # Messages and formats are not what the readers look for.
                if " " in word.strip() or "%" in word or "\\" in word:
                    continue
                if word.strip():
                    words.add(word)
    return sorted(words)


def escape(data):
    out = []
    for b in data:
        ch = chr(b)
        if ch in '"\\':
            out.append("\\" + ch)
        elif 32 <= b < 127:
            out.append(ch)
        else:
            out.append("\\x%02X" % b)
    return '"' + "".join(out) + '"'


def write(name, entries):
    os.makedirs(os.path.join(HERE, "dict"), exist_ok=True)
    seen = []
    for entry in entries:
        if entry not in seen:
            seen.append(entry)
    with open(os.path.join(HERE, "dict", name + ".dict"), "w", encoding="ascii") as f:
        f.write("# Written by fuzz/make_dictionaries.py; do not edit.\n")
        for entry in seen:
            f.write(escape(entry) + "\n")


def main():
    for name, (sources, fixed) in TEXT.items():
        write(name, [w.encode() for w in fixed] + [w.encode() for w in quoted_words(sources)])
    for name, entries in BINARY.items():
        write(name, entries)


if __name__ == "__main__":
    main()
