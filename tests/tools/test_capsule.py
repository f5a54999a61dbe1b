"""The capsule builder: the outer header, the driver in its nested LZMA volume, and a seal whose
signature holds for the image as built and for nothing else."""

import lzma
import struct
import subprocess

import pytest

import capsule
import fv

IMAGE_SIZE = 0x40000
DRIVER = b"MZ" + bytes(range(256)) * 8


@pytest.fixture(scope="module")
def built(tmp_path_factory):
    folder = tmp_path_factory.mktemp("capsule")
    key, header = folder / "dev_key.pem", folder / "flash_key.h"
    assert capsule.main(["key", "--private", str(key), "--public-header", str(header)]) == 0
    volume = fv.build_volume([fv.FfsFile(bytes(range(16)), "raw", data=b"board")], 0x10000, None)
    (folder / "board.fv").write_bytes(volume)
    (folder / "flash.efi").write_bytes(DRIVER)
    output = folder / "NEW.CAP"
    arguments = ["build", "--volume", folder / "board.fv", "--driver", folder / "flash.efi", "--key", key]
    arguments += ["--model", "VM-X570 Oro", "--version", "4024", "--date", "12/29/2026"]
    arguments += ["--image-size", hex(IMAGE_SIZE), "--output", output]
    assert capsule.main([str(a) for a in arguments]) == 0
    return folder, output.read_bytes(), volume


def test_the_file_is_an_outer_header_and_a_whole_image(built):
    _, data, volume = built
    assert data[:16] == capsule.CAPSULE_IMAGE_GUID
    size, header_size = struct.unpack_from("<IH", data, 24)
    assert (size, header_size) == (len(data), capsule.OUTER_HEADER_SIZE)
    image = data[header_size:]
    assert len(image) == IMAGE_SIZE and image.startswith(volume)
    seal = image[-capsule.SEAL_SIZE :]
    assert seal.startswith(capsule.SEAL_MAGIC) and seal[8:19] == b"VM-X570 Oro" and seal[40:44] == b"4024"


def test_the_driver_sits_in_a_nested_lzma_volume(built):
    _, data, volume = built
    carrier = fv.read_volume(data[capsule.OUTER_HEADER_SIZE + len(volume) :][:0x1000])
    (ffs,) = carrier.files
    section = data[capsule.OUTER_HEADER_SIZE + len(volume) + ffs.offset + 24 :]
    assert section[3] == capsule.SECTION_GUID_DEFINED and section[4:20] == capsule.LZMA_SECTION_GUID
    stream = section[capsule.GUIDED_HEADER_SIZE : struct.unpack("<I", section[:3] + b"\0")[0]]
    expanded_size = struct.unpack_from("<Q", stream, 5)[0]
    inner = lzma.decompress(stream[:5] + b"\xff" * 8 + stream[13:], format=lzma.FORMAT_ALONE)
    assert len(inner) == expanded_size and inner[3] == capsule.SECTION_VOLUME_IMAGE
    nested = fv.read_volume(inner[4:])
    assert [(f.name, f.sections[0].payload) for f in nested.files] == [(capsule.FLASH_DRIVER_FILE, DRIVER)]


def test_the_signature_covers_every_byte_before_it(built, tmp_path):
    folder, data, _ = built
    image = data[capsule.OUTER_HEADER_SIZE :]
    signed_end = IMAGE_SIZE - capsule.SEAL_SIZE + capsule.SEAL_SIGNED_FIELDS
    (tmp_path / "sig").write_bytes(image[signed_end : signed_end + capsule.SIGNATURE_SIZE])
    public = tmp_path / "public.pem"
    subprocess.run(["openssl", "rsa", "-in", folder / "dev_key.pem", "-pubout", "-out", public], check=True,
                   capture_output=True)

    def verifies(content: bytes) -> bool:
        (tmp_path / "data").write_bytes(content)
        command = ["openssl", "dgst", "-sha256", "-verify", public, "-signature", tmp_path / "sig", tmp_path / "data"]
        return subprocess.run(command, capture_output=True, check=False).returncode == 0

    assert verifies(image[:signed_end])
    altered = bytearray(image[:signed_end])
    altered[0x20000] ^= 1
    assert not verifies(bytes(altered))
    header = (folder / "flash_key.h").read_text()
    assert "kFlashKeyModulus[256]" in header and "kFlashKeyExponent[3] = {0x01, 0x00, 0x01}" in header
