#!/usr/bin/env python3
"""Writes the small PNG bitmaps the example packages link to."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def write(name, data):
    path = os.path.join(HERE, "material", "textures", name)
    with open(path, "wb") as out:
        out.write(data)


write("planks.png", png(16, 16, lambda x, y: (120 + 8 * (y % 4), 80 + 4 * (x % 8), 40)))
write("bark_1001.png", png(8, 8, lambda x, y: (90, 60 + 10 * ((x + y) % 3), 30)))
write("bark_1002.png", png(8, 8, lambda x, y: (70, 50 + 10 * ((x * y) % 3), 20)))
