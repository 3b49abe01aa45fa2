#!/usr/bin/env python3
"""Writes the BMP fixtures of this folder, one per stored format, all of the same 5 x 3 picture.

Pixel (x, y) (y = 0 the top row) has colour COLOURS[(x + 2 * y) % count], count being the
number of colours the format can hold (2 for 1-bit files, 4 for the rest). The width is odd
so that every format needs row padding. Run from anywhere; the files land next to this script.
"""

import os
import struct

WIDTH, HEIGHT = 5, 3
COLOURS = [0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF]  # 0x00RRGGBB
HERE = os.path.dirname(os.path.abspath(__file__))


def index(x, y, count):
    return (x + 2 * y) % count


def rows_bottom_up(count):
    return [[index(x, y, count) for x in range(WIDTH)] for y in reversed(range(HEIGHT))]


def pad(row):
    return row + b"\0" * (-len(row) % 4)


def palette(count, entry_size=4):
    out = b""
    for colour in COLOURS[:count]:
        out += struct.pack("<BBB", colour & 0xFF, colour >> 8 & 0xFF, colour >> 16)
        out += b"\0" * (entry_size - 3)
    return out


def info_header(bits, compression=0, height=HEIGHT, colours_used=0):
    return struct.pack("<IiiHHIIiiII", 40, WIDTH, height, 1, bits, compression, 0, 2835, 2835, colours_used, 0)


def bmp(info, extra, pixels):
    offset = 14 + len(info) + len(extra)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + extra + pixels


def packed(indices, bits):
    out, value, filled = b"", 0, 0
    for i in indices:
        value = value << bits | i
        filled += bits
        if filled == 8:
            out += bytes([value])
            value, filled = 0, 0
    if filled:
        out += bytes([value << (8 - filled)])
    return out


def palettised(bits, count):
    pixels = b"".join(pad(packed(row, bits)) for row in rows_bottom_up(count))
    return bmp(info_header(bits, colours_used=count), palette(count), pixels)


def true_colour(bits, top_down=False):
    rows = rows_bottom_up(4)
    if top_down:
        rows.reverse()
    pixels = b""
    for row in rows:
        data = b""
        for i in row:
            colour = COLOURS[i]
            data += struct.pack("<I", colour)[: bits // 8]
        pixels += pad(data)
    return bmp(info_header(bits, height=-HEIGHT if top_down else HEIGHT), b"", pixels)


def rgb555(colour):
    r, g, b = colour >> 16, colour >> 8 & 0xFF, colour & 0xFF
    return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3


def bitfields16():
    masks = struct.pack("<III", 0x7C00, 0x03E0, 0x001F)
    pixels = b"".join(pad(b"".join(struct.pack("<H", rgb555(COLOURS[i])) for i in row)) for row in rows_bottom_up(4))
    return bmp(info_header(16, compression=3), masks, pixels)


def bitfields32():
    # The colours sit in the top three bytes, so a decoder that ignores the masks fails.
    masks = struct.pack("<III", 0xFF000000, 0x00FF0000, 0x0000FF00)
    pixels = b"".join(struct.pack("<I", COLOURS[i] << 8) for row in rows_bottom_up(4) for i in row)
    return bmp(info_header(32, compression=3), masks, pixels)


def core24():
    info = struct.pack("<IHHHH", 12, WIDTH, HEIGHT, 1, 24)
    pixels = b"".join(pad(b"".join(struct.pack("<I", COLOURS[i])[:3] for i in row)) for row in rows_bottom_up(4))
    return bmp(info, b"", pixels)


def rle8():
    # Row by row: an absolute run of the first three pixels, then an encoded run per pixel.
    data = b""
    for row in rows_bottom_up(4):
        data += bytes([0, 3]) + bytes(row[:3]) + b"\0"  # absolute runs are padded to 16 bits
        data += b"".join(bytes([1, i]) for i in row[3:])
        data += b"\0\0"  # end of line
    data += b"\0\1"  # end of bitmap
    return bmp(info_header(8, compression=1, colours_used=4), palette(4), data)


def rle4():
    data = b""
    for row in rows_bottom_up(4):
        data += bytes([0, 3]) + packed(row[:3], 4)  # 3 nibbles fill 2 bytes, already on a 16-bit boundary
        data += bytes([2, row[3] << 4 | row[4]])  # an encoded run alternating two colours
        data += b"\0\0"
    data += b"\0\1"
    return bmp(info_header(4, compression=2, colours_used=4), palette(4), data)


FIXTURES = {
    "pal1.bmp": palettised(1, 2),
    "pal4.bmp": palettised(4, 4),
    "pal8.bmp": palettised(8, 4),
    "rle4.bmp": rle4(),
    "rle8.bmp": rle8(),
    "bitfields16.bmp": bitfields16(),
    "rgb24.bmp": true_colour(24),
    "rgb24_top_down.bmp": true_colour(24, top_down=True),
    "core24.bmp": core24(),
    "rgb32.bmp": true_colour(32),
    "bitfields32.bmp": bitfields32(),
}

for name, data in FIXTURES.items():
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)
with open(os.path.join(HERE, "truncated.bmp"), "wb") as out:
    out.write(FIXTURES["rgb24.bmp"][:-10])
with open(os.path.join(HERE, "not_a_bmp.bmp"), "wb") as out:
    out.write(b"GIF89a this is not a picture we can read\n")
