#!/usr/bin/env python3
"""Draws the application icon (a storyboard sheet: three panels on a dark
rounded tile with an orange play mark) into UI/Dialogs/Images/Media as
appIcon.png (128 px) and appIcon@2x.png (256 px). Standard library only."""

import os
import struct
import zlib


def inside_rounded(x, y, x0, y0, x1, y1, r):
    if x < x0 or x >= x1 or y < y0 or y >= y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def pixel(u, v):
    """Colour at (u, v) in 0..1 icon coordinates, RGBA."""
    if not inside_rounded(u, v, 0.04, 0.04, 0.96, 0.96, 0.16):
        return (0, 0, 0, 0)
    colour = (44, 46, 52, 255)
    # Three panels in a row, pale with a thin frame.
    for i in range(3):
        x0 = 0.12 + i * 0.265
        if inside_rounded(u, v, x0, 0.22, x0 + 0.235, 0.52, 0.02):
            frame = not inside_rounded(u, v, x0 + 0.012, 0.232, x0 + 0.223, 0.508, 0.01)
            colour = (30, 30, 34, 255) if frame else (226, 228, 232, 255)
    # A play mark below the panels.
    if 0.40 <= u <= 0.64:
        t = (u - 0.40) / 0.24
        half = 0.11 * (1.0 - t)
        if abs(v - 0.72) <= half:
            colour = (240, 140, 40, 255)
    return colour


def render(size):
    rows = []
    samples = 4
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    c = pixel((x + (sx + 0.5) / samples) / size, (y + (sy + 0.5) / samples) / size)
                    for k in range(4):
                        acc[k] += c[k]
            row.extend(int(a / (samples * samples) + 0.5) for a in acc)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, data):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(data, 9)) + chunk(b"IEND", b"")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "UI", "Dialogs", "Images", "Media")
    os.makedirs(out, exist_ok=True)
    for name, size in (("appIcon.png", 128), ("appIcon@2x.png", 256)):
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(size, render(size)))


if __name__ == "__main__":
    main()
