"""Another driver's dialogs: a program started from the shell shows a long Yes/No box (also from a
notification function), a 30-item menu with a disabled item, a progress box and a text box with a
masked field through the POST display protocol, and gets the answers the keys gave."""

import pathlib
import re
import time
import uuid

import pytest

from harness import FIRMWARE_DIR, ROOT, Board

ANSWERS_GUID = uuid.UUID("3F6C2B8A-51D4-4E27-9B0E-6D42A17C38F5")
SCREENS = ROOT / "build" / "screens"
KEY_NAMES = {" ": "spc", "-": "minus", ".": "dot", "\\": "backslash"}
SHIFTED = {":": "semicolon"}


@pytest.fixture
def board():
    client = FIRMWARE_DIR / "PostClient.efi"
    if not client.exists():
        pytest.fail("build the firmware first (./test builds it)")
    with Board(usb_files=[client]) as running:
        yield running


def keys(board, *names, pause=0.3):
    for name in names:
        board.press(name)
        time.sleep(pause)


def type_text(board, text):
    previous = None
    for character in text:
        # A key sent again too soon after itself, or any key sent too fast, is lost now and then.
        time.sleep(0.4 if character == previous else 0.25)
        if character in SHIFTED:
            sequence = [{"type": "qcode", "data": "shift"}, {"type": "qcode", "data": SHIFTED[character]}]
        else:
            sequence = [{"type": "qcode", "data": KEY_NAMES.get(character, character.lower())}]
            if character.isupper():
                sequence.insert(0, {"type": "qcode", "data": "shift"})
        board.qmp.execute("send-key", keys=sequence)
        previous = character


def look(board, name):
    SCREENS.mkdir(parents=True, exist_ok=True)
    time.sleep(1)
    board.screenshot(SCREENS / f"post_client_{name}.png")


def test_another_driver_gets_the_answers_of_its_dialogs(board):
    board.wait_for_log(r"boot: Boot0100")
    time.sleep(3)
    type_text(board, "fs0:\\PostClient.efi")
    board.press("ret")

    board.wait_for_log(r"post client: yes/no box")
    look(board, "yes_no")
    keys(board, "right", "ret")
    board.wait_for_log(r"post client: yes/no box from a notification")
    look(board, "yes_no_notification")
    keys(board, "ret")

    board.wait_for_log(r"post client: menu")
    look(board, "menu_top")
    keys(board, "down", "down")
    look(board, "menu_past_disabled")
    keys(board, "ret")

    board.wait_for_log(r"post client: progress at half")
    look(board, "progress")

    board.wait_for_log(r"post client: text box")
    time.sleep(1)
    type_text(board, "alice1")
    board.press("ret")
    type_text(board, "12a34")
    look(board, "text_box")
    board.press("ret")

    found = board.wait_for_log(r"post client: answers (.*)$")
    answers = dict(item.split("=", 1) for item in found.group(1).split())
    assert answers == {"yesno": "1", "notify": "0", "menu": "3", "progress": "done", "textbox": "done",
                       "user": "alice", "pin": "1234"}
    stored = board.variable("PostClientAnswers", ANSWERS_GUID)
    assert stored is None or stored.decode("ascii") == found.group(1).strip()
