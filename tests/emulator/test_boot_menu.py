"""The boot menu of F8: with BootOrder unlike the order the options were made in, each entry of the
menu starts the program it names."""

import struct
import time
import uuid

import pytest

from harness import ROOT, Board

BOARD_VARIABLES = uuid.UUID("61A9A3B7-7C3E-4F52-9D0B-4E2A835C17F6")
SCREENS = ROOT / "build" / "screens"

pytestmark = pytest.mark.skipif(
    not hasattr(Board, "store_variable") or not (ROOT / "boot" / "post" / "boot_flow_table.cpp").exists(),
    reason="F8 reaches the boot menu through the boot-flow table")


def choose(board, downs: int) -> str:
    """Starts the board again, opens the boot menu with F8, takes the entry `downs` rows down and
    gives the option that booted first after it."""
    board.start(fresh=False)
    board.wait_for_log(r"waiting \d+ tenths of a second")
    board.press("f8")
    board.wait_for_log(r"boot menu: \d+ entries")
    time.sleep(1.5)
    SCREENS.mkdir(parents=True, exist_ok=True)
    for _ in range(downs):
        board.press("down")
        time.sleep(0.4)
    board.screenshot(SCREENS / f"boot_menu_{downs}.png")
    board.press("ret")
    found = board.wait_for_log(rf"boot menu: Success, entry {downs} chosen\s*\nboot: (Boot[0-9A-Fa-f]{{4}})")
    board.stop()
    return found.group(1).upper()


def test_each_boot_menu_entry_starts_its_own_program(board):
    # The board makes 0100, 0101 and 0102 in that order; the menu lists BootOrder's order.
    board.wait_for_log(r"boot: Boot0100")
    board.stop()
    board.store_variable("BoardBootOrder", BOARD_VARIABLES, struct.pack("<3H", 0x0102, 0x0100, 0x0101))
    board.store_variable("BoardTimeout", BOARD_VARIABLES, struct.pack("<H", 5))
    assert [choose(board, downs) for downs in range(3)] == ["BOOT0102", "BOOT0100", "BOOT0101"]
