#!/usr/bin/env python3
"""Builds a PI firmware volume (PI 1.8, volume 3: the FFS2 file system) from a JSON manifest, and
lists a volume back, checking every length and checksum.

    fv.py --manifest volume.json --output board.fv [--size BYTES]
    fv.py --list board.fv

The manifest (paths are relative to the manifest's folder):

    {"name": "GUID",                                   (optional: FvName of the extended header)
     "files": [{"name": "GUID", "type": "driver", "ui": "VemoSetup",
                "sections": [{"type": "pe32", "path": "VemoSetup.efi"},
                             {"type": "depex", "expr": "TRUE"},
                             {"type": "freeform", "path": "setup.bin", "subtype": "GUID"},
                             {"type": "raw", "path": "font.ttf"}]},
               {"name": "GUID", "type": "raw", "path": "logo.bmp"}]}

File types: driver, application, freeform (files of sections) and raw (the bytes of "path" as
they are). A freeform section without "subtype" takes its file whole: the file must begin with its
16-byte subtype GUID, as the setup data blob does.
"""

from __future__ import annotations

import argparse
import json
import struct
from dataclasses import dataclass, field
from pathlib import Path

from vemo_build import (
    ByteReader,
    FormatError,
    SourceError,
    align,
    checksum8,
    checksum16,
    format_guid,
    is_guid_text,
    pad_to,
    parse_guid,
    run_tool,
    sum8,
    sum16,
    ucs2z,
)

EFI_FIRMWARE_FILE_SYSTEM2_GUID = parse_guid("8C8CE578-8A3D-4F1C-9935-896185C32DD3")
EFI_FIRMWARE_FILE_SYSTEM3_GUID = parse_guid("5473C07A-3DCB-4DCA-BD6F-1E9689E7349A")
EFI_FVH_SIGNATURE = b"_FVH"
EFI_FVH_REVISION = 2
FV_HEADER_SIZE = 0x38  # before the block map
BLOCK_MAP_ENTRY_SIZE = 8
EXT_HEADER_SIZE = 20  # FvName GUID and ExtHeaderSize
BLOCK_SIZE = 0x1000
DEFAULT_SIZE_ALIGNMENT = 0x10000
ERASED = 0xFF

# EFI_FVB_ATTRIBUTES_2 of a memory-mapped, readable volume: every read, write and lock capability
# with its status, sticky write, memory mapped, erase polarity 1 and 16-byte alignment.
FVB2_READ_CAPS_AND_STATUS = 0x0007  # read disabled cap, read enabled cap, read status
FVB2_WRITE_CAPS_AND_STATUS = 0x0038
FVB2_LOCK_CAP_AND_STATUS = 0x00C0
FVB2_STICKY_WRITE = 0x0200
FVB2_MEMORY_MAPPED = 0x0400
FVB2_ERASE_POLARITY = 0x0800
FVB2_READ_LOCK_CAP_AND_STATUS = 0x3000
FVB2_WRITE_LOCK_CAP_AND_STATUS = 0xC000
FVB2_ALIGNMENT_16 = 0x00040000
VOLUME_ATTRIBUTES = (
    FVB2_READ_CAPS_AND_STATUS
    | FVB2_WRITE_CAPS_AND_STATUS
    | FVB2_LOCK_CAP_AND_STATUS
    | FVB2_STICKY_WRITE
    | FVB2_MEMORY_MAPPED
    | FVB2_ERASE_POLARITY
    | FVB2_READ_LOCK_CAP_AND_STATUS
    | FVB2_WRITE_LOCK_CAP_AND_STATUS
    | FVB2_ALIGNMENT_16
)

FFS_HEADER_SIZE = 24
FFS_ALIGNMENT = 8
FFS_FIXED_CHECKSUM = 0xAA
FFS_ATTRIB_LARGE_FILE = 0x01
FFS_ATTRIB_CHECKSUM = 0x40
FILE_STATE_VALID = 0x07  # header construction, header valid, data valid
FILE_STATE_MARKED_FOR_UPDATE = 0x08
MAX_FFS_SIZE = 0xFFFFFF

FILE_TYPES = {"raw": 0x01, "freeform": 0x02, "driver": 0x07, "application": 0x09, "pad": 0xF0}
FILE_TYPE_NAMES = {value: name for name, value in FILE_TYPES.items()}

