#!/usr/bin/env python3
"""Writes the board's sign-on record: the payload of a freeform section, beginning with its
subtype GUID, then "$SGN$", the record's version, two reserved bytes, the sign-on text and a
second text, each ASCII and NUL-ended.

    signon.py --text "Vemo ... %x.%02x" --second "..." --output signon.bin
"""

from __future__ import annotations

import argparse
import sys
from pathlib import Path

from vemo_build import parse_guid

SIGN_ON_SUBTYPE = parse_guid("2EBE0275-6458-4AF9-91ED-D3F4EDB100AA")
SIGN_ON_MARK = b"$SGN$"
SIGN_ON_VERSION = 2


def sign_on_record(text: str, second: str) -> bytes:
    return (SIGN_ON_SUBTYPE + SIGN_ON_MARK + bytes((SIGN_ON_VERSION, 0, 0)) + text.encode("ascii") + b"\0" +
            second.encode("ascii") + b"\0")


def main(arguments: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--text", required=True, help="the sign-on text, a format of numbers only")
    parser.add_argument("--second", default="", help="the second text")
    parser.add_argument("--output", type=Path, required=True)
    options = parser.parse_args(arguments)
    options.output.write_bytes(sign_on_record(options.text, options.second))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
