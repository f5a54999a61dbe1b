"""The board's pointer source: QEMU's USB tablet is taken up, and its moves, buttons and wheel
steps arrive as reports."""

import re


def _wheel(board, button):
    for down in (True, False):
        board.qmp.execute("input-send-event", events=[{"type": "btn", "data": {"down": down, "button": button}}])


def test_tablet_moves_buttons_and_wheel_arrive(board):
    board.wait_for_log(r"board: pointer source: Success")
    board.wait_for_log(r"board: tablet on endpoint [0-9A-Fa-f]+, \d+-byte reports: Success")

    # The log shows the raw axes, 0 to 32767 across the screen.
    raw = lambda value, size: value * 0x7FFF // (size - 1)  # noqa: E731
    board.point(512, 384)
    board.wait_for_log(rf"board: tablet report x {raw(512, 1024)} y {raw(384, 768)} buttons 0 wheel 0")
    board.click(100, 200)
    board.wait_for_log(rf"board: tablet report x {raw(100, 1024)} y {raw(200, 768)} buttons 1 wheel 0")
    for down in (True, False):
        board.qmp.execute("input-send-event", events=[{"type": "btn", "data": {"down": down, "button": "right"}}])
    board.wait_for_log(r"board: tablet report x \d+ y \d+ buttons 2 wheel 0")

    _wheel(board, "wheel-up")
    _wheel(board, "wheel-down")
    board.wait_for_log(r"board: tablet report .* wheel -?[1-9]\d*\n(.*\n)*.*board: tablet report .* wheel -?[1-9]")
    steps = [int(step) for step in re.findall(r"board: tablet report .* wheel (-?\d+)", board.log()) if step != "0"]
    assert len(steps) == 2 and steps[0] * steps[1] < 0, steps
