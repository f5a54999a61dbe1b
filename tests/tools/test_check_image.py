"""The image check: PE32+ for x86-64, the expected subsystem, no imports; made-up and real images."""

import shutil
import struct
import subprocess

import pytest
from conftest import run_cli

import check_image
from vemo_build import FormatError

SECTION_RVA, SECTION_FILE_OFFSET = 0x1000, 0x200


def make_image(machine=0x8664, magic=0x20B, subsystem=11, dll: bytes | None = None, null_descriptor=False) -> bytes:
    """A minimal PE32+ image with one section that holds the import descriptors, when any."""
    dos = b"MZ" + bytes(0x3A) + struct.pack("<I", 0x40)
    optional = bytearray(240)
    struct.pack_into("<H", optional, 0, magic)
    struct.pack_into("<H", optional, 68, subsystem)
    struct.pack_into("<I", optional, 108, 16)
    section = bytearray(0x200)
    if dll or null_descriptor:
        struct.pack_into("<II", optional, 112 + 8, SECTION_RVA, 40)
    if dll:
        struct.pack_into("<I", section, 12, SECTION_RVA + 0x100)  # Name of the first descriptor
        section[0x100 : 0x100 + len(dll) + 1] = dll + b"\0"
    coff = struct.pack("<HHIIIHH", machine, 1, 0, 0, 0, len(optional), 0x22)
    section_header = b".idata\0\0" + struct.pack("<IIII", 0x200, SECTION_RVA, 0x200, SECTION_FILE_OFFSET) + bytes(16)
    headers = dos + b"PE\0\0" + coff + bytes(optional) + section_header
    return headers + bytes(SECTION_FILE_OFFSET - len(headers)) + bytes(section)


def test_accepts_a_driver_without_imports():
    check_image.check_image(make_image(), 11)
    check_image.check_image(make_image(null_descriptor=True), 11)


@pytest.mark.parametrize(
    "image, message",
    [
        (make_image(machine=0x14C), "machine 0x014C is not x86-64 (0x8664)"),
        (make_image(magic=0x10B), "magic 0x10B is not PE32+ (0x20B)"),
        (make_image(subsystem=10), "subsystem 10, expected 11"),
        (make_image(dll=b"KERNEL32.dll"), "imports KERNEL32.dll"),
        (b"ELF", "no MZ header"),
        (make_image()[:0x50], "run past the end"),
        (make_image()[:0x40] + b"NE\0\0", "no PE signature"),
    ],
)
def test_refuses_unfit_images(image, message):
    with pytest.raises(FormatError) as error:
        check_image.check_image(image, 11)
    assert message in str(error.value)


def test_cli_is_silent_when_fit_and_says_one_line_otherwise(tmp_path):
    good, bad = tmp_path / "good.efi", tmp_path / "bad.efi"
    good.write_bytes(make_image())
    bad.write_bytes(make_image(subsystem=10))
    assert run_cli("check_image.py", good, "--subsystem", 11).returncode == 0
    assert run_cli("check_image.py", good, "--subsystem", 11).stdout == ""
    result = run_cli("check_image.py", bad, "--subsystem", 11)
    assert (result.returncode, result.stderr) == (1, f"error: {bad}: subsystem 10, expected 11\n")


COMPILER = shutil.which("x86_64-w64-mingw32-gcc")


@pytest.mark.skipif(not COMPILER, reason="needs the MinGW-w64 compiler")
def test_real_images_from_the_cross_compiler(tmp_path):
    source = tmp_path / "entry.c"
    source.write_text("unsigned long long efi_main(void* image, void* table) { return 0; }\n")
    driver = tmp_path / "driver.efi"
    subprocess.run(
        [COMPILER, "-nostdlib", "-static", "-Wl,--subsystem,11", "-Wl,-e,efi_main", "-o", driver, source], check=True
    )
    check_image.check_image(driver.read_bytes(), 11)

    source.write_text("#include <windows.h>\nint main(void) { return (int)GetTickCount(); }\n")
    program = tmp_path / "program.exe"
    subprocess.run([COMPILER, "-o", program, source], check=True)
    with pytest.raises(FormatError, match=r"imports (?i:kernel32\.dll|msvcrt\.dll)"):
        check_image.check_image(program.read_bytes(), 3)
