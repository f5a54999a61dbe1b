"""The boot flow on the reference board: BootNext once, then BootOrder past a missing loader to
the firmware's shell, which is started with its BootCurrent and load options."""


def test_boot_next_runs_once_then_boot_order_boots_the_shell(board, tmp_path):
    board.wait_for_log(r"launcher: created the board's boot options")
    board.wait_for_log(r"boot: Boot0102")
    board.wait_for_log(r"boot: Boot0101\s*\n.*boot: the image does not load")
    board.wait_for_log(r"boot: Boot0100")
    log = board.log()
    assert log.index("boot: Boot0102") < log.index("boot: Boot0101") < log.index("boot: Boot0100")
    assert log.count("boot: Boot0102") == 1
    board.screenshot(tmp_path / "shell.png")
    assert board.variable("BootNext") is None
