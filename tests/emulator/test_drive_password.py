"""A drive with passwords on the reference board: after a reset it is locked, and POST asks for
its password. Three wrong user passwords lead to the master password, which unlocks it."""

import struct
import time

from test_boot import type_text

DRIVE_GUID = "5a1e0c3d-7b42-4e19-9c61-0f8d2b4471a3"


def digest(password: str) -> int:
    """The stand-in drive's digest of a password in the drive's own form."""
    data = password.upper().encode("ascii").ljust(33, b"\0")
    value = 0xCBF29CE484222325
    for byte in data:
        value = ((value ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return value


def test_three_wrong_user_passwords_lead_to_the_master_password(board):
    board.wait_for_log(r"board: secure drive without a password")
    board.wait_for_log(r"boot: Boot0100")
    # The drive keeps its passwords over a reset; the shell gives it a user and a master one.
    stored = struct.pack("<QQ", digest("userpw1"), digest("masterpw")).hex()
    time.sleep(3)
    type_text(board, f"setvar VemoSecureDrive -guid {DRIVE_GUID} -nv -bs ={stored}")
    board.press("ret")
    time.sleep(1)
    type_text(board, "reset")
    board.press("ret")

    board.wait_for_log(r"board: secure drive locked")
    board.wait_for_log(r"hdd: asking for the password of HDD0:Vemo Secure Disk")
    time.sleep(1)
    for wrong in ("wrong1", "wrong2", "wrong3"):
        type_text(board, wrong)
        board.press("ret")
        time.sleep(0.5)
        board.press("ret")  # "Invalid Password"
        time.sleep(0.5)
    type_text(board, "masterpw")
    board.press("ret")
    board.wait_for_log(r"board: drive unlocked with the master password")
    log = board.log()
    assert log.count("board: drive refused a user password") == 3
    assert "board: drive refused a master password" not in log