SECTION_HEADER_SIZE = 4
SECTION_ALIGNMENT = 4
SECTION_TYPES = {"pe32": 0x10, "depex": 0x13, "ui": 0x15, "freeform": 0x18, "raw": 0x19}
SECTION_TYPE_NAMES = {value: name for name, value in SECTION_TYPES.items()}
EXTENDED_SECTION_SIZE = 0xFFFFFF  # the size follows the header in a UINT32

# DXE dependency expressions: the only one our drivers need is TRUE.
DEPEX_TRUE, DEPEX_END = 0x06, 0x08
DEPEX_EXPRESSIONS = {"TRUE": bytes([DEPEX_TRUE, DEPEX_END])}


@dataclass
class Section:
    type: str
    payload: bytes  # the bytes after the common section header

    def describe(self) -> str:
        if self.type == "ui":
            return f'ui "{self.payload[:-2].decode("utf-16-le")}"'
        if self.type == "depex":
            names = {value: name for name, value in DEPEX_EXPRESSIONS.items()}
            return f"depex {names.get(self.payload, self.payload.hex())}"
        if self.type == "freeform":
            return f"freeform {format_guid(self.payload[:16])} 0x{len(self.payload) - 16:X} bytes"
        return f"{self.type} 0x{len(self.payload):X} bytes"


@dataclass
class FfsFile:
    name: bytes
    type: str
    sections: list[Section] = field(default_factory=list)
    data: bytes = b""  # raw and pad files: the file's data
    offset: int = 0  # where a reader found it


@dataclass
class Volume:
    files: list[FfsFile]
    size: int
    name: bytes | None = None
    attributes: int = VOLUME_ATTRIBUTES
    free_offset: int = 0  # where the erased space begins


# ---------------------------------------------------------------------------------------------
# The manifest


class Manifest:
    """Reads the manifest; every error names the manifest and the entry it concerns."""

    def __init__(self, path: Path):
        self.path = path
        try:
            self.root = json.loads(path.read_text(encoding="utf-8"))
        except OSError as error:
            raise SourceError(path, None, f"cannot read: {error.strerror}") from None
        except json.JSONDecodeError as error:
            raise SourceError(path, error.lineno, error.msg) from None

    def fail(self, where: str, message: str) -> SourceError:
        return SourceError(self.path, None, f"{where}: {message}")

    def value(self, record: dict, key: str, where: str, kind: type = str, required: bool = True):
        if not isinstance(record, dict):
            raise self.fail(where, "must be an object")
        if key not in record:
            if required:
                raise self.fail(where, f'needs "{key}"')
            return None
        if not isinstance(record[key], kind):
            raise self.fail(where, f'"{key}" must be a {kind.__name__}')
        return record[key]

    def guid(self, record: dict, key: str, where: str, required: bool = True) -> bytes | None:
        text = self.value(record, key, where, required=required)
        if text is None:
            return None
        if not is_guid_text(text):
            raise self.fail(where, f'"{key}" is not a GUID: {text}')
        return parse_guid(text)

    def read_input(self, record: dict, where: str) -> bytes:
        relative = self.value(record, "path", where)
        path = self.path.parent / relative
        try:
            return path.read_bytes()
        except OSError as error:
            raise self.fail(where, f"cannot read '{relative}': {error.strerror}") from None

    def volume(self) -> tuple[bytes | None, list[FfsFile]]:
        name = self.guid(self.root, "name", "volume", required=False)
        entries = self.value(self.root, "files", "volume", list)
        files = [self.file(entry, index) for index, entry in enumerate(entries)]
        seen: dict[bytes, int] = {}
        for index, ffs in enumerate(files):
            if ffs.name in seen:
                raise self.fail(f"files[{index}]", f"has the same name as files[{seen[ffs.name]}]")
            seen[ffs.name] = index
        return name, files

    def file(self, entry: dict, index: int) -> FfsFile:
        where = f"files[{index}]"
        name = self.guid(entry, "name", where)
        where = f"{where} ({entry.get('ui') or format_guid(name)})"
        file_type = self.value(entry, "type", where)
        if file_type not in FILE_TYPES or file_type == "pad":
            raise self.fail(where, f"unknown file type '{file_type}' (driver, application, freeform, raw)")
        if file_type == "raw":
            if "sections" in entry or "ui" in entry:
                raise self.fail(where, 'a raw file has "path" only, no sections')
            return FfsFile(name, file_type, data=self.read_input(entry, where))
        records = self.value(entry, "sections", where, list)
        sections = [self.section(record, f"{where} section {number}") for number, record in enumerate(records, 1)]
        ui = self.value(entry, "ui", where, required=False)
        if ui is not None:
            try:
                sections.append(Section("ui", ucs2z(ui)))
            except ValueError as error:
                raise self.fail(where, f'"ui": {error}') from None
        return FfsFile(name, file_type, sections)

    def section(self, record: dict, where: str) -> Section:
        section_type = self.value(record, "type", where)
        if section_type in ("pe32", "raw"):
            return Section(section_type, self.read_input(record, where))
        if section_type == "depex":
            expression = self.value(record, "expr", where)
            if expression not in DEPEX_EXPRESSIONS:
                raise self.fail(where, f"unsupported dependency expression '{expression}' (TRUE)")
            return Section("depex", DEPEX_EXPRESSIONS[expression])
        if section_type == "freeform":
            subtype = self.guid(record, "subtype", where, required=False)
            data = self.read_input(record, where)
            if subtype is None and len(data) < 16:
                raise self.fail(where, 'a freeform file without "subtype" must begin with its subtype GUID')
            return Section("freeform", (subtype or b"") + data)
        raise self.fail(where, f"unknown section type '{section_type}' (pe32, depex, freeform, raw)")


