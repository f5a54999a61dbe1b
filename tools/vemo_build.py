"""Shared helpers of the build tools: source errors, GUIDs, checksums, alignment, a bounds-checked reader."""

from __future__ import annotations

import re
import struct
import sys
from dataclasses import dataclass
from pathlib import Path
from typing import Callable, NoReturn


class SourceError(Exception):
    """A fault in an input file, reported as 'file:line: message' (the line is optional)."""

    def __init__(self, path: str | Path, line: int | None, message: str):
        super().__init__(message)
        self.path = str(path)
        self.line = line
        self.message = message

    def __str__(self) -> str:
        where = f"{self.path}:{self.line}" if self.line else self.path
        return f"{where}: {self.message}"


class FormatError(Exception):
    """A fault in a binary image that a reader was given."""


def run_tool(main: Callable[[list[str]], int]) -> NoReturn:
    """Runs a tool's main and turns its errors into one line on stderr and exit status 1."""
    try:
        status = main(sys.argv[1:])
    except (SourceError, FormatError) as error:
        print(f"error: {error}", file=sys.stderr)
        status = 1
    sys.exit(status)


def warn(message: str) -> None:
    print(f"warning: {message}", file=sys.stderr)


# GUIDs are written in the registry form 8-4-4-4-12 and stored as EFI_GUID: the first three
# fields little-endian, the last eight bytes in order.
GUID_PATTERN = re.compile(r"^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$")


def is_guid_text(text: str) -> bool:
    return bool(GUID_PATTERN.match(text))


def parse_guid(text: str) -> bytes:
    if not is_guid_text(text):
        raise ValueError(f"'{text}' is not a GUID (XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX)")
    fields = text.split("-")
    head = struct.pack("<IHH", int(fields[0], 16), int(fields[1], 16), int(fields[2], 16))
    return head + bytes.fromhex(fields[3] + fields[4])


def format_guid(data: bytes) -> str:
    first, second, third = struct.unpack_from("<IHH", data)
    tail = data[8:16].hex().upper()
    return f"{first:08X}-{second:04X}-{third:04X}-{tail[:4]}-{tail[4:]}"


def guid_initializer(data: bytes) -> str:
    """The C++ brace initializer of an EFI_GUID."""
    first, second, third = struct.unpack_from("<IHH", data)
    tail = ", ".join(f"0x{byte:02X}" for byte in data[8:16])
    return f"{{0x{first:08X}, 0x{second:04X}, 0x{third:04X}, {{{tail}}}}}"


def align(value: int, alignment: int) -> int:
    return (value + alignment - 1) // alignment * alignment


def pad_to(data: bytearray, alignment: int, fill: int = 0) -> None:
    data.extend(bytes([fill]) * (align(len(data), alignment) - len(data)))


def sum8(data: bytes) -> int:
    return sum(data) & 0xFF


def checksum8(data: bytes) -> int:
    """The byte that makes the 8-bit sum of data and itself zero."""
    return (0x100 - sum8(data)) & 0xFF


