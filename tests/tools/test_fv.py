"""The firmware volume builder and its reader: layout and checksums per PI volume 3, errors."""

import json
import struct

import pytest
from conftest import run_cli

import fv
from vemo_build import FormatError, SourceError, parse_guid, sum8, sum16

DRIVER = "3B62E08D-C74E-4DB9-B625-E1FA403D2747"
SETUP_DATA_GUID = "FE612B72-203C-47B1-8560-A66D946EB371"
SIGN_ON_GUID = "2EBE0275-6458-4AF9-91ED-D3F4EDB100AA"
FONT_FILE = "A33F0F93-D9E2-4E4E-B2FB-0424C7FC5318"
VOLUME_NAME = "11111111-2222-3333-4444-555555555555"


@pytest.fixture
def inputs(tmp_path):
    files = {
        "driver.efi": b"MZ" + bytes(range(256)) * 11,
        "setup.bin": parse_guid(SETUP_DATA_GUID) + b"setup data",
        "sign-on.bin": b"$SGN$\x02",
        "font.ttf": b"\x00\x01\x00\x00font",
    }
    for name, data in files.items():
        (tmp_path / name).write_bytes(data)
    return tmp_path, files


def manifest(tmp_path, root: dict):
    path = tmp_path / "volume.json"
    path.write_text(json.dumps(root, indent=2))
    return path


def board_manifest(tmp_path):
    return manifest(
        tmp_path,
        {
            "name": VOLUME_NAME,
            "files": [
                {
                    "name": DRIVER,
                    "type": "driver",
                    "ui": "VemoSetup",
                    "sections": [
                        {"type": "pe32", "path": "driver.efi"},
                        {"type": "depex", "expr": "TRUE"},
                        {"type": "freeform", "path": "setup.bin"},
                        {"type": "freeform", "subtype": SIGN_ON_GUID, "path": "sign-on.bin"},
                    ],
                },
                {"name": FONT_FILE, "type": "freeform", "sections": [{"type": "raw", "path": "font.ttf"}]},
                {"name": SIGN_ON_GUID, "type": "raw", "path": "sign-on.bin"},
            ],
        },
    )


def build(path, size=None) -> bytes:
    name, files = fv.Manifest(path).volume()
    return fv.build_volume(files, size, name)


def test_volume_round_trips_through_the_reader(inputs):
    tmp_path, data = inputs
    volume = fv.read_volume(build(board_manifest(tmp_path)))

    assert volume.size == 0x10000 and volume.name == parse_guid(VOLUME_NAME)
    assert volume.attributes == 0x0004FEFF
    pad, driver, font, raw = volume.files
    assert pad.type == "pad"
    assert (driver.name, driver.type) == (parse_guid(DRIVER), "driver")
    assert [(s.type, s.payload) for s in driver.sections] == [
        ("pe32", data["driver.efi"]),
        ("depex", b"\x06\x08"),
        ("freeform", data["setup.bin"]),
        ("freeform", parse_guid(SIGN_ON_GUID) + data["sign-on.bin"]),
        ("ui", "VemoSetup".encode("utf-16-le") + b"\0\0"),
    ]
    assert [(s.type, s.payload) for s in font.sections] == [("raw", data["font.ttf"])]
    assert (raw.type, raw.data, raw.sections) == ("raw", data["sign-on.bin"], [])


def test_headers_and_checksums_follow_pi(inputs):
    image = build(board_manifest(inputs[0]))

    header_length, ext_offset = struct.unpack_from("<H", image, 0x30)[0], struct.unpack_from("<H", image, 0x34)[0]
    assert image[0x10:0x20] == parse_guid("8C8CE578-8A3D-4F1C-9935-896185C32DD3")
    assert image[0x28:0x2C] == b"_FVH" and image[0x37] == 2
    assert sum16(image[:header_length]) == 0
    assert struct.unpack_from("<4I", image, 0x38) == (16, 0x1000, 0, 0)
    assert image[ext_offset : ext_offset + 20] == parse_guid(VOLUME_NAME) + struct.pack("<I", 20)

    offset = header_length
    while image[offset : offset + 24] != b"\xff" * 24:
        header = image[offset : offset + 24]
        size = int.from_bytes(header[20:23], "little")
        assert offset % 8 == 0
        assert sum8(header[:17] + header[18:23]) == 0  # State and the file checksum count as 0
        assert header[17] == 0xAA and header[23] == 0xF8
        offset = (offset + size + 7) // 8 * 8
    assert image[offset:] == b"\xff" * (len(image) - offset)


def test_sections_are_four_byte_aligned(inputs):
    image = build(board_manifest(inputs[0]))
    driver = fv.read_volume(image).files[1]
    size = int.from_bytes(image[driver.offset + 20 : driver.offset + 23], "little")
    offset, end = driver.offset + 24, driver.offset + size
    starts = []
    while offset < end:
        offset = (offset + 3) // 4 * 4
        starts.append(offset)
        offset += int.from_bytes(image[offset : offset + 3], "little")
    assert offset == end and all(start % 4 == 0 for start in starts) and len(starts) == 5


