"""The boot flow on the reference board: BootNext once, then BootOrder past a missing loader to
the firmware's shell, which is started with its BootCurrent and load options."""

import struct
import time


def test_boot_next_runs_once_then_boot_order_boots_the_shell(board):
    board.wait_for_log(r"launcher: created the board's boot options")
    board.wait_for_log(r"boot: Boot0102")
    board.wait_for_log(r"boot: Boot0101\s*\n.*boot: the image does not load")
    board.wait_for_log(r"boot: Boot0100")
    log = board.log()
    assert log.index("boot: Boot0102") < log.index("boot: Boot0101") < log.index("boot: Boot0100")
    assert log.count("boot: Boot0102") == 1
    assert board.variable("BootNext") is None
    # The shell's load options tell it to save BootCurrent to the stick: name size, data size,
    # name, vendor, attributes, data.
    # The file's name can reach the stick before its data does: wait for both.
    saved = b""
    for _ in range(100):
        if "BootCurrent.bin" in board.usb_files():
            saved = board.usb_file("BootCurrent.bin")
            if len(saved) >= 8:
                break
        time.sleep(0.1)
    name_size, data_size = struct.unpack_from("<II", saved)
    assert saved[8:8 + name_size].decode("utf-16-le") == "BootCurrent\0"
    assert struct.unpack_from("<H", saved, 8 + name_size + 16 + 4) == (0x0100,) and data_size == 2


def type_text(board, text):
    names = {" ": "spc", "-": "minus", "=": "equal"}
    previous = None
    for character in text:
        # A key sent again too soon after itself, or any key sent too fast, is lost now and then.
        time.sleep(0.4 if character == previous else 0.25)
        keys = [{"type": "qcode", "data": names.get(character, character.lower())}]
        if character.isupper():
            keys.insert(0, {"type": "qcode", "data": "shift"})
        board.qmp.execute("send-key", keys=keys)
        previous = character


def test_a_timeout_of_all_ones_waits_for_a_key(board):
    """The shell sets the timeout to 0xFFFF and resets; the next boot waits until DEL."""
    board.wait_for_log(r"boot: Boot0100")
    time.sleep(3)
    type_text(board, "setvar Timeout -nv -bs -rt =ffff")
    board.press("ret")
    time.sleep(1)
    type_text(board, "reset")
    board.press("ret")
    board.wait_for_log(r"(?s)boot: Boot0100.*waiting 65535 tenths of a second for a key")
    time.sleep(12)
    assert board.log().count("boot: Boot0101") == 1
    board.press("delete")
    board.wait_for_log(r"setup was asked for")
    # Setup opens; leaving it lets the boot go on.
    board.wait_for_log(r"setup: graphical session at")
    board.press("esc")
    board.wait_for_log(r"(?s)setup was asked for.*boot: Boot0101")
