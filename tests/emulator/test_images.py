"""The front end's image decoders as the firmware build makes them, run on the emulated board:
an application (not part of the product) decodes a JPEG, a bitmap, a translucent PNG and a
damaged JPEG, draws them on a view surface with a blurred strip below, and shows the picture."""

import struct
import uuid

from harness import Board, probe_firmware

PROBE_VARIABLE = uuid.UUID("3C5B9E21-7A44-4D1E-8F02-6B19D35A70C4")
BACKGROUND = (0x30, 0x38, 0x40)
PNG_GREEN = (0, 200, 60)


def close(pixel, expected, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, expected))


def test_jpeg_bitmap_and_png_show_and_a_damaged_image_shows_nothing(tmp_path):
    firmware = probe_firmware(tmp_path / "firmware", "ImageProbe.efi")
    with Board(firmware_dir=firmware) as board:
        image = board.wait_for_pixel(tmp_path / "images.png", (420, 60), PNG_GREEN)
        figures = board.variable("ImageProbe", PROBE_VARIABLE)

    assert figures is not None and len(figures) == 16
    sizes = struct.unpack("<8H", figures)
    assert sizes == (128, 64, 37, 21, 64, 64, 0, 0)

    # The JPEG at twice its size: the light circle in its middle, the gradient's corners.
    assert close(image.getpixel((20 + 128, 20 + 64)), (0xF0, 0xF0, 0xF0), 12)
    assert close(image.getpixel((22, 22)), (0x40, 0xC0, 0xE0), 24)
    # The bitmap's black square near its top-left corner.
    assert image.getpixel((300 + 8, 20 + 8)) == (0, 0, 0)
    # The PNG: opaque green, then half-transparent red over the background.
    assert image.getpixel((420, 100)) == PNG_GREEN
    assert close(image.getpixel((500, 60)), (134, 38, 42), 4)
    # The damaged JPEG left its place untouched.
    assert all(image.getpixel((x, 60)) == BACKGROUND for x in range(560, 640, 8))
    # Black and white stripes of 10 pixels, 21 pixels to a window: an even grey, with each
    # stripe's last step still seen at the screen's left edge, where the edge pixel repeats.
    greys = [image.getpixel((x, y)) for x in range(20, 620, 3) for y in (172, 185, 199)]
    assert all(110 <= pixel[0] <= 145 and pixel[0] == pixel[1] == pixel[2] for pixel in greys)
