#!/usr/bin/env python3
"""Compiles the string sources (one .str file per language) into the driver's HII package list
(a binary EFI_HII_PACKAGE_LIST, attached to the image as its HII resource) and a C++ header of
the string ids. The source format is described at the top of resources/strings/en-US.str.

    strings.py --source DIR --header string_ids.h --package-list strings.hpk [--strict]
    strings.py --dump strings.hpk
"""

from __future__ import annotations

import argparse
import re
import struct
from dataclasses import dataclass, field
from pathlib import Path

from vemo_build import (
    ByteReader,
    FormatError,
    SourceError,
    format_guid,
    guid_initializer,
    parse_guid,
    run_tool,
    ucs2z,
    warn,
)

MASTER_LANGUAGE = "en-US"
SOURCE_SUFFIX = ".str"

# The package list GUID of the driver's own strings.
PACKAGE_LIST_GUID = parse_guid("A33F0F93-D9E2-4E4E-B2FB-0424C7FC5318")

# UEFI 2.10, section 33.3: package types and string block types.
EFI_HII_PACKAGE_STRINGS = 0x04
EFI_HII_PACKAGE_END = 0xDF
EFI_HII_SIBT_END = 0x00
EFI_HII_SIBT_STRING_UCS2 = 0x14
EFI_HII_SIBT_SKIP2 = 0x21
EFI_HII_SIBT_SKIP1 = 0x22
PACKAGE_LIST_HEADER_SIZE = 20
PACKAGE_HEADER_SIZE = 4
LANGUAGE_WINDOW_SIZE = 32
STRING_PACKAGE_FIXED_SIZE = PACKAGE_HEADER_SIZE + 4 + 4 + LANGUAGE_WINDOW_SIZE + 2  # before the Language code

# Every package names its language by the string of this id: the language's own name.
LANGUAGE_NAME_ID = 1
MAX_STRING_ID = 0xFFFF

ENTRY_LINE = re.compile(r"^(?P<name>[A-Z][A-Z0-9_]*)\s*(?:@(?P<id>\S+)\s*)?=\s*(?P<text>\".*)$")
CONTINUATION_LINE = re.compile(r"^\s+(?P<text>\".*)$")
LANGUAGES_LINE = re.compile(r"^@languages(?P<codes>(\s+\S+)+)\s*$")
ESCAPES = {"n": "\n", "r": "\r", "t": "\t", '"': '"', "\\": "\\"}
# A conversion of the firmware's print formats; a translation must keep the same ones in order.
FORMAT_CONVERSION = re.compile(r"%[-+ 0#,]*(?:\*|\d+)?(?:\.(?:\*|\d+))?[lL]?[A-Za-z]")


@dataclass
class Entry:
    name: str
    text: str
    line: int
    fixed_id: int | None = None


@dataclass
class StringFile:
    path: Path
    language: str
    entries: list[Entry] = field(default_factory=list)
    languages: list[str] = field(default_factory=list)  # the master's @languages line
    languages_line: int = 0


# ---------------------------------------------------------------------------------------------
# Reading the sources


def parse_quoted(path: Path, line: int, text: str) -> str:
    """The content of one double-quoted literal that makes up the whole of text."""
    out: list[str] = []
    index = 1
    while index < len(text):
        char = text[index]
        if char == '"':
            if text[index + 1 :].strip():
                raise SourceError(path, line, f"unexpected text after the closing quote: {text[index + 1:].strip()}")
            return "".join(out)
        if char == "\\":
            index += 1
            escape = text[index : index + 1]
            if escape in ESCAPES:
                out.append(ESCAPES[escape])
            elif escape == "u" and re.fullmatch(r"[0-9A-Fa-f]{4}", text[index + 1 : index + 5]):
                out.append(chr(int(text[index + 1 : index + 5], 16)))
                index += 4
            else:
                raise SourceError(path, line, f"unknown escape '\\{escape}'")
        else:
            out.append(char)
        index += 1
    raise SourceError(path, line, "the text has no closing quote")


def parse_fixed_id(path: Path, line: int, text: str) -> int:
    try:
        value = int(text, 16) if text.lower().startswith("0x") else int(text)
    except ValueError:
        raise SourceError(path, line, f"'{text}' is not a string id") from None
    if not 1 <= value <= MAX_STRING_ID:
        raise SourceError(path, line, f"string id {text} is outside 0x0001..0xFFFF")
    return value


