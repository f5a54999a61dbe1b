#!/usr/bin/env python3
"""Cuts the front end's fonts out of a larger face: every character that the driver's strings use,
in all their languages, plus the Latin, Cyrillic and punctuation blocks that other drivers' forms
write in. The front end has no glyph fallback, so a character of the strings that the face lacks
is an error, not a gap.

    fonts.py --face FILE.ttc [--face-index N] --strings DIR --output FONT.ttf
    fonts.py --face FILE.ttc --strings DIR --check FONT.ttf
"""

from __future__ import annotations

import argparse
import sys
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTFont

import strings
from vemo_build import SourceError, run_tool

# Latin text of other drivers' forms: with no glyph fallback, a face that lacks one of these is
# refused like one that lacks a character of the strings.
REQUIRED_RANGES = [
    (0x0020, 0x007E),  # Basic Latin
    (0x00A0, 0x017F),  # Latin-1 Supplement, Latin Extended-A
]

# Blocks that text from other drivers' forms may use; a face keeps what it has of them.
EXTRA_RANGES = [
    (0x0020, 0x007E),  # Basic Latin
    (0x00A0, 0x017F),  # Latin-1 Supplement, Latin Extended-A
    (0x0400, 0x045F),  # Cyrillic
    (0x2010, 0x2027),  # dashes, quotes, bullets, ellipsis
    (0x2030, 0x203A),  # per mille, primes, angle quotes
    (0x20AC, 0x20AC),  # euro sign
    (0x2122, 0x2122),  # trade mark sign
    (0x2190, 0x2193),  # arrows
    (0x3000, 0x3011),  # CJK punctuation and brackets
    (0xFF01, 0xFF5E),  # full-width forms
]


def string_characters(directory: Path) -> set[int]:
    """Every character of every string, in every language."""
    master, translations = strings.read_sources(directory)
    characters: set[int] = set()
    for source in [master, *translations]:
        for entry in source.entries:
            characters.update(ord(c) for c in entry.text)
    return characters


def required_characters(directory: Path) -> set[int]:
    """What a cut font must hold: the strings and the required Latin blocks."""
    characters = string_characters(directory)
    for first, last in REQUIRED_RANGES:
        characters.update(range(first, last + 1))
    return characters


def wanted_characters(directory: Path) -> set[int]:
    characters = string_characters(directory)
    for first, last in EXTRA_RANGES:
        characters.update(range(first, last + 1))
    return characters


def missing_characters(font: TTFont, characters: set[int]) -> list[int]:
    mapped = font.getBestCmap()
    return sorted(c for c in characters if c not in mapped and c >= 0x20)


def cut(face: Path, index: int, directory: Path, output: Path) -> None:
    needed = required_characters(directory)
    options = subset.Options()
    options.font_number = index
    options.hinting = False
    options.layout_features = []
    options.notdef_outline = True
    options.drop_tables += ["FFTM"]
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6]
    font = subset.load_font(str(face), options, dontLoadGlyphNames=True)
    font.recalcTimestamp = False
    lacking = missing_characters(font, needed)
    if lacking:
        raise SourceError(face, None, "no glyph for " + " ".join(f"U+{c:04X}" for c in lacking))
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=wanted_characters(directory))
    subsetter.subset(font)
    output.parent.mkdir(parents=True, exist_ok=True)
    subset.save_font(font, str(output), options)


def check(font_path: Path, directory: Path) -> None:
    lacking = missing_characters(TTFont(str(font_path)), required_characters(directory))
    if lacking:
        raise SourceError(font_path, None, "no glyph for " + " ".join(f"U+{c:04X}" for c in lacking))


def main(arguments: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--face", type=Path, help="the face to cut from (TrueType or a collection)")
    parser.add_argument("--face-index", type=int, default=0, help="the face's index in a collection")
    parser.add_argument("--strings", type=Path, required=True, help="the folder of the .str files")
    target = parser.add_mutually_exclusive_group(required=True)
    target.add_argument("--output", type=Path, help="the font to write")
    target.add_argument("--check", type=Path, help="a font to check against the strings")
    args = parser.parse_args(arguments)
    if args.output:
        if not args.face:
            parser.error("--output needs --face")
        cut(args.face, args.face_index, args.strings, args.output)
    else:
        check(args.check, args.strings)
    return 0


if __name__ == "__main__":
    run_tool(main)
