#!/usr/bin/env python3
"""Checks a linked image before it goes into a firmware volume: a PE32+ image for x86-64 of the
expected subsystem that imports nothing (no loader on the platform would resolve an import).
Silent when the image is fit; otherwise one line on stderr and exit status 1.

    check_image.py VemoSetup.efi --subsystem 11
"""

from __future__ import annotations

import argparse
from pathlib import Path

from vemo_build import ByteReader, FormatError, run_tool

DOS_SIGNATURE = b"MZ"
DOS_NEW_HEADER_OFFSET = 0x3C
PE_SIGNATURE = b"PE\0\0"
COFF_HEADER_SIZE = 20
IMAGE_FILE_MACHINE_AMD64 = 0x8664
PE32_PLUS_MAGIC = 0x20B
OPTIONAL_SUBSYSTEM_OFFSET = 68
OPTIONAL_DIRECTORY_COUNT_OFFSET = 108
OPTIONAL_DIRECTORIES_OFFSET = 112
IMPORT_DIRECTORY = 1
SECTION_HEADER_SIZE = 40
IMPORT_DESCRIPTOR_SIZE = 20
IMPORT_NAME_FIELD = 12
MAX_DLL_NAME = 256


def read_headers(reader: ByteReader) -> tuple[int, int, int, int]:
    """Answers (machine, optional header offset, optional header size, section count)."""
    if reader.take(2) != DOS_SIGNATURE:
        raise FormatError("not a PE image (no MZ header)")
    pe_offset = reader.at(DOS_NEW_HEADER_OFFSET).u32()
    coff = reader.at(pe_offset)
    if coff.take(4) != PE_SIGNATURE:
        raise FormatError("not a PE image (no PE signature)")
    machine, section_count = coff.unpack("HH")
    coff.take(12)
    optional_size = coff.u16()
    return machine, pe_offset + 4 + COFF_HEADER_SIZE, optional_size, section_count


def rva_to_offset(reader: ByteReader, sections_offset: int, section_count: int, rva: int) -> int:
    for index in range(section_count):
        header = reader.at(sections_offset + index * SECTION_HEADER_SIZE)
        header.take(8)
        virtual_size, virtual_address, raw_size, raw_offset = header.unpack("IIII")
        if virtual_address <= rva < virtual_address + max(virtual_size, raw_size):
            return raw_offset + rva - virtual_address
    raise FormatError(f"RVA 0x{rva:X} lies in no section")


def imported_dll(reader: ByteReader, optional: int, optional_size: int, section_count: int) -> str | None:
    """The name of the first DLL the image imports, or None."""
    directory_count = reader.at(optional + OPTIONAL_DIRECTORY_COUNT_OFFSET).u32()
    if directory_count <= IMPORT_DIRECTORY:
        return None
    rva, size = reader.at(optional + OPTIONAL_DIRECTORIES_OFFSET + 8 * IMPORT_DIRECTORY).unpack("II")
    if rva == 0 and size == 0:
        return None
    sections = optional + optional_size
    descriptors = rva_to_offset(reader, sections, section_count, rva)
    for index in range(max(size // IMPORT_DESCRIPTOR_SIZE, 1)):
        descriptor = reader.at(descriptors + index * IMPORT_DESCRIPTOR_SIZE).take(IMPORT_DESCRIPTOR_SIZE)
        if descriptor == bytes(IMPORT_DESCRIPTOR_SIZE):
            return None
        name_rva = int.from_bytes(descriptor[IMPORT_NAME_FIELD : IMPORT_NAME_FIELD + 4], "little")
        if name_rva:
            name = reader.at(rva_to_offset(reader, sections, section_count, name_rva))
            text = bytearray()
            while len(text) < MAX_DLL_NAME and (char := name.u8()) != 0:
                text.append(char)
            return text.decode("ascii", "replace")
    return None


def check_image(data: bytes, subsystem: int) -> None:
    reader = ByteReader(data, 0, "image")
    machine, optional, optional_size, section_count = read_headers(reader)
    if machine != IMAGE_FILE_MACHINE_AMD64:
        raise FormatError(f"machine 0x{machine:04X} is not x86-64 (0x8664)")
    magic = reader.at(optional).u16()
    if magic != PE32_PLUS_MAGIC:
        raise FormatError(f"optional header magic 0x{magic:03X} is not PE32+ (0x20B)")
    actual = reader.at(optional + OPTIONAL_SUBSYSTEM_OFFSET).u16()
    if actual != subsystem:
        raise FormatError(f"subsystem {actual}, expected {subsystem}")
    dll = imported_dll(reader, optional, optional_size, section_count)
    if dll is not None:
        raise FormatError(f"imports {dll}: link it statically")


def main(arguments: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("image", type=Path)
    parser.add_argument("--subsystem", type=int, required=True, help="10 application, 11 boot-service driver")
    options = parser.parse_args(arguments)
    try:
        check_image(options.image.read_bytes(), options.subsystem)
    except FormatError as error:
        raise FormatError(f"{options.image}: {error}") from None
    except OSError as error:
        raise FormatError(f"{options.image}: {error.strerror}") from None
    return 0


if __name__ == "__main__":
    run_tool(main)
