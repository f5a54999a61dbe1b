"""The artwork tool: manifest lines to images, frame sequences, the pack layout, and errors."""

import struct

import pytest
from conftest import run_cli

import images
from vemo_build import SourceError

DRAWING = '<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 8 8">' \
          '<rect width="8" height="8" fill="${fill}" transform="rotate(${angle} 4 4)"/></svg>'


def manifest(write, text):
    return write({"images.txt": text, "box.svg": DRAWING}) / "images.txt"


def test_frames_count_their_ids_and_run_each_variable_short_of_its_end(write):
    path = manifest(write, "frames 100 IMG_SPIN box.svg 8 8 count=4 order=down var=angle:0:90 fill=#FFFFFF\n"
                           "image 7 IMG_BOX box.svg 16 8 angle=0 fill=#1CECFE\n")
    found = images.ManifestReader(path).read()
    assert [(image.id, image.name, image.width) for image in found] == [
        (7, "IMG_BOX", 16), (97, "", 8), (98, "", 8), (99, "", 8), (100, "IMG_SPIN", 8)]
    angles = [image.svg.split("rotate(")[1].split()[0] for image in found[:0:-1]]
    assert angles == ["0.000", "22.500", "45.000", "67.500"]
    assert 'width="16"' in found[0].svg


@pytest.mark.parametrize("text, message", [
    ("image 7 IMG_A box.svg 8 8 angle=0 fill=x\nimage 7 IMG_B box.svg 8 8 angle=0 fill=x\n", "also given on line 1"),
    ("frames 6 IMG_A box.svg 8 8 count=2 var=angle:0:9 fill=x\nimage 5 IMG_B box.svg 8 8 angle=0 fill=x\n",
     None),
    ("frames 6 IMG_A box.svg 8 8 count=3 order=down var=angle:0:9 fill=x\nimage 5 IMG_B box.svg 8 8 angle=0 fill=x\n",
     "also given"),
    ("image 7 IMG_A box.svg 8 8 fill=x\n", "field 'angle' has no value"),
    ("image 7 IMG_A nothing.svg 8 8\n", "no drawing 'nothing.svg'"),
    ("image 7 IMG_A box.svg 0 8 angle=0 fill=x\n", "not in 1..4096"),
    ("image 7 icon box.svg 8 8 angle=0 fill=x\n", "must be IMG_"),
    ("frames 7 IMG_A box.svg 8 8 angle=0 fill=x\n", "count=N"),
    ("frames 7 IMG_A box.svg 8 8 count=2 var=angle:0 fill=x\n", "NAME:FROM:TO"),
    ("image 0x10000 IMG_A box.svg 8 8 angle=0 fill=x\n", "does not fit in 16 bits"),
])
def test_manifest_faults_name_their_line(write, text, message):
    path = manifest(write, text)
    if message is None:
        images.ManifestReader(path).read()  # frames going up from 6 leave 5 free
        return
    with pytest.raises(SourceError, match=message):
        images.ManifestReader(path).read()


def test_the_pack_holds_each_png_where_its_entry_points(write, tmp_path):
    path = manifest(write, "image 9 IMG_WIDE box.svg 12 4 angle=0 fill=#FF0000\n"
                           "frames 3 IMG_TURN box.svg 6 6 count=2 var=angle:0:45 fill=#00FF00\n")
    result = run_cli("images.py", "--manifest", path, "--pack", tmp_path / "p.pak", "--header", tmp_path / "ids.h")
    assert result.returncode == 0, result.stderr
    pack = (tmp_path / "p.pak").read_bytes()
    signature, version, count = struct.unpack_from("<4sHH", pack)
    assert (signature, version, count) == (b"VIPK", 1, 3)
    sizes = {}
    for index in range(count):
        image_id, reserved, offset, size = struct.unpack_from("<HHII", pack, 8 + 12 * index)
        assert reserved == 0 and offset + size <= len(pack)
        sizes[image_id] = images.png_size(pack[offset:offset + size])
    assert sizes == {3: (6, 6), 4: (6, 6), 9: (12, 4)}
    header = (tmp_path / "ids.h").read_text()
    assert "IMG_TURN = 3," in header and "IMG_WIDE = 9," in header and "{4, 6, 6}," in header


def test_a_drawing_the_renderer_refuses_stops_the_build(write, tmp_path):
    path = write({"images.txt": "image 1 IMG_BAD bad.svg 8 8\n", "bad.svg": "<svg"}) / "images.txt"
    result = run_cli("images.py", "--manifest", path, "--pack", tmp_path / "p.pak")
    assert result.returncode == 1 and "refused image 1" in result.stderr
