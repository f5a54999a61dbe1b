#!/usr/bin/env python3
"""Draws the reference board's logos: a ring with a chevron in the accent colour beside the
VEMO wordmark, on black so that the logo meets the cleared screen without an edge.

    logos.py --height 150 --bmp quiet.bmp
    logos.py --height 57 --jpeg post.jpg [--cjpeg PATH]

The artwork is drawn from distance fields, so its edges are smooth at any height. A BMP is
written directly (24 bits, rows bottom-up); a JPEG is a baseline 4:4:4 file from cjpeg.
"""

from __future__ import annotations

import argparse
import math
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

ACCENT = (0x1C, 0xEC, 0xFE)
WORDMARK = (0xEE, 0xF0, 0xF1)
RULE = (0x77, 0x77, 0x77)
GROUND = (0x00, 0x00, 0x00)

# The layout in units of the logo's height.
MARK_CENTRE = (0.5, 0.5)
MARK_RADIUS = 0.34
MARK_STROKE = 0.055
GLOW_REACH = 0.06
LETTER_LEFT = 1.05
LETTER_WIDTH = 0.30
LETTER_GAP = 0.12
CAP_TOP = 0.33
CAP_BOTTOM = 0.67
LETTER_STROKE = 0.05
RULE_Y = 0.78
RULE_STROKE = 0.012
MARGIN = 0.10
WIDTH_UNITS = LETTER_LEFT + 4 * LETTER_WIDTH + 3 * LETTER_GAP + MARGIN


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def wordmark_segments():
    """VEMO as straight strokes, plus the O as a ring (centre, radius)."""
    segments = []
    top, bottom = CAP_TOP, CAP_BOTTOM
    middle = (top + bottom) / 2
    x = LETTER_LEFT
    w = LETTER_WIDTH
    segments += [(x, top, x + w / 2, bottom), (x + w / 2, bottom, x + w, top)]  # V
    x += w + LETTER_GAP
    segments += [(x, top, x, bottom), (x, top, x + w, top), (x, middle, x + w * 0.8, middle),
                 (x, bottom, x + w, bottom)]  # E
    x += w + LETTER_GAP
    segments += [(x, bottom, x, top), (x, top, x + w / 2, middle + 0.04), (x + w / 2, middle + 0.04, x + w, top),
                 (x + w, top, x + w, bottom)]  # M
    x += w + LETTER_GAP
    ring = (x + w / 2, middle, (bottom - top) / 2)  # O
    return segments, ring


def chevron_segments():
    cx, cy = MARK_CENTRE
    return [(cx - 0.15, cy - 0.10, cx, cy + 0.12), (cx, cy + 0.12, cx + 0.15, cy - 0.10)]


def coverage(distance, half_stroke, pixel):
    """How much of a pixel a stroke covers, from the distance to its centre line."""
    return max(0.0, min(1.0, (half_stroke - distance) / pixel + 0.5))


def blend(under, over, amount):
    return tuple(u + (o - u) * amount for u, o in zip(under, over))


def render(height: int) -> tuple[int, int, list[tuple[int, int, int]]]:
    width = round(WIDTH_UNITS * height)
    pixel = 1.0 / height
    letters, (ox, oy, orad) = wordmark_segments()
    chevron = chevron_segments()
    rule = (LETTER_LEFT, RULE_Y, WIDTH_UNITS - MARGIN, RULE_Y)
    pixels = []
    for row in range(height):
        y = (row + 0.5) * pixel
        for column in range(width):
            x = (column + 0.5) * pixel
            colour = GROUND
            ring = abs(math.hypot(x - MARK_CENTRE[0], y - MARK_CENTRE[1]) - MARK_RADIUS)
            glow = max(0.0, 1.0 - ring / GLOW_REACH) ** 2 * 0.22
            colour = blend(colour, ACCENT, glow)
            colour = blend(colour, ACCENT, coverage(ring, MARK_STROKE / 2, pixel))
            near = min(segment_distance(x, y, *s) for s in chevron)
            colour = blend(colour, ACCENT, coverage(near, MARK_STROKE / 2, pixel))
            if x > LETTER_LEFT - 0.1:
                near = min(segment_distance(x, y, *s) for s in letters)
                near = min(near, abs(math.hypot(x - ox, y - oy) - orad))
                colour = blend(colour, WORDMARK, coverage(near, LETTER_STROKE / 2, pixel))
                near = segment_distance(x, y, *rule)
                fade = max(0.0, min(1.0, (rule[2] - x) / 0.8))  # the rule fades out to the right
                colour = blend(colour, RULE, coverage(near, RULE_STROKE / 2, pixel) * fade)
            pixels.append(tuple(round(c) for c in colour))
    return width, height, pixels


def bmp_bytes(width: int, height: int, pixels) -> bytes:
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for row in reversed(range(height)):
        line = bytearray()
        for r, g, b in pixels[row * width:(row + 1) * width]:
            line += bytes((b, g, r))
        rows.append(bytes(line.ljust(stride, b"\0")))
    image = b"".join(rows)
    header = struct.pack("<2sIHHIIiiHHIIiiII", b"BM", 54 + len(image), 0, 0, 54, 40, width, height, 1, 24, 0,
                         len(image), 2835, 2835, 0, 0)
    return header + image


def ppm_bytes(width: int, height: int, pixels) -> bytes:
    return f"P6\n{width} {height}\n255\n".encode() + b"".join(bytes(p) for p in pixels)


def main(arguments: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--height", type=int, required=True, help="the logo's height in pixels")
    parser.add_argument("--bmp", type=Path, help="write a 24-bit BMP")
    parser.add_argument("--jpeg", type=Path, help="write a baseline JPEG")
    parser.add_argument("--cjpeg", default="cjpeg", help="the JPEG encoder")
    options = parser.parse_args(arguments)
    if options.height < 16:
        parser.error("the logo must be at least 16 pixels high")
    width, height, pixels = render(options.height)
    if options.bmp:
        options.bmp.write_bytes(bmp_bytes(width, height, pixels))
    if options.jpeg:
        with tempfile.NamedTemporaryFile(suffix=".ppm") as ppm:
            ppm.write(ppm_bytes(width, height, pixels))
            ppm.flush()
            jpeg = subprocess.run([options.cjpeg, "-quality", "92", "-sample", "1x1", "-baseline", ppm.name],
                                  check=True, capture_output=True).stdout
        options.jpeg.write_bytes(jpeg)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
