"""Setup on the reference board: DEL at POST opens the graphical setup on the 1024-wide mode, and
leaving it lets the boot go on."""

import time

from PIL import Image


def enter_setup(board):
    """Holds DEL down through POST, as a user does, until the boot flow takes it."""
    board.wait_for_log(r"launcher: dispatched the board volume")
    end = time.monotonic() + 60
    while "setup was asked for" not in board.log() and time.monotonic() < end:
        board.press("delete")
        time.sleep(0.3)
    board.wait_for_log(r"boot flow: setup was asked for", deadline=5)


def test_delete_at_post_opens_graphical_setup_and_escape_boots_on(board, tmp_path):
    enter_setup(board)
    board.wait_for_log(r"setup: graphical session at 1024x768")
    # The session draws its root page: the screen goes black but for the pointer in its middle.
    board.point(512, 384)
    screen = board.wait_for_pixel(tmp_path / "setup.png", (20, 20), (0, 0, 0))
    assert screen.size == (1024, 768)
    board.press("esc")
    board.wait_for_log(r"setup: graphical session ended: Success")
    board.wait_for_log(r"(?s)graphical session ended.*boot: Boot01")
    after = Image.open(board.screenshot(tmp_path / "after.png")).convert("RGB")
    assert after.size[0] in (640, 800, 1024)
