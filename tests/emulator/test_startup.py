"""The product as stock firmware loads it: dispatched from the board's volume, reading its own
setup data and strings, installing its protocols in place of the stock form browser."""

import json
import shutil
import subprocess
import sys

from harness import FIRMWARE_DIR, ROOT, Board


def test_driver_starts_from_the_board_volume(board):
    board.wait_for_log(r"launcher: dispatched the board volume .*: Success")
    board.wait_for_log(r"setup: read the setup data .*")
    board.wait_for_log(r"setup: registered the driver's strings")
    board.wait_for_log(r"setup: removed the stock Form Browser 2")
    board.wait_for_log(r"setup: installed the POST display, Form Browser 2 and boot-logo status protocols")
    log = board.log()
    assert log.index("board: driver started") < log.index("setup: read the setup data")


def test_a_volume_without_setup_data_leaves_nothing_installed(tmp_path):
    firmware = tmp_path / "firmware"
    firmware.mkdir()
    shutil.copy(FIRMWARE_DIR / "Launcher.efi", firmware)
    manifest = json.loads((ROOT / "build" / "fw" / "generated" / "board" / "volume.json").read_text())
    for file in manifest["files"]:
        if "sections" in file:
            file["sections"] = [section for section in file["sections"] if section["type"] != "freeform"]
    (firmware / "volume.json").write_text(json.dumps(manifest))
    subprocess.run([sys.executable, str(ROOT / "tools" / "fv.py"), "--manifest", str(firmware / "volume.json"),
                    "--output", str(firmware / "VemoBoard.fv")], check=True)

    with Board(state_dir=tmp_path / "state", firmware_dir=firmware) as board:
        board.wait_for_log(r"setup: the entry failed and was undone: Not Found")
        board.wait_for_log(r"launcher: boot flow returned Not Found")
        assert "installed the POST display" not in board.log()