def read_string_file(path: Path, is_master: bool) -> StringFile:
    source = StringFile(path, path.name[: -len(SOURCE_SUFFIX)])
    try:
        lines = path.read_text(encoding="utf-8").splitlines()
    except (OSError, UnicodeDecodeError) as error:
        raise SourceError(path, None, f"cannot read: {error}") from None
    names: dict[str, int] = {}
    for number, text in enumerate(lines, start=1):
        stripped = text.strip()
        if not stripped or stripped.startswith("#"):
            continue
        if match := CONTINUATION_LINE.match(text):
            if not source.entries:
                raise SourceError(path, number, "a continued text needs a string above it")
            source.entries[-1].text += parse_quoted(path, number, match["text"])
        elif match := LANGUAGES_LINE.match(text):
            if not is_master:
                raise SourceError(path, number, f"@languages belongs in {MASTER_LANGUAGE}{SOURCE_SUFFIX}")
            source.languages, source.languages_line = match["codes"].split(), number
        elif match := ENTRY_LINE.match(text):
            name = match["name"]
            if name in names:
                raise SourceError(path, number, f"{name} is given twice (first at line {names[name]})")
            if match["id"] and not is_master:
                raise SourceError(path, number, f"string ids are given in {MASTER_LANGUAGE}{SOURCE_SUFFIX} only")
            fixed = parse_fixed_id(path, number, match["id"]) if match["id"] else None
            names[name] = number
            source.entries.append(Entry(name, parse_quoted(path, number, match["text"]), number, fixed))
        else:
            raise SourceError(path, number, 'expected STR_NAME = "text" (or a comment)')
    return source


def read_sources(directory: Path) -> tuple[StringFile, list[StringFile]]:
    """The master file and the other languages' files, in the master's @languages order."""
    master = read_string_file(directory / f"{MASTER_LANGUAGE}{SOURCE_SUFFIX}", is_master=True)
    check_language_list(master, directory)
    translations = [
        read_string_file(directory / f"{language}{SOURCE_SUFFIX}", is_master=False)
        for language in master.languages
        if language != MASTER_LANGUAGE
    ]
    return master, translations


def check_language_list(master: StringFile, directory: Path) -> None:
    if not master.languages:
        raise SourceError(master.path, None, "no @languages line")
    where = (master.path, master.languages_line)
    if master.languages[0] != MASTER_LANGUAGE:
        raise SourceError(*where, f"the first language must be {MASTER_LANGUAGE}")
    for language in master.languages:
        if master.languages.count(language) > 1:
            raise SourceError(*where, f"{language} is listed twice")
        if not language.isascii() or not re.fullmatch(r"[A-Za-z0-9-]+", language):
            raise SourceError(*where, f"'{language}' is not a language code")
        if not (directory / f"{language}{SOURCE_SUFFIX}").is_file():
            raise SourceError(*where, f"{language} has no file {language}{SOURCE_SUFFIX}")
    for path in sorted(directory.glob(f"*{SOURCE_SUFFIX}")):
        if path.name[: -len(SOURCE_SUFFIX)] not in master.languages:
            raise SourceError(path, None, "this language is not on the @languages line")


# ---------------------------------------------------------------------------------------------
# Ids and translations


def assign_ids(master: StringFile) -> dict[str, int]:
    """Fixed ids as given; the others in file order after the highest fixed id."""
    ids: dict[str, int] = {}
    owners: dict[int, Entry] = {}
    for entry in master.entries:
        if entry.fixed_id is None:
            continue
        if entry.fixed_id in owners:
            first = owners[entry.fixed_id]
            raise SourceError(
                master.path, entry.line, f"id 0x{entry.fixed_id:04X} is also {first.name} (line {first.line})"
            )
        owners[entry.fixed_id] = entry
        ids[entry.name] = entry.fixed_id
    next_id = max(owners, default=0) + 1
    for entry in master.entries:
        if entry.fixed_id is None:
            if next_id > MAX_STRING_ID:
                raise SourceError(master.path, entry.line, "no string id is left")
            ids[entry.name] = next_id
            next_id += 1
    if LANGUAGE_NAME_ID not in owners:
        raise SourceError(master.path, None, f"no string has id {LANGUAGE_NAME_ID} (the language's own name)")
    return ids


def format_conversions(text: str) -> list[str]:
    return FORMAT_CONVERSION.findall(text.replace("%%", ""))


