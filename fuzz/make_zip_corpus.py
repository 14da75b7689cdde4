#!/usr/bin/env python3
"""Writes the seed archives of fuzz/corpus/fuzz_zip with Python's zipfile."""
import io
import os
import struct
import zipfile
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "fuzz_zip")
D, S = zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)


def archive(entries, prefix=b"", comment=b""):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as f:
        for name, data, method in entries:
            info = zipfile.ZipInfo(name, date_time=(2008, 3, 17, 10, 39, 10))
            info.compress_type = method
            f.writestr(info, data)
        f.comment = comment
    return prefix + buf.getvalue()


def patch32(data, field, value):
    out = bytearray(data)
    i = out.find(b"PK\x01\x02")
    struct.pack_into("<I", out, i + field, value)
    return bytes(out)


def zip64_archive(entries, prefix=b"", announced=None):
    """Every size and offset in Zip64 extra fields, then a Zip64 end record,
    its locator and an end record whose fields all say "see Zip64"."""
    out, directory = b"", b""
    for name, data in entries:
        name = name.encode()
        crc = zlib.crc32(data) & 0xFFFFFFFF
        offset = len(out)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, 0, 0, 0, 0, crc, 0xFFFFFFFF, 0xFFFFFFFF, len(name), 20)
        out += name + struct.pack("<HHQQ", 1, 16, len(data), len(data)) + data
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 45, 45, 0, 0, 0, 0, crc, 0xFFFFFFFF, 0xFFFFFFFF,
                                 len(name), 28, 0, 0, 0, 0, 0xFFFFFFFF)
        directory += name + struct.pack("<HHQQQ", 1, 24, len(data), len(data), offset)
    count = len(entries) if announced is None else announced
    end64 = len(out) + len(directory)
    tail = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, len(directory), len(out))
    tail += struct.pack("<IIQI", 0x07064B50, 0, end64, 1)
    tail += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    return prefix + out + directory + tail


def main():
    os.makedirs(HERE, exist_ok=True)
    deflated = archive([("Common/fx_files.ini", b"[Glitter0]\nName=glitter.png\nFrames=8\n" * 20, D)])
    stored = archive([("a.txt", b"hello", S), ("empty.txt", b"", S)])
    write("deflated.zip", deflated)
    write("stored.zip", stored)
    write("folders.zip", archive([("Common/", b"", S), ("Common/Sub/b.TGA", bytes(range(256)) * 4, D)]))
    write("prefix.zip", archive([("x.bin", b"abc" * 300, D)], prefix=b"P" * 1000))
    write("backslash.zip", archive([("Scripts\\topTen.ini", b"[TopTen]\n", D)]))
    write("comment.zip", archive([("a.txt", b"a", D)], comment=b"PK\x05\x06 not a record"))
    write("unsafe.zip", archive([("../escape.txt", b"evil", S), ("good.txt", b"good", D)]))
    crc = bytearray(stored)
    crc[crc.find(b"PK\x01\x02") + 16] ^= 0xFF
    write("badcrc.zip", bytes(crc))
    write("truncated.zip", deflated[: len(deflated) // 2])
    write("sizelie.zip", patch32(deflated, 24, 10))
    pair = [("a.txt", b"hello"), ("Common/b.ini", b"[A]\nx=1\n")]
    write("zip64_records.zip", zip64_archive(pair))
    write("zip64_prefix.zip", zip64_archive(pair, prefix=b"P" * 100))
    write("zip64_count_lie.zip", zip64_archive(pair, announced=3))


if __name__ == "__main__":
    main()
