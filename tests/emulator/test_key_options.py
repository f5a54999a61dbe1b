"""Key#### on the reference board: Ctrl+B bound to the one-time shell boots it during the wait,
and no longer once that Boot#### has changed."""

import struct
import uuid
import zlib

from harness import EFI_GLOBAL_VARIABLE

BOARD_VARIABLES = uuid.UUID("61A9A3B7-7C3E-4F52-9D0B-4E2A835C17F6")

CONTROL_PRESSED = 1 << 9
ONE_KEY = 1 << 30
ONE_TIME_SHELL = 0x0102


def key_option(boot_option: bytes, number: int, character: str) -> bytes:
    head = struct.pack("<IIH", ONE_KEY | CONTROL_PRESSED, zlib.crc32(boot_option), number)
    return head + struct.pack("<HH", 0, ord(character))


def run_once(board, press_key: bool) -> str:
    """Starts the board again, presses Ctrl+B during the boot wait, and gives this run's log up
    to the shell of BootOrder."""
    board.start(fresh=False)
    board.wait_for_log(r"waiting \d+ tenths of a second")
    if press_key:
        board.qmp.execute("send-key", keys=[{"type": "qcode", "data": "ctrl"}, {"type": "qcode", "data": "b"}])
    board.wait_for_log(r"boot: Boot0100")
    log = board.log()
    board.stop()
    return log


def test_a_key_option_boots_its_option_until_that_option_changes(board):
    board.wait_for_log(r"boot: Boot0100")
    board.stop()
    shell = board.variable("Boot0102")
    board.store_variable("Key0001", EFI_GLOBAL_VARIABLE, key_option(shell, ONE_TIME_SHELL, "b"))
    board.store_variable("BoardTimeout", BOARD_VARIABLES, struct.pack("<H", 5))

    log = run_once(board, press_key=True)
    assert "a key asked for flow 10" in log
    assert log.index("boot: Boot0102") < log.index("boot: Boot0101")

    changed = shell.replace("one-time".encode("utf-16-le"), "one-shot".encode("utf-16-le"))
    assert changed != shell
    board.store_variable("Boot0102", EFI_GLOBAL_VARIABLE, changed)
    log = run_once(board, press_key=True)
    assert "boot: Boot0102" not in log
    assert "boot: Boot0101" in log
