"""The boot password on the reference board: with both passwords set, the user's password typed
in lower case boots at the user's level, and three wrong passwords never boot."""

import pathlib
import re
import struct
import time
import uuid

import pytest

from harness import ROOT, Board
from test_boot import type_text

PASSWORDS = uuid.UUID("C811FA38-42C8-4579-A9BB-60E94EDDFB34")
SCREENS = ROOT / "build" / "screens"


def password_multiplier() -> int:
    settings = (ROOT / "driver" / "BuildSettings.cmake").read_text()
    return int(re.search(r"set\(VEMO_PASSWORD_MULTIPLIER (0x[0-9A-Fa-f]+)\)", settings).group(1), 16)


def stored_field(text: str) -> bytes:
    """A password as setup stores it: 20 characters, folded to upper case, each mixed with its
    position."""
    multiplier = password_multiplier()
    characters = [ord(c.upper()) for c in text] + [0] * (20 - len(text))
    return b"".join(struct.pack("<H", c ^ ((j * multiplier) & 0xFFFF)) for j, c in enumerate(characters, 1))


@pytest.fixture
def guarded_board():
    board = Board()
    board.machine.prepare(fresh=True)
    board.store_variable("MRVLumeSetup", PASSWORDS, stored_field("Ulrike7") + stored_field("Admin42") + b"\0")
    board.start(fresh=False)
    SCREENS.mkdir(parents=True, exist_ok=True)
    try:
        yield board
    finally:
        board.stop()
        board._tmp.cleanup()


def test_the_users_password_in_lower_case_boots_at_the_users_level(guarded_board):
    board = guarded_board
    board.wait_for_log(r"password: asking, 3 attempts")
    time.sleep(1)
    board.screenshot(SCREENS / "password-box.png")
    type_text(board, "ulrike7")
    time.sleep(0.5)
    board.screenshot(SCREENS / "password-typed.png")
    board.press("ret")
    board.wait_for_log(r"password: level 1\b")
    board.wait_for_log(r"boot: Boot0102")


def test_three_wrong_passwords_never_boot(guarded_board):
    board = guarded_board
    board.wait_for_log(r"password: asking")
    for attempt, text in enumerate(["wrong", "admin", "ulrike"], 1):
        type_text(board, text)
        board.press("ret")
        for _ in range(50):
            if board.log().count("password: wrong") >= attempt:
                break
            time.sleep(0.1)
        if attempt == 1:
            time.sleep(0.5)
            board.screenshot(SCREENS / "password-invalid.png")
        if attempt < 3:
            time.sleep(0.4)
            board.press("ret")
    board.wait_for_log(r"the boot stops here")
    time.sleep(1)
    board.screenshot(SCREENS / "password-held.png")
    type_text(board, "ulrike7")
    board.press("ret")
    time.sleep(10)
    assert "boot: Boot" not in board.log()
    assert "password: level" in board.log() and "password: level 1" not in board.log()