def sum16(data: bytes) -> int:
    words = struct.unpack(f"<{len(data) // 2}H", data[: len(data) // 2 * 2])
    return sum(words) & 0xFFFF


def checksum16(data: bytes) -> int:
    """The 16-bit word that makes the 16-bit sum of data's words and itself zero."""
    return (0x10000 - sum16(data)) & 0xFFFF


def ucs2z(text: str) -> bytes:
    """UTF-16LE with a terminating NUL; refuses characters outside the Basic Multilingual Plane."""
    for char in text:
        if ord(char) > 0xFFFF:
            raise ValueError(f"character U+{ord(char):X} does not fit in UCS-2")
    return text.encode("utf-16-le") + b"\0\0"


@dataclass
class ByteReader:
    """Reads little-endian fields from an image; every read is checked against the image's end."""

    data: bytes
    offset: int = 0
    what: str = "image"

    def need(self, count: int, at: int | None = None) -> int:
        start = self.offset if at is None else at
        if count < 0 or start < 0 or start + count > len(self.data):
            raise FormatError(f"{self.what}: {count} bytes at 0x{start:X} run past the end (0x{len(self.data):X})")
        return start

    def take(self, count: int) -> bytes:
        start = self.need(count)
        self.offset = start + count
        return self.data[start : start + count]

    def unpack(self, layout: str) -> tuple:
        return struct.unpack("<" + layout, self.take(struct.calcsize("<" + layout)))

    def u8(self) -> int:
        return self.unpack("B")[0]

    def u16(self) -> int:
        return self.unpack("H")[0]

    def u24(self) -> int:
        low, high = self.unpack("HB")
        return low | high << 16

    def u32(self) -> int:
        return self.unpack("I")[0]

    def u64(self) -> int:
        return self.unpack("Q")[0]

    def guid(self) -> bytes:
        return self.take(16)

    def at(self, offset: int, what: str | None = None) -> "ByteReader":
        """A reader of the same image positioned at offset (checked when read)."""
        return ByteReader(self.data, offset, what or self.what)

    def remaining(self) -> int:
        return len(self.data) - self.offset


class RecordLayout:
    """A little-endian record described field by field, in order, like the tables that define it.
    Fields named None are reserved: written as zeros and not reported."""

    def __init__(self, fields: list[tuple[str | None, str]]):
        self.fields = fields
        self.layout = struct.Struct("<" + "".join(code for _, code in fields))
        self.size = self.layout.size

    def pack(self, **values) -> bytes:
        named = {name for name, _ in self.fields if name}
        if values.keys() != named:
            raise ValueError(f"fields {sorted(named ^ values.keys())} are missing or unknown")
        return self.layout.pack(
            *(values[name] if name else b"" if code.endswith("s") else 0 for name, code in self.fields)
        )

    def unpack(self, data: bytes) -> dict:
        return {name: value for (name, _), value in zip(self.fields, self.layout.unpack(data)) if name}


def parse_number(text: str) -> int:
    """A decimal number, or a hexadecimal one after 0x."""
    return int(text, 16) if text.lower().startswith("0x") else int(text)


class LineReader:
    """The value readers that the line-oriented sources share; every error names file and line.
    A subclass moves `line` as it reads and keeps its own declarations."""

    def __init__(self, path: Path, string_ids: dict[str, int] | None):
        self.path = path
        self.string_ids = string_ids
        self.guids: dict[str, bytes] = {}
        self.line = 0

    def fail(self, message: str, line: int | None = None) -> SourceError:
        return SourceError(self.path, line if line is not None else self.line, message)

    def number(self, text: str, bits: int, what: str) -> int:
        try:
            value = parse_number(text)
        except ValueError:
            raise self.fail(f"{what} '{text}' is not a number") from None
        if not 0 <= value < 1 << bits:
            raise self.fail(f"{what} {text} does not fit in {bits} bits")
        return value

    def string_id(self, text: str, what: str) -> int:
        if not text.startswith("STR_"):
            return self.number(text, 16, what)
        if self.string_ids is None:
            raise self.fail(f"{what} {text} is a string name: give --strings")
        if text not in self.string_ids:
            raise self.fail(f"{what} {text} is not a string of the string sources")
        return self.string_ids[text]

    def guid(self, text: str) -> bytes:
        if is_guid_text(text):
            return parse_guid(text)
        if text not in self.guids:
            raise self.fail(f"'{text}' is neither a GUID nor a name given by a guid line")
        return self.guids[text]

    def bits(self, text: str, names: dict[str, int], what: str) -> int:
        value = 0
        for word in text.split("|"):
            if word in names:
                value |= names[word]
            elif word[:1].isdigit():
                value |= self.number(word, 32, what)
            else:
                raise self.fail(f"unknown {what} '{word}' ({', '.join(names)})")
        return value

    def fields(self, words: list[str], allowed: set[str], required: set[str] = frozenset()) -> dict[str, str]:
        found: dict[str, str] = {}
        for word in words:
            key, equals, value = word.partition("=")
            if not equals or not value:
                raise self.fail(f"expected key=value, found '{word}'")
            if key not in allowed:
                raise self.fail(f"unknown field '{key}' ({', '.join(sorted(allowed))})")
            if key in found:
                raise self.fail(f"field '{key}' is given twice")
            found[key] = value
        missing = sorted(required - found.keys())
        if missing:
            raise self.fail(f"needs {missing[0]}=")
        return found
