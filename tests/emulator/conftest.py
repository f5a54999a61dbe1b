import pathlib
import sys

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from harness import FIRMWARE_DIR, Board  # noqa: E402


@pytest.fixture
def board():
    if not (FIRMWARE_DIR / "VemoBoard.fv").exists():
        pytest.fail("build the firmware first (./test builds it)")
    with Board() as running:
        yield running
