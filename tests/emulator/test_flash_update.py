"""The update path on the emulated board, before the flash pages exist: an application (not part
of the product) reads the sample capsule from the stick, finds the flash service's driver in the
capsule's nested LZMA volume through the platform's extraction, starts it, has it refuse an
altered copy and accept the capsule, and writes the capsule to the flash part."""

import struct
import time
import uuid

from harness import FIRMWARE_DIR, Board, probe_firmware

PROBE_VARIABLE = uuid.UUID("5E2C7A19-4B83-4D6F-A057-1C9E3B62D408")
OUTER_HEADER_SIZE = 32
IMAGE_SIZE = 16 << 20


def test_the_sample_capsule_is_judged_and_written_by_its_own_driver(tmp_path):
    firmware = probe_firmware(tmp_path / "firmware", "FlashProbe.efi")
    capsule = FIRMWARE_DIR / "VM4024.CAP"
    state = tmp_path / "state"
    with Board(state_dir=state, firmware_dir=firmware, usb_files=[capsule]) as board:
        figures = None
        end = time.monotonic() + 200
        while figures is None and time.monotonic() < end:
            time.sleep(2)
            figures = board.variable("FlashProbe", PROBE_VARIABLE)
        flash = (board.state_dir / "flash.img").read_bytes()

    assert figures is not None and len(figures) == 40
    size, found, started, good, altered, written, progress = struct.unpack_from("<7I", figures)
    version = figures[28:36].decode("utf-16-le")
    assert size == IMAGE_SIZE + OUTER_HEADER_SIZE
    assert (found, started) == (0, 0)
    assert altered != 0 and good == 0
    assert version == "4024"
    assert written == 0 and progress == IMAGE_SIZE // 0x10000
    assert flash == capsule.read_bytes()[OUTER_HEADER_SIZE:]

    # After the reset the board runs the written image, and names its version.
    board = Board(state_dir=state)
    try:
        board.start(fresh=False)
        board.wait_for_log(r"board: firmware version 1\.00\.4024 ")
    finally:
        board.stop()
