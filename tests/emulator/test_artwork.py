"""The board's image-resource protocol on the emulated board: a program in the launcher's place
has the board's volume dispatched, asks for every image of the front end's artwork through the
front end's image cache, and shows them."""

import struct
import sys
import time
import uuid

from harness import ROOT, Board, BoardError, probe_firmware

sys.path.insert(0, str(ROOT / "tools"))
from images import ManifestReader  # noqa: E402

PROBE_VARIABLE = uuid.UUID("6D1F3A52-8B07-4C29-9E44-1A7B5C802D93")
GROUND = (0x10, 0x11, 0x12)


def wait_for_variable(board, name, guid, deadline=120.0):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        value = board.variable(name, guid)
        if value is not None:
            return value
        time.sleep(1)
    raise BoardError(f"the probe never wrote {name}:\n{board.log()[-3000:]}")


def test_the_board_serves_every_image_of_the_artwork(tmp_path):
    expected = ManifestReader(ROOT / "resources" / "images" / "images.txt").read()
    firmware = probe_firmware(tmp_path / "firmware", "ArtworkProbe.efi")
    with Board(firmware_dir=firmware) as board:
        board.wait_for_log(r"board: image resources: Success")
        figures = wait_for_variable(board, "ArtworkProbe", PROBE_VARIABLE)
        screen = board.wait_for_pixel(tmp_path / "artwork.png", (2, 2), GROUND)

    installed, started, images, decoded, pointer_width, pointer_height, _ = struct.unpack("<BBHHHHH", figures)
    assert (installed, started) == (1, 1)
    assert images == decoded == len(expected)
    assert (pointer_width, pointer_height) == (32, 32)
    # The images were drawn: much of the probe's area is no longer bare ground.
    drawn = sum(screen.getpixel((x, y)) != GROUND for x in range(0, 800, 4) for y in range(0, 600, 4))
    assert drawn > 2000
