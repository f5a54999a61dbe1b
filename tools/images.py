#!/usr/bin/env python3
"""Renders the front end's artwork and packs it by image id.

    images.py --manifest resources/images/images.txt --pack images.pak --header image_ids.h
              [--sheet sheet.png] [--renderer rsvg-convert]

The manifest names every image, one a line (a line that begins with '#' is a comment):

    image  ID NAME SOURCE WIDTH HEIGHT [key=value ...]
    frames ID NAME SOURCE WIDTH HEIGHT count=N [order=up|down] [var=NAME:FROM:TO ...] [key=value ...]

SOURCE is an SVG file beside the manifest. It may hold ${key} fields, which the line's
key=value pairs fill, so that one drawing serves several states; a value with spaces is quoted. A 'frames' line makes N
images: frame n gets the id ID + n (order=up, the default) or ID - n (order=down), and each
var=NAME:FROM:TO runs NAME from FROM towards TO in N equal steps (TO itself is not reached, so
the sequence loops without a repeated frame). Every drawing is given ${width} and ${height}, and frame n ${frame}.

Each SVG is drawn at WIDTH x HEIGHT by an SVG renderer into a PNG. The pack holds the PNGs:

    header   UINT32 signature "VIPK", UINT16 version 1, UINT16 entry count
    entries  per image, sorted by id: UINT16 id, UINT16 0, UINT32 offset, UINT32 size
    data     the PNG files; offsets count from the start of the pack

The header file gives each image's name its id, and lists every id with its pixel size.
"""

from __future__ import annotations

import argparse
import shlex
import shutil
import struct
import subprocess
import tempfile
from dataclasses import dataclass
from pathlib import Path
from string import Template

from vemo_build import LineReader, SourceError, run_tool

PACK_SIGNATURE = b"VIPK"
PACK_VERSION = 1
PACK_HEADER = struct.Struct("<4sHH")
PACK_ENTRY = struct.Struct("<HHII")
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
MAX_SIDE = 4096


@dataclass
class Image:
    id: int
    name: str
    svg: str
    width: int
    height: int
    line: int


class ManifestReader(LineReader):
    def __init__(self, path: Path):
        super().__init__(path, None)
        self.images: list[Image] = []

    def read(self) -> list[Image]:
        for self.line, text in enumerate(self.path.read_text(encoding="utf-8").splitlines(), 1):
            if not text.strip() or text.lstrip().startswith("#"):
                continue
            try:
                words = shlex.split(text)
            except ValueError as error:
                raise self.fail(f"{error}") from None
            if words[0] not in ("image", "frames") or len(words) < 6:
                raise self.fail("expected 'image|frames ID NAME SOURCE WIDTH HEIGHT [key=value ...]'")
            self.entry(words)
        self.check_unique()
        return sorted(self.images, key=lambda image: image.id)

    def entry(self, words: list[str]) -> None:
        kind, id_text, name, source, width_text, height_text = words[:6]
        if not name.startswith("IMG_") or not name[4:].replace("_", "").isalnum():
            raise self.fail(f"image name '{name}' must be IMG_ followed by letters, digits and _")
        first = self.number(id_text, 16, "image id")
        width = self.side(width_text)
        height = self.side(height_text)
        template = self.source(source)
        values, variables, count, step = self.options(kind, words[6:])
        for frame in range(count):
            fields = dict(values)
            fields.update(width=str(width), height=str(height), frame=str(frame))
            for variable, (start, end) in variables.items():
                fields[variable] = f"{start + (end - start) * frame / count:.3f}"
            image_id = first + step * frame
            if not 0 < image_id < 1 << 16:
                raise self.fail(f"frame {frame} has no 16-bit id")
            try:
                svg = template.substitute(fields)
            except (KeyError, ValueError) as error:
                raise self.fail(f"{source}: field {error} has no value on this line") from None
            # Frames after the first are reached from the first id.
            self.images.append(Image(image_id, "" if frame else name, svg, width, height, self.line))

    def side(self, text: str) -> int:
        value = self.number(text, 16, "image side")
        if not 0 < value <= MAX_SIDE:
            raise self.fail(f"image side {value} is not in 1..{MAX_SIDE}")
        return value

    def source(self, name: str) -> Template:
        path = self.path.parent / name
        if not path.is_file():
            raise self.fail(f"no drawing '{name}' beside the manifest")
        return Template(path.read_text(encoding="utf-8"))

    def options(self, kind: str, words: list[str]) -> tuple[dict[str, str], dict[str, tuple[float, float]], int, int]:
        values: dict[str, str] = {}
        variables: dict[str, tuple[float, float]] = {}
        count, step = 1, 1
        for word in words:
            key, equals, value = word.partition("=")
            if not equals or not value:
                raise self.fail(f"expected key=value, found '{word}'")
            if kind == "frames" and key == "count":
                count = self.number(value, 8, "frame count")
            elif kind == "frames" and key == "order":
                if value not in ("up", "down"):
                    raise self.fail(f"order '{value}' is neither up nor down")
                step = 1 if value == "up" else -1
            elif kind == "frames" and key == "var":
                variables.update(self.variable(value))
            else:
                values[key] = value
        if kind == "frames" and count < 2:
            raise self.fail("a frames line needs count=N with N at least 2")
        return values, variables, count, step

    def variable(self, text: str) -> dict[str, tuple[float, float]]:
        parts = text.split(":")
        try:
            if len(parts) != 3 or not parts[0].isidentifier():
                raise ValueError
            return {parts[0]: (float(parts[1]), float(parts[2]))}
        except ValueError:
            raise self.fail(f"var '{text}' is not NAME:FROM:TO") from None

    def check_unique(self) -> None:
        seen: dict[int, Image] = {}
        names: set[str] = set()
        for image in self.images:
            if image.id in seen:
                raise self.fail(f"image id {image.id} is also given on line {seen[image.id].line}", image.line)
            seen[image.id] = image
            if image.name and image.name in names:
                raise self.fail(f"image name {image.name} is given twice", image.line)
            names.add(image.name)


