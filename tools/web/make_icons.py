#!/usr/bin/env python3
"""Draws the browser build's home-screen icons (src/platform/web/page/icon-*.png).

    python3 tools/web/make_icons.py

A road running into the distance under a low sun, on the page's dark background; 4x4
supersampled, written with zlib alone. The output is the same on every run.
"""
import struct
import zlib
from pathlib import Path

BACKGROUND = (16, 20, 28)
SKY = (36, 48, 72)
SUN = (240, 180, 41)
ROAD = (72, 78, 92)
LINE = (240, 236, 226)
KERB = (208, 56, 48)


def colour_at(x, y):
    """Colour at (x, y) in the unit square, y down."""
    if y < 0.56:
        sun = (x - 0.5) ** 2 + (y - 0.50) ** 2 < 0.16 ** 2
        return SUN if sun and y < 0.53 else SKY
    depth = (y - 0.56) / 0.44           # 0 at the horizon, 1 at the bottom
    half = 0.03 + 0.47 * depth          # half the road's width
    offset = abs(x - 0.5)
    if offset < half:
        kerb = half - offset < 0.035 * depth + 0.004
        if kerb:
            return KERB if int(depth * 9) % 2 == 0 else LINE
        dash = offset < 0.012 + 0.018 * depth and int(depth ** 0.5 * 10) % 2 == 0
        return LINE if dash else ROAD
    return BACKGROUND


def png(size):
    n = 4
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    c = colour_at((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    for i in range(3):
                        acc[i] += c[i]
            row += bytes(round(a / (n * n)) for a in acc)
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def main():
    out = Path(__file__).resolve().parents[2] / "src" / "platform" / "web" / "page"
    for size in (192, 512):
        (out / f"icon-{size}.png").write_bytes(png(size))
        print(out / f"icon-{size}.png")


if __name__ == "__main__":
    main()