def test_size_pads_the_volume_and_must_fit(inputs):
    path = board_manifest(inputs[0])
    assert len(build(path, 0x30000)) == 0x30000
    assert struct.unpack_from("<2I", build(path, 0x30000), 0x38) == (0x30, 0x1000)
    for size in (0x800, 0x10800):
        with pytest.raises(ValueError, match="must be a multiple of 0x1000 and at least"):
            build(path, size)


@pytest.mark.parametrize(
    "offset, value, message",
    [
        (0x2C, 0x00, "volume header checksum"),  # attributes changed
        (0x28, ord("x"), "no _FVH signature"),
        (0x78 + 18, 0x09, "header checksum is wrong"),  # the driver's file type
        (0x78 + 17, 0x00, "not 0xAA"),
        (0x78 + 23, 0xFC, "is not a valid file"),
        (0x78 + 24 + 2, 0x10, "the section at"),  # the PE32 section's size
        (0xFF00, 0x00, "free space at"),
    ],
)
def test_reader_refuses_damaged_volumes(inputs, offset, value, message):
    image = bytearray(build(board_manifest(inputs[0])))
    image[offset] = value
    with pytest.raises(FormatError, match=message):
        fv.read_volume(bytes(image))


def test_reader_refuses_a_truncated_volume(inputs):
    with pytest.raises(FormatError, match="FvLength 0x10000 differs"):
        fv.read_volume(build(board_manifest(inputs[0]))[:0x8000])


@pytest.mark.parametrize(
    "root, message",
    [
        (
            {
                "files": [
                    {
                        "name": DRIVER,
                        "type": "driver",
                        "ui": "VemoSetup",
                        "sections": [{"type": "pe32", "path": "missing.efi"}],
                    }
                ]
            },
            "files[0] (VemoSetup) section 1: cannot read 'missing.efi': No such file or directory",
        ),
        (
            {"files": [{"name": FONT_FILE, "type": "raw", "path": "gone.ttf"}]},
            f"files[0] ({FONT_FILE}): cannot read 'gone.ttf'",
        ),
        ({"files": [{"name": "not-a-guid", "type": "driver", "sections": []}]}, 'files[0]: "name" is not a GUID'),
        ({"files": [{"name": DRIVER, "type": "peim", "sections": []}]}, "unknown file type 'peim'"),
        (
            {"files": [{"name": DRIVER, "type": "driver", "sections": [{"type": "te", "path": "x"}]}]},
            "section 1: unknown section type 'te'",
        ),
        (
            {"files": [{"name": DRIVER, "type": "driver", "sections": [{"type": "depex", "expr": "FALSE"}]}]},
            "unsupported dependency expression 'FALSE'",
        ),
        (
            {"files": [{"name": DRIVER, "type": "driver", "sections": [{"type": "freeform", "path": "font.ttf"}]}]},
            "must begin with its subtype GUID",
        ),
        (
            {
                "files": [
                    {"name": DRIVER, "type": "raw", "path": "font.ttf"},
                    {"name": DRIVER, "type": "raw", "path": "font.ttf"},
                ]
            },
            "files[1]: has the same name as files[0]",
        ),
        ({"files": {}}, 'volume: "files" must be a list'),
    ],
)
def test_manifest_errors_name_the_manifest_and_the_entry(inputs, root, message):
    path = manifest(inputs[0], root)
    with pytest.raises(SourceError) as error:
        build(path)
    assert str(error.value).startswith(f"{path}: ") and message in str(error.value)


def test_manifest_syntax_error_has_its_line(tmp_path):
    path = tmp_path / "volume.json"
    path.write_text('{\n  "files": [\n    {"name": }\n  ]\n}\n')
    with pytest.raises(SourceError, match=r"volume\.json:3: Expecting value"):
        fv.Manifest(path)


def test_cli_builds_and_lists(inputs):
    tmp_path, _ = inputs
    output = tmp_path / "out" / "board.fv"
    result = run_cli("fv.py", "--manifest", board_manifest(tmp_path), "--output", output)
    assert result.returncode == 0, result.stderr
    listed = run_cli("fv.py", "--list", output)
    assert listed.returncode == 0, listed.stderr
    lines = listed.stdout.splitlines()
    assert lines[0] == f"volume 0x10000 bytes, attributes 0x0004FEFF, name {VOLUME_NAME}"
    assert f'  0x000078 driver      {DRIVER} "VemoSetup"' in lines
    assert f"             freeform {SETUP_DATA_GUID} 0xA bytes" in lines
    assert "             depex TRUE" in lines


def test_cli_reports_a_missing_input_in_one_line(inputs):
    tmp_path, _ = inputs
    path = manifest(tmp_path, {"files": [{"name": FONT_FILE, "type": "raw", "path": "gone.ttf"}]})
    result = run_cli("fv.py", "--manifest", path, "--output", tmp_path / "x.fv")
    message = f"files[0] ({FONT_FILE}): cannot read 'gone.ttf': No such file or directory"
    assert (result.returncode, result.stderr) == (1, f"error: {path}: {message}\n")