def translate(master: StringFile, source: StringFile, ids: dict[str, int], strict: bool) -> dict[int, str]:
    """The texts of one language by id, with the master's text where a translation is missing."""
    wanted = {entry.name: entry for entry in master.entries}
    given = {entry.name: entry for entry in source.entries}
    for entry in source.entries:
        if entry.name not in wanted:
            raise SourceError(source.path, entry.line, f"{entry.name} is not in {master.path.name}")
        expected = format_conversions(wanted[entry.name].text)
        if format_conversions(entry.text) != expected:
            conversions = " ".join(expected) or "none"
            raise SourceError(source.path, entry.line, f"{entry.name} must use the conversions {conversions}")
    texts: dict[int, str] = {}
    for name, entry in wanted.items():
        if name not in given:
            message = f"{name} has no translation; the {MASTER_LANGUAGE} text is used"
            if strict:
                raise SourceError(source.path, None, message)
            warn(f"{source.path}: {message}")
        texts[ids[name]] = given[name].text if name in given else entry.text
    return texts


def check_encodable(source: StringFile) -> None:
    for entry in source.entries:
        try:
            ucs2z(entry.text)
        except ValueError as error:
            raise SourceError(source.path, entry.line, str(error)) from None


# ---------------------------------------------------------------------------------------------
# Writing the package list


def string_blocks(texts: dict[int, str]) -> bytes:
    """SIBT_STRING_UCS2 for every id from 1 in order, SIBT_SKIP2 over ids without a string, SIBT_END."""
    blocks = bytearray()
    next_id = 1
    for string_id in sorted(texts):
        if string_id > next_id:
            blocks += struct.pack("<BH", EFI_HII_SIBT_SKIP2, string_id - next_id)
        blocks += bytes([EFI_HII_SIBT_STRING_UCS2]) + ucs2z(texts[string_id])
        next_id = string_id + 1
    blocks.append(EFI_HII_SIBT_END)
    return bytes(blocks)


def package_header(length: int, package_type: int) -> bytes:
    return struct.pack("<I", length | package_type << 24)


def string_package(language: str, texts: dict[int, str]) -> bytes:
    """An EFI_HII_STRING_PACKAGE_HDR with its string blocks."""
    header_size = STRING_PACKAGE_FIXED_SIZE + len(language) + 1
    blocks = string_blocks(texts)
    fields = struct.pack("<II", header_size, header_size) + bytes(LANGUAGE_WINDOW_SIZE)
    fields += struct.pack("<H", LANGUAGE_NAME_ID) + language.encode("ascii") + b"\0"
    return package_header(header_size + len(blocks), EFI_HII_PACKAGE_STRINGS) + fields + blocks


def package_list(guid: bytes, packages: list[bytes]) -> bytes:
    body = b"".join(packages) + package_header(PACKAGE_HEADER_SIZE, EFI_HII_PACKAGE_END)
    return guid + struct.pack("<I", PACKAGE_LIST_HEADER_SIZE + len(body)) + body


def header_text(ids: dict[str, int]) -> str:
    enumerators = "\n".join(f"  {name} = 0x{value:04X}," for name, value in ids.items())
    return (
        "// Generated by tools/strings.py from resources/strings/: edit those files, not this one.\n"
        "#pragma once\n\n"
        '#include "uefi/base.h"\n\n'
        "// The ids of the driver's own strings; every language's package has the same ids.\n"
        f"enum StringId : UINT16 {{\n{enumerators}\n}};\n\n"
        "// The driver's string package list, attached to its image as the HII resource.\n"
        "constexpr EFI_GUID kVemoStringPackageListGuid =\n"
        f"    {guid_initializer(PACKAGE_LIST_GUID)};\n"
    )


def compile_strings(directory: Path, strict: bool) -> tuple[dict[str, int], bytes]:
    """The string ids by name and the package list."""
    master, translations = read_sources(directory)
    for source in [master, *translations]:
        check_encodable(source)
    ids = assign_ids(master)
    packages = [string_package(MASTER_LANGUAGE, translate(master, master, ids, strict))]
    packages += [string_package(source.language, translate(master, source, ids, strict)) for source in translations]
    return ids, package_list(PACKAGE_LIST_GUID, packages)


# ---------------------------------------------------------------------------------------------
# Reading a package list back


@dataclass
class StringPackage:
    language: str
    language_name_id: int
    strings: dict[int, str]


