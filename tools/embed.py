#!/usr/bin/env python3
"""Writes a file's bytes as a C++ source that defines them as one constant array and its size,
so that the driver can carry a file inside its image.

    embed.py --input FILE --output FILE.cpp --symbol NAME [--include HEADER]
"""

from __future__ import annotations

import argparse
from pathlib import Path

from vemo_build import run_tool

BYTES_PER_LINE = 24


def cpp_source(data: bytes, symbol: str, include: str | None, origin: str) -> str:
    lines = [f"// Generated from {origin} by tools/embed.py; do not edit.", "#include <stdint.h>"]
    if include:
        lines.append(f'#include "{include}"')
    lines.append("")
    lines.append(f"extern const uint8_t {symbol}[{max(len(data), 1)}] = {{")
    for start in range(0, len(data), BYTES_PER_LINE):
        lines.append("    " + ",".join(str(b) for b in data[start : start + BYTES_PER_LINE]) + ",")
    lines.append("};")
    lines.append(f"extern const uint32_t {symbol}Size = {len(data)};")
    return "\n".join(lines) + "\n"


def main(arguments: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--input", type=Path, required=True)
    parser.add_argument("--output", type=Path, required=True)
    parser.add_argument("--symbol", required=True, help="the array's name; NAMESize holds its byte count")
    parser.add_argument("--include", help="a header that declares the array")
    args = parser.parse_args(arguments)
    source = cpp_source(args.input.read_bytes(), args.symbol, args.include, args.input.name)
    args.output.parent.mkdir(parents=True, exist_ok=True)
    args.output.write_text(source, encoding="ascii")
    return 0


if __name__ == "__main__":
    run_tool(main)