# ---------------------------------------------------------------------------------------------
# Writing a volume


def section_bytes(section: Section) -> bytes:
    size = SECTION_HEADER_SIZE + len(section.payload)
    if size >= EXTENDED_SECTION_SIZE:
        raise ValueError(f"a {section.type} section of {size} bytes is too large")
    return struct.pack("<I", size | SECTION_TYPES[section.type] << 24) + section.payload


def file_body(ffs: FfsFile) -> bytes:
    if not ffs.sections:
        return ffs.data
    body = bytearray()
    for section in ffs.sections:
        pad_to(body, SECTION_ALIGNMENT)
        body += section_bytes(section)
    return bytes(body)


def ffs_file_bytes(ffs: FfsFile) -> bytes:
    """EFI_FFS_FILE_HEADER and body: the header checksum counts State and the file checksum as 0;
    without FFS_ATTRIB_CHECKSUM the file checksum is 0xAA; State is inverted for erase polarity 1."""
    body = file_body(ffs)
    size = FFS_HEADER_SIZE + len(body)
    if size > MAX_FFS_SIZE:
        raise ValueError(f"file {format_guid(ffs.name)} of {size} bytes is too large")
    attributes = 0
    header = bytearray(ffs.name + struct.pack("<BBBB", 0, 0, FILE_TYPES[ffs.type], attributes))
    header += struct.pack("<I", size)[:3] + b"\0"
    header[16] = checksum8(header)
    header[17] = FFS_FIXED_CHECKSUM
    header[23] = ~FILE_STATE_VALID & 0xFF
    return bytes(header) + body


def extended_header_file(name: bytes) -> FfsFile:
    """The pad file that holds EFI_FIRMWARE_VOLUME_EXT_HEADER, so that file walks step over it."""
    return FfsFile(bytes(16), "pad", data=name + struct.pack("<I", EXT_HEADER_SIZE))


