"""The product as stock firmware loads it: dispatched from the board's volume, reading its own
setup data and strings, installing its protocols in place of the stock form browser."""


def test_driver_starts_from_the_board_volume(board):
    board.wait_for_log(r"launcher: dispatched the board volume .*: Success")
    board.wait_for_log(r"setup: read the setup data .*")
    board.wait_for_log(r"setup: registered the driver's strings")
    board.wait_for_log(r"setup: removed the stock Form Browser 2")
    board.wait_for_log(r"setup: installed the POST display, Form Browser 2 and boot-logo status protocols")
    log = board.log()
    assert log.index("board: driver started") < log.index("setup: read the setup data")
