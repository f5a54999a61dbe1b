"""Boot options as setup's save leaves them, after a reset: a disabled option is not booted and
stays disabled, and a deleted option does not come back. (No screen reaches the save yet; the
host tests drive the save itself and check what it writes.)"""

import struct
import uuid

from harness import EFI_GLOBAL_VARIABLE

BOARD_VARIABLES = uuid.UUID("61A9A3B7-7C3E-4F52-9D0B-4E2A835C17F6")
LOAD_OPTION_ACTIVE = 0x1


def order(data: bytes) -> list[int]:
    return list(struct.unpack(f"<{len(data) // 2}H", data))


def test_a_disabled_and_a_deleted_option_hold_after_a_reset(board):
    board.wait_for_log(r"boot: Boot0100")
    board.stop()
    # What saving "Board missing loader" disabled and "Board one-time shell" deleted writes.
    missing = bytearray(board.variable("Boot0101"))
    missing[0] &= ~LOAD_OPTION_ACTIVE
    board.store_variable("Boot0101", EFI_GLOBAL_VARIABLE, bytes(missing))
    board.delete_variable("Boot0102", EFI_GLOBAL_VARIABLE)
    kept = [n for n in order(board.variable("BoardBootOrder", BOARD_VARIABLES)) if n != 0x0102]
    board.store_variable("BoardBootOrder", BOARD_VARIABLES, struct.pack(f"<{len(kept)}H", *kept))

    for _ in range(2):  # and once more, after the boot flow has seen it
        board.start(fresh=False)
        board.wait_for_log(r"boot: Boot0100")
        log = board.log()
        board.stop()
        assert "boot: Boot0101" not in log and "boot: Boot0102" not in log
        assert board.variable("Boot0101")[0] & LOAD_OPTION_ACTIVE == 0
        assert board.variable("Boot0102") is None
        kept = order(board.variable("BoardBootOrder", BOARD_VARIABLES))
        assert 0x0102 not in kept and kept.index(0x0100) < kept.index(0x0101)