def volume_header(size: int, attributes: int, ext_header_offset: int) -> bytes:
    header_length = FV_HEADER_SIZE + 2 * BLOCK_MAP_ENTRY_SIZE
    header = bytearray(bytes(16) + EFI_FIRMWARE_FILE_SYSTEM2_GUID)
    header += struct.pack(
        "<Q4sIHHHBB", size, EFI_FVH_SIGNATURE, attributes, header_length, 0, ext_header_offset, 0, EFI_FVH_REVISION
    )
    header += struct.pack("<IIII", size // BLOCK_SIZE, BLOCK_SIZE, 0, 0)
    struct.pack_into("<H", header, 0x32, checksum16(header))
    return bytes(header)


def build_volume(files: list[FfsFile], size: int | None, name: bytes | None) -> bytes:
    header_length = FV_HEADER_SIZE + 2 * BLOCK_MAP_ENTRY_SIZE
    stored = ([extended_header_file(name)] if name else []) + files
    content = bytearray()
    for ffs in stored:
        pad_to(content, FFS_ALIGNMENT, ERASED)
        content += ffs_file_bytes(ffs)
    needed = header_length + len(content)
    if size is None:
        size = align(needed, DEFAULT_SIZE_ALIGNMENT)
    if size % BLOCK_SIZE or size < needed:
        raise ValueError(f"--size {size} must be a multiple of 0x{BLOCK_SIZE:X} and at least {needed}")
    ext_offset = header_length + FFS_HEADER_SIZE if name else 0
    image = volume_header(size, VOLUME_ATTRIBUTES, ext_offset) + content
    return image + bytes([ERASED]) * (size - len(image))


# ---------------------------------------------------------------------------------------------
# Reading a volume


def read_volume_header(reader: ByteReader) -> tuple[int, int, int]:
    """Checks the header; answers (header length, attributes, extended header offset)."""
    reader.take(16)
    if reader.guid() not in (EFI_FIRMWARE_FILE_SYSTEM2_GUID, EFI_FIRMWARE_FILE_SYSTEM3_GUID):
        raise FormatError(f"{reader.what}: the file system GUID is not FFS2 or FFS3")
    length, signature, attributes, header_length, _, ext_offset, _, revision = reader.unpack("Q4sIHHHBB")
    if signature != EFI_FVH_SIGNATURE:
        raise FormatError(f"{reader.what}: no _FVH signature")
    if length != len(reader.data):
        raise FormatError(f"{reader.what}: FvLength 0x{length:X} differs from the image size 0x{len(reader.data):X}")
    if header_length % 2 or not FV_HEADER_SIZE + BLOCK_MAP_ENTRY_SIZE <= header_length <= length:
        raise FormatError(f"{reader.what}: HeaderLength 0x{header_length:X} is not possible")
    if sum16(reader.data[:header_length]) != 0:
        raise FormatError(f"{reader.what}: the volume header checksum is wrong")
    if revision != EFI_FVH_REVISION:
        raise FormatError(f"{reader.what}: revision {revision}, expected {EFI_FVH_REVISION}")
    check_block_map(reader, header_length, length)
    return header_length, attributes, ext_offset


def check_block_map(reader: ByteReader, header_length: int, length: int) -> None:
    covered = 0
    while True:
        if reader.offset + BLOCK_MAP_ENTRY_SIZE > header_length:
            raise FormatError(f"{reader.what}: the block map has no terminating entry")
        count, block_length = reader.unpack("II")
        if count == 0 and block_length == 0:
            break
        covered += count * block_length
    if covered != length:
        raise FormatError(f"{reader.what}: the block map covers 0x{covered:X} bytes, the volume 0x{length:X}")


def read_volume_name(reader: ByteReader, ext_offset: int) -> bytes | None:
    if ext_offset == 0:
        return None
    ext = reader.at(ext_offset, f"{reader.what}: extended header")
    name, ext_size = ext.guid(), ext.u32()
    if ext_size < EXT_HEADER_SIZE:
        raise FormatError(f"{reader.what}: ExtHeaderSize {ext_size} is too small")
    ext.need(ext_size, ext_offset)
    return name


def read_sections(reader: ByteReader, end: int) -> list[Section]:
    sections: list[Section] = []
    while align(reader.offset, SECTION_ALIGNMENT) < end:
        reader.offset = align(reader.offset, SECTION_ALIGNMENT)
        start = reader.offset
        if end - start < SECTION_HEADER_SIZE:
            raise FormatError(f"{reader.what}: a section header at 0x{start:X} runs past its file")
        word = reader.u32()
        size, section_type = word & 0xFFFFFF, word >> 24
        header_size = SECTION_HEADER_SIZE
        if size == EXTENDED_SECTION_SIZE:
            size, header_size = reader.u32(), SECTION_HEADER_SIZE + 4
        if size < header_size or start + size > end:
            raise FormatError(
                f"{reader.what}: the section at 0x{start:X} has size 0x{size:X}, its file ends at 0x{end:X}"
            )
        name = SECTION_TYPE_NAMES.get(section_type, f"0x{section_type:02X}")
        sections.append(Section(name, reader.take(size - header_size)))
    return sections


def read_file(reader: ByteReader, erase_polarity: bool) -> FfsFile:
    start = reader.offset
    header = reader.take(FFS_HEADER_SIZE)
    name, header_sum, data_sum, file_type, attributes = struct.unpack_from("<16sBBBB", header)
    size = int.from_bytes(header[20:23], "little")
    state = header[23] ^ (0xFF if erase_polarity else 0)
    where = f"{reader.what}: file {format_guid(name)} at 0x{start:X}"
    if attributes & FFS_ATTRIB_LARGE_FILE:
        raise FormatError(f"{where}: large files are not supported")
    if sum8(header[:17] + header[18:23]) != 0:
        raise FormatError(f"{where}: the header checksum is wrong")
    if state & 0x3F not in (FILE_STATE_VALID, FILE_STATE_VALID | FILE_STATE_MARKED_FOR_UPDATE):
        raise FormatError(f"{where}: state 0x{header[23]:02X} is not a valid file")
    if size < FFS_HEADER_SIZE or start + size > len(reader.data):
        raise FormatError(f"{where}: size 0x{size:X} runs past the volume")
    body = reader.take(size - FFS_HEADER_SIZE)
    if attributes & FFS_ATTRIB_CHECKSUM:
        if (sum8(body) + data_sum) & 0xFF:
            raise FormatError(f"{where}: the data checksum is wrong")
    elif data_sum != FFS_FIXED_CHECKSUM:
        raise FormatError(f"{where}: the data checksum is 0x{data_sum:02X}, not 0xAA")
    type_name = FILE_TYPE_NAMES.get(file_type, f"0x{file_type:02X}")
    if type_name in ("raw", "pad"):
        return FfsFile(name, type_name, data=body, offset=start)
    sections = read_sections(ByteReader(reader.data, start + FFS_HEADER_SIZE, where), start + size)
    return FfsFile(name, type_name, sections, offset=start)


def read_volume(data: bytes, what: str = "volume") -> Volume:
    reader = ByteReader(data, 0, what)
    header_length, attributes, ext_offset = read_volume_header(reader)
    name = read_volume_name(reader, ext_offset)
    erase_polarity = bool(attributes & FVB2_ERASE_POLARITY)
    erased = bytes([ERASED if erase_polarity else 0])
    files: list[FfsFile] = []
    reader.offset = header_length
    while True:
        reader.offset = align(reader.offset, FFS_ALIGNMENT)
        rest = data[reader.offset :]
        if len(rest) < FFS_HEADER_SIZE or rest[:FFS_HEADER_SIZE] == erased * FFS_HEADER_SIZE:
            if rest != erased * len(rest):
                raise FormatError(f"{what}: the free space at 0x{reader.offset:X} is not erased")
            return Volume(files, len(data), name, attributes, reader.offset)
        files.append(read_file(reader, erase_polarity))


def listing(volume: Volume) -> str:
    name = f", name {format_guid(volume.name)}" if volume.name else ""
    lines = [f"volume 0x{volume.size:X} bytes, attributes 0x{volume.attributes:08X}{name}"]
    for ffs in volume.files:
        ui = next((s.describe()[3:] for s in ffs.sections if s.type == "ui"), "")
        lines.append(f"  0x{ffs.offset:06X} {ffs.type:<11} {format_guid(ffs.name)} {ui}".rstrip())
        lines += [f"             {section.describe()}" for section in ffs.sections]
        if not ffs.sections:
            lines.append(f"             data 0x{len(ffs.data):X} bytes")
    lines.append(f"  0x{volume.free_offset:06X} free 0x{volume.size - volume.free_offset:X} bytes")
    return "\n".join(lines)


def main(arguments: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--manifest", type=Path, help="the JSON manifest of the volume's files")
    parser.add_argument("--output", type=Path, help="the volume to write")
    parser.add_argument("--size", type=lambda text: int(text, 0), help="pad the volume to this many bytes")
    parser.add_argument("--list", type=Path, metavar="FV", help="check a volume and print its files")
    options = parser.parse_args(arguments)
    if options.list:
        print(listing(read_volume(options.list.read_bytes(), str(options.list))))
        return 0
    if not (options.manifest and options.output):
        parser.error("--manifest and --output are needed together")
    manifest = Manifest(options.manifest)
    name, files = manifest.volume()
    try:
        image = build_volume(files, options.size, name)
    except ValueError as error:
        raise SourceError(options.manifest, None, str(error)) from None
    options.output.parent.mkdir(parents=True, exist_ok=True)
    options.output.write_bytes(image)
    return 0


if __name__ == "__main__":
    run_tool(main)
