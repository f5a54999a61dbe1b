"""Shared fixtures of the build-tool tests: the tools folder on the import path, and a runner for
the tools' command lines."""

import subprocess
import sys
from pathlib import Path

import pytest

REPO = Path(__file__).resolve().parents[2]
TOOLS = REPO / "tools"
sys.path.insert(0, str(TOOLS))


def run_cli(tool: str, *arguments) -> subprocess.CompletedProcess:
    return subprocess.run(
        [sys.executable, str(TOOLS / tool), *map(str, arguments)], capture_output=True, text=True, check=False
    )


@pytest.fixture
def write(tmp_path):
    """Writes text files under tmp_path: write({"a.txt": "..."}) returns tmp_path."""

    def write_files(files: dict[str, str]) -> Path:
        for name, text in files.items():
            path = tmp_path / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        return tmp_path

    return write_files
