"""The graphics libraries as the firmware build makes them, run on the emulated board: an
application (not part of the product) draws text in four scripts with the built-in font, a
blurred rounded box, encodes and decodes PNG and refuses a damaged copy, then shows the picture
and a line of figures on the screen."""

import struct
import uuid

from harness import Board, probe_firmware

PROBE_WIDTH = 480
PROBE_HEIGHT = 200
BOX = (0x1C, 0x6C, 0xFE)
PROBE_VARIABLE = uuid.UUID("6A1E0C52-3B7D-4F0A-9C21-5E8D4417B290")


def test_text_and_png_run_in_the_firmware(tmp_path):
    firmware = probe_firmware(tmp_path / "firmware", "GraphicsProbe.efi")
    with Board(firmware_dir=firmware) as board:
        image = board.wait_for_pixel(tmp_path / "probe.png", (PROBE_WIDTH // 2, 16), BOX)
        figures = board.variable("GraphicsProbe", PROBE_VARIABLE)

    assert figures is not None and len(figures) == 16
    inked, png_bytes, rows, damaged_rows = struct.unpack("<IIii", figures)
    assert inked > PROBE_WIDTH * PROBE_HEIGHT // 2
    assert png_bytes > 1000
    assert rows == PROBE_HEIGHT
    assert damaged_rows == -1  # libpng's error path came back through longjmp

    # Each of the four lines has white text on the box: Latin, Cyrillic, Chinese, Japanese.
    for line in range(4):
        top = 44 + 38 * line - 22
        band = image.crop((24, top, PROBE_WIDTH - 24, top + 28))
        white = sum(1 for pixel in band.getdata() if min(pixel) > 0xE0)
        assert white > 150, f"line {line}: {white} white pixels"
    # The blur fades the box's edge into the white background.
    edge = [image.getpixel((x, PROBE_HEIGHT // 2)) for x in range(0, 16)]
    assert edge[0] == (255, 255, 255) and edge[15] == BOX
    assert 255 > edge[6][0] > edge[9][0] > BOX[0]
