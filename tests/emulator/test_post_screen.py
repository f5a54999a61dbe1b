"""The POST screen on the reference board: the quiet-boot logo placed as computed, the boot-logo
table that a booted program finds with the screen's pixels, Tab for the POST messages, and a
damaged logo that still boots."""

import json
import re
import shutil
import struct
import subprocess
import sys
import time
import zlib

from harness import FIRMWARE_DIR, ROOT, Board
from test_boot import type_text

SCREENSHOTS = ROOT / "build" / "screenshots"
QUIET_BOOT_LOGO_FILE = "7BB28B99-61BB-11D5-9A5D-0090273FC14D"


def read_png(path):
    """Width, height and rows of RGB triples of QEMU's screen dump (8-bit RGB, not interlaced)."""
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    chunks, at = {}, 8
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        chunks.setdefault(kind, []).append(data[at + 8:at + 8 + length])
        at += 12 + length
    width, height, depth, colour = struct.unpack_from(">IIBB", chunks[b"IHDR"][0])
    assert (depth, colour) == (8, 2), "expected 8-bit RGB"
    raw = zlib.decompress(b"".join(chunks[b"IDAT"]))
    stride, rows, previous = width * 3, [], bytearray(width * 3)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 3] if i >= 3 else 0
            up, corner = previous[i], previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def bmp_pixels(bmp):
    """Width, height and top-down rows of RGB triples of a 24-bit bottom-up BMP."""
    offset, = struct.unpack_from("<I", bmp, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", bmp, 18)
    assert bits == 24 and height > 0
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(height):
        row = bmp[offset + (height - 1 - y) * stride:offset + (height - 1 - y) * stride + width * 3]
        rows.append(bytes(v for i in range(0, len(row), 3) for v in (row[i + 2], row[i + 1], row[i])))
    return width, height, rows


def type_path(board, text):
    """Types a shell command with a volume and path: letters, digits, ':', '\\' and '.'."""
    names = {":": ["shift", "semicolon"], "\\": ["backslash"], ".": ["dot"]}
    for character in text:
        time.sleep(0.3)
        keys = names.get(character) or (["shift", character.lower()] if character.isupper() else [character])
        board.qmp.execute("send-key", keys=[{"type": "qcode", "data": key} for key in keys])


def expected_logo_rectangle(screen_width, screen_height, logo_width, logo_height):
    """A logo kept in the display's mode fits 40% of the screen, centred 38.2% down."""
    box_width, box_height = screen_width * 4 // 10, screen_height * 4 // 10
    if logo_width * box_height < logo_height * box_width:
        box_width = screen_height * logo_width * 4 // 10 // logo_height
    else:
        box_height = screen_width * logo_height * 4 // 10 // logo_width
    top = max(0, screen_height * 382 // 1000 - box_height // 2)
    return (screen_width - box_width) // 2, top, box_width, box_height


def test_quiet_boot_logo_table_and_tab(tmp_path):
    SCREENSHOTS.mkdir(parents=True, exist_ok=True)
    with Board(state_dir=tmp_path / "state", usb_files=[FIRMWARE_DIR / "BgrtProbe.efi"]) as board:
        # The shell makes the next boot wait eight seconds at the logo.
        board.wait_for_log(r"boot: Boot0100")
        time.sleep(3)
        type_text(board, "setvar Timeout -nv -bs -rt =0800")
        board.press("ret")
        time.sleep(1)
        type_text(board, "reset")
        board.press("ret")
        board.wait_for_log(r"(?s)boot: Boot0100.*waiting 80 tenths of a second for a key")
        time.sleep(2)
        logo_png = board.screenshot(SCREENSHOTS / "post_logo.png")
        shown = re.findall(r"post: logo (\d+)x(\d+) on a screen of (\d+)x(\d+): Success", board.log())[-1]
        placed = re.findall(r"post: boot-logo table published for (\d+)x(\d+) at \((\d+), (\d+)\)", board.log())[-1]
        logo_width, logo_height, screen_width, screen_height = map(int, shown)
        width, height, x, y = map(int, placed)
        assert (x, y, width, height) == expected_logo_rectangle(screen_width, screen_height, logo_width, logo_height)

        board.press("tab")
        board.wait_for_log(r"post: the logo gave way to the POST messages")
        time.sleep(1)
        text_png = board.screenshot(SCREENSHOTS / "post_text.png")
        board.wait_for_log(r"(?s)the POST messages.*boot: Boot0100")
        time.sleep(4)
        type_path(board, "fs0:\\BgrtProbe.efi")
        board.press("ret")
        board.wait_for_log(r"probe: wrote the boot-logo table \(Success\) and its image of \d+ bytes \(Success\)")
        time.sleep(1)
        table = board.usb_file("BGRT.BIN")
        image = board.usb_file("BGRT.BMP")

    assert table[:4] == b"BGRT" and len(table) == 56 and sum(table) % 256 == 0, table.hex()
    assert table[10:16] == b"KORVEN", "the board's table, the only one"
    version, status, image_type, _, offset_x, offset_y = struct.unpack_from("<HBBQII", table, 36)
    assert (version, image_type) == (1, 0)
    assert status & 1 == 0, "the screen changed (Tab), so the image is no longer shown"
    assert (offset_x, offset_y) == (x, y)
    bmp_width, bmp_height, bmp_rows = bmp_pixels(image)
    assert (bmp_width, bmp_height) == (width, height)
    screen_w, screen_h, screen_rows = read_png(logo_png)
    assert (screen_w, screen_h) == (screen_width, screen_height)
    for row in range(height):
        assert screen_rows[y + row][x * 3:(x + width) * 3] == bmp_rows[row], f"row {row} of the logo differs"
    assert any(bmp_rows[height // 2]), "the logo is not black"

    # The text POST screen of 100 x 31 cells, centred: the big logo is gone, the small one sits at
    # its corner, and the earlier messages (the sign-on line first) follow below it.
    _, _, text_rows = read_png(text_png)
    logo_area = [text_rows[y + row][x * 3:(x + width) * 3] for row in range(height // 3, height // 2)]
    assert not any(any(line) for line in logo_area), "the logo is still on the text screen"
    left, top = (screen_width - 800) // 2, (screen_height - 31 * 19) // 2
    accent = sum(1 for row in text_rows[top:top + 57] for i in range(left * 3, (left + 160) * 3, 3)
                 if row[i] < 0x60 and row[i + 1] > 0xB0 and row[i + 2] > 0xC0)
    assert accent > 100, "the small logo is missing above the messages"
    message = text_rows[top + 57:top + 76]
    assert sum(1 for row in message for value in row[left * 3:(left + 400) * 3] if value > 0x80) > 200


def test_a_truncated_logo_still_boots(tmp_path):
    firmware = tmp_path / "firmware"
    firmware.mkdir()
    shutil.copy(FIRMWARE_DIR / "Launcher.efi", firmware)
    manifest = json.loads((ROOT / "build" / "fw" / "generated" / "board" / "volume.json").read_text())
    for file in manifest["files"]:
        if file["name"] == QUIET_BOOT_LOGO_FILE:
            logo = ROOT / file["sections"][0]["path"]
            cut = firmware / "cut_logo.bmp"
            cut.write_bytes(logo.read_bytes()[:len(logo.read_bytes()) // 3])
            file["sections"][0]["path"] = str(cut)
    (firmware / "volume.json").write_text(json.dumps(manifest))
    subprocess.run([sys.executable, str(ROOT / "tools" / "fv.py"), "--manifest", str(firmware / "volume.json"),
                    "--output", str(firmware / "VemoBoard.fv")], check=True)

    with Board(state_dir=tmp_path / "state", firmware_dir=firmware) as board:
        board.wait_for_log(r"post: logo 0x0 on a screen of \d+x\d+: Unsupported")
        board.wait_for_log(r"boot: Boot0100")
        assert "boot-logo table published" not in board.log()
