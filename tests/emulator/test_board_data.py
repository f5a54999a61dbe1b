"""The board's processor, memory, sensor and hardware-monitor stand-ins on the platform: a program
in the launcher's place reads them through the front end's board-data providers, programs a
chassis fan curve through the fan programming, and reads the registers and the fan back."""

import struct
import time
import uuid

from harness import Board, BoardError, probe_firmware

PROBE_VARIABLE = uuid.UUID("2B8E4C61-73A9-4D15-8F02-6C3DA157E944")
SENSORS_VARIABLE = uuid.UUID("7D3C2A91-4E5B-4F60-9A18-2C6E510BD437")


def wait_for_variable(board, name, guid, deadline=120.0):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        value = board.variable(name, guid)
        if value is not None:
            return value
        time.sleep(1)
    raise BoardError(f"the probe never wrote {name}:\n{board.log()[-3000:]}")


def test_the_board_data_stand_ins_answer_and_the_fans_follow_their_curve(tmp_path):
    firmware = probe_firmware(tmp_path / "firmware", "BoardDataProbe.efi")
    board = Board(firmware_dir=firmware)
    try:
        board.machine.prepare(fresh=True)
        # A CPU held at 85.3 degrees; every other reading drifts on its own.
        board.store_variable("BoardSensors", SENSORS_VARIABLE, struct.pack("<iiIIIIII", 853, 0, 0, 0, 0, 0, 0, 0))
        board.start(fresh=False)
        figures = wait_for_variable(board, "BoardDataProbe", PROBE_VARIABLE)
        log = board.log()
    finally:
        board.stop()

    (sensors, door, dimm, _, clock, memory, cpu_temperature, rail12, board_first, board_later, fan_on_curve,
     fan_full, *registers) = struct.unpack("<BBBBIIIIiiII4B", figures)
    assert (sensors, door, dimm) == (1, 1, 1)
    assert 3500 < clock < 3700 and memory == 16384
    assert cpu_temperature == 85
    assert 11900 < rail12 < 12300
    assert board_first != board_later, "the board temperature should drift by itself"
    # Start 20, full speed 75, first slope 51/30 = 1 5/8, then 102/25 = 4: a change of 19 eighths.
    assert registers == [20, 75, 0x0D, 0x80 | 19]
    assert 0 < fan_on_curve < fan_full == 1600
    assert "board: hwm 0:69=14" in log and "board: hwm 0:6b=ff" in log