def render(images: list[Image], renderer: str, manifest: Path) -> dict[int, bytes]:
    """Each image's PNG, drawn by the renderer at the image's size."""
    pngs: dict[int, bytes] = {}
    with tempfile.TemporaryDirectory() as work:
        for image in images:
            source = Path(work) / f"{image.id}.svg"
            target = Path(work) / f"{image.id}.png"
            source.write_text(image.svg, encoding="utf-8")
            command = [renderer, "--width", str(image.width), "--height", str(image.height)]
            result = subprocess.run(command + ["--output", str(target), str(source)], capture_output=True, text=True)
            if result.returncode != 0 or not target.is_file():
                raise SourceError(manifest, image.line, f"the renderer refused image {image.id}: {result.stderr.strip()}")
            png = target.read_bytes()
            if png_size(png) != (image.width, image.height):
                raise SourceError(manifest, image.line, f"image {image.id} came out {png_size(png)}")
            pngs[image.id] = png
    return pngs


def png_size(png: bytes) -> tuple[int, int]:
    if not png.startswith(PNG_SIGNATURE) or png[12:16] != b"IHDR":
        return (0, 0)
    return struct.unpack(">II", png[16:24])


def pack(pngs: dict[int, bytes]) -> bytes:
    ids = sorted(pngs)
    offset = PACK_HEADER.size + PACK_ENTRY.size * len(ids)
    entries = bytearray()
    data = bytearray()
    for image_id in ids:
        entries += PACK_ENTRY.pack(image_id, 0, offset + len(data), len(pngs[image_id]))
        data += pngs[image_id]
    return PACK_HEADER.pack(PACK_SIGNATURE, PACK_VERSION, len(ids)) + bytes(entries) + bytes(data)


def header(images: list[Image], manifest: Path) -> str:
    lines = [
        f"// Generated by tools/images.py from {manifest.name}. Do not edit.",
        "#pragma once",
        "",
        '#include "uefi/base.h"',
        "",
        "// Images of the front end's image file, by name; a frame sequence is named by its first id.",
        "enum ImageId : UINT16 {",
    ]
    lines += [f"  {image.name} = {image.id}," for image in images if image.name]
    lines += [
        "};",
        "",
        "struct IMAGE_RESOURCE_INFO {",
        "  UINT16 Id;",
        "  UINT16 Width;",
        "  UINT16 Height;",
        "};",
        "",
        "// Every image of the file with the pixel size it is drawn at.",
        "constexpr IMAGE_RESOURCE_INFO kImageResources[] = {",
    ]
    lines += [f"    {{{image.id}, {image.width}, {image.height}}}," for image in images]
    lines += ["};", ""]
    return "\n".join(lines)


def contact_sheet(images: list[Image], pngs: dict[int, bytes], output: Path) -> None:
    """All images on one sheet over the product's ground, each with its id, to look at."""
    from PIL import Image as Picture, ImageDraw  # only needed for the sheet

    cell, label, columns, ground = 150, 14, 8, (0x10, 0x11, 0x12)
    rows = (len(images) + columns - 1) // columns
    sheet = Picture.new("RGB", (columns * cell, rows * (cell + label)), ground)
    draw = ImageDraw.Draw(sheet)
    for index, image in enumerate(images):
        x, y = index % columns * cell, index // columns * (cell + label)
        with tempfile.NamedTemporaryFile(suffix=".png") as file:
            file.write(pngs[image.id])
            file.flush()
            picture = Picture.open(file.name).convert("RGBA")
            picture.thumbnail((cell - 8, cell - 8))
            sheet.paste(picture, (x + (cell - picture.width) // 2, y + (cell - picture.height) // 2), picture)
        draw.text((x + 4, y + cell), f"{image.id} {image.width}x{image.height}", fill=(0x9F, 0xA0, 0xA0))
    sheet.save(output)


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--manifest", type=Path, required=True)
    parser.add_argument("--pack", type=Path)
    parser.add_argument("--header", type=Path)
    parser.add_argument("--sheet", type=Path)
    parser.add_argument("--renderer", default="rsvg-convert")
    args = parser.parse_args(argv)
    images = ManifestReader(args.manifest).read()
    if args.header:
        args.header.parent.mkdir(parents=True, exist_ok=True)
        args.header.write_text(header(images, args.manifest), encoding="utf-8")
    if args.pack or args.sheet:
        if not shutil.which(args.renderer):
            raise SourceError(args.manifest, None, f"no SVG renderer '{args.renderer}' (tools/setup installs it)")
        pngs = render(images, args.renderer, args.manifest)
        if args.pack:
            args.pack.parent.mkdir(parents=True, exist_ok=True)
            args.pack.write_bytes(pack(pngs))
        if args.sheet:
            contact_sheet(images, pngs, args.sheet)
    return 0


if __name__ == "__main__":
    run_tool(main)