def read_string_blocks(reader: ByteReader, end: int) -> dict[int, str]:
    strings: dict[int, str] = {}
    string_id = 1
    while True:
        if reader.offset >= end:
            raise FormatError(f"{reader.what}: the string blocks have no SIBT_END")
        block = reader.u8()
        if block == EFI_HII_SIBT_END:
            return strings
        if block == EFI_HII_SIBT_STRING_UCS2:
            strings[string_id] = read_ucs2z(reader, end)
            string_id += 1
        elif block == EFI_HII_SIBT_SKIP2:
            string_id += reader.u16()
        elif block == EFI_HII_SIBT_SKIP1:
            string_id += reader.u8()
        else:
            raise FormatError(
                f"{reader.what}: string block type 0x{block:02X} at 0x{reader.offset - 1:X} is not one we write"
            )


def read_ucs2z(reader: ByteReader, end: int) -> str:
    units = bytearray()
    while True:
        if reader.offset + 2 > end:
            raise FormatError(f"{reader.what}: a string runs past its package")
        unit = reader.take(2)
        if unit == b"\0\0":
            return units.decode("utf-16-le")
        units += unit


def read_string_package(reader: ByteReader, end: int) -> StringPackage:
    start = reader.offset - PACKAGE_HEADER_SIZE
    header_size, info_offset = reader.unpack("II")
    reader.take(LANGUAGE_WINDOW_SIZE)
    name_id = reader.u16()
    language = bytearray()
    while (char := reader.u8()) != 0:
        language.append(char)
    if reader.offset - start != header_size or info_offset != header_size or reader.offset > end:
        raise FormatError(
            f"{reader.what}: package at 0x{start:X} has HdrSize {header_size}, StringInfoOffset {info_offset}"
        )
    if not language.isascii():
        raise FormatError(f"{reader.what}: package at 0x{start:X} has a language code that is not ASCII")
    strings = read_string_blocks(reader, end)
    if reader.offset != end:
        raise FormatError(f"{reader.what}: package at 0x{start:X} has bytes after its SIBT_END")
    return StringPackage(language.decode("ascii"), name_id, strings)


def read_package_list(data: bytes, what: str = "package list") -> tuple[bytes, list[StringPackage]]:
    """Parses a package list of string packages as this tool writes it, checking every length."""
    reader = ByteReader(data, 0, what)
    guid, length = reader.guid(), reader.u32()
    if length != len(data):
        raise FormatError(f"{what}: PackageLength is {length}, the file has {len(data)} bytes")
    packages: list[StringPackage] = []
    while True:
        start = reader.offset
        word = reader.u32()
        package_length, package_type = word & 0xFFFFFF, word >> 24
        if package_length < PACKAGE_HEADER_SIZE:
            raise FormatError(f"{what}: package at 0x{start:X} is {package_length} bytes long")
        reader.need(package_length - PACKAGE_HEADER_SIZE)
        if package_type == EFI_HII_PACKAGE_END:
            if package_length != PACKAGE_HEADER_SIZE or reader.offset != len(data):
                raise FormatError(f"{what}: the END package at 0x{start:X} is not the last 4 bytes")
            return guid, packages
        if package_type != EFI_HII_PACKAGE_STRINGS:
            raise FormatError(f"{what}: package type 0x{package_type:02X} at 0x{start:X} is not a string package")
        packages.append(read_string_package(reader, start + package_length))


def dump_package_list(path: Path) -> None:
    guid, packages = read_package_list(path.read_bytes(), str(path))
    print(f"package list {format_guid(guid)}")
    for package in packages:
        print(
            f"  {package.language}: {len(package.strings)} strings, name {package.strings.get(package.language_name_id)!r}"
        )
        for string_id, text in package.strings.items():
            print(f"    0x{string_id:04X} {text!r}")


def main(arguments: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", type=Path, help="the folder of the .str files")
    parser.add_argument("--header", type=Path, help="the C++ header of the string ids to write")
    parser.add_argument("--package-list", type=Path, help="the HII package list to write")
    parser.add_argument("--strict", action="store_true", help="a missing translation is an error")
    parser.add_argument("--dump", type=Path, metavar="HPK", help="print a package list")
    options = parser.parse_args(arguments)
    if options.dump:
        dump_package_list(options.dump)
        return 0
    if not (options.source and options.header and options.package_list):
        parser.error("--source, --header and --package-list are needed together")
    ids, packages = compile_strings(options.source, options.strict)
    for path, content in ((options.header, header_text(ids).encode("utf-8")), (options.package_list, packages)):
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content)
    return 0


if __name__ == "__main__":
    run_tool(main)
