"""Drives the emulated board as a person would: keys, pointer, screenshots, and what the
board keeps (variables, files on the stick, the debug log). Waits are for states, each with
a deadline that only bounds a failure."""

from __future__ import annotations

import json
import pathlib
import re
import socket
import struct
import subprocess
import sys
import tempfile
import time
import uuid

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT))

from tools.emulator.machine import Machine  # noqa: E402

FIRMWARE_DIR = ROOT / "build" / "firmware"
EFI_GLOBAL_VARIABLE = uuid.UUID("8BE4DF61-93CA-11D2-AA0D-00E098032B8C")


class BoardError(AssertionError):
    pass


class Qmp:
    """A minimal QMP client over a unix socket."""

    def __init__(self, path: pathlib.Path, deadline: float = 30.0):
        end = time.monotonic() + deadline
        while True:
            try:
                self.sock = socket.socket(socket.AF_UNIX)
                self.sock.connect(str(path))
                break
            except OSError:
                self.sock.close()
                if time.monotonic() > end:
                    raise BoardError(f"no QMP socket at {path}")
                time.sleep(0.05)
        self.reader = self.sock.makefile("r")
        self._read()  # greeting
        self.execute("qmp_capabilities")

    def _read(self) -> dict:
        while True:
            line = self.reader.readline()
            if not line:
                raise BoardError("QMP closed")
            message = json.loads(line)
            if "event" not in message:
                return message

    def execute(self, command: str, **arguments) -> dict:
        request = {"execute": command}
        if arguments:
            request["arguments"] = arguments
        self.sock.sendall((json.dumps(request) + "\n").encode())
        reply = self._read()
        if "error" in reply:
            raise BoardError(f"QMP {command}: {reply['error']}")
        return reply.get("return", {})

    def close(self) -> None:
        self.sock.close()


class Board:
    """One emulated board with a state folder of its own."""

    def __init__(self, state_dir: pathlib.Path | None = None, usb_files: list[pathlib.Path] | None = None,
                 extra_args: list[str] | None = None, firmware_dir: pathlib.Path = FIRMWARE_DIR):
        self._tmp = None if state_dir else tempfile.TemporaryDirectory(prefix="vemo-board-")
        self.state_dir = pathlib.Path(state_dir or self._tmp.name)
        self.qmp_path = self.state_dir / "qmp.sock"
        self.machine = Machine(firmware_dir=firmware_dir, state_dir=self.state_dir, usb_files=usb_files or [],
                               display="none", qmp_socket=self.qmp_path, extra_args=extra_args or [])
        self.process: subprocess.Popen | None = None
        self.qmp: Qmp | None = None

    # Life cycle ---------------------------------------------------------------------------

    def start(self, fresh: bool = True) -> "Board":
        self.machine.prepare(fresh=fresh)
        self.process = self.machine.start(log_to=self.state_dir / "qemu.log")
        self.qmp = Qmp(self.qmp_path)
        return self

    def stop(self) -> None:
        if self.qmp:
            try:
                self.qmp.execute("quit")
            except (BoardError, OSError):
                pass
            self.qmp.close()
            self.qmp = None
        if self.process:
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self.process = None

    def __enter__(self) -> "Board":
        return self.start()

    def __exit__(self, *exc) -> None:
        self.stop()
        if self._tmp:
            self._tmp.cleanup()

    # What the board says -------------------------------------------------------------------

    def log(self) -> str:
        return self.machine.debug_log.read_bytes().decode("ascii", "replace")

    def wait_for_log(self, pattern: str, deadline: float = 90.0) -> re.Match:
        """Waits until the debug log has a line that matches; fails if the board stops first."""
        expression = re.compile(pattern, re.MULTILINE)
        end = time.monotonic() + deadline
        while True:
            found = expression.search(self.log())
            if found:
                return found
            if self.process and self.process.poll() is not None:
                raise BoardError(f"the board stopped before the log said /{pattern}/:\n{self.log()[-3000:]}")
            if time.monotonic() > end:
                raise BoardError(f"the log never said /{pattern}/:\n{self.log()[-3000:]}")
            time.sleep(0.1)

    def screenshot(self, path: pathlib.Path) -> pathlib.Path:
        self.qmp.execute("screendump", filename=str(path), format="png")
        return path

    def wait_for_pixel(self, path: pathlib.Path, point: tuple[int, int], colour: tuple[int, int, int],
                       deadline: float = 90.0):
        """Takes screenshots into path until the pixel at point has the colour; the last one, as
        an RGB image."""
        from PIL import Image

        end = time.monotonic() + deadline
        while time.monotonic() < end:
            image = Image.open(self.screenshot(path)).convert("RGB")
            if image.getpixel(point) == colour:
                return image
            time.sleep(1)
        raise BoardError(f"the screen never showed {colour} at {point} (last screen: {path})")

    # Input ---------------------------------------------------------------------------------

    def press(self, *keys: str) -> "Board":
        """Presses keys by QEMU key names ("delete", "f2", "ret", "a" ...), one after another."""
        for key in keys:
            self.qmp.execute("send-key", keys=[{"type": "qcode", "data": key}])
        return self

    def point(self, x: int, y: int, screen=(1024, 768)) -> "Board":
        scale = lambda value, size: value * 0x7FFF // (size - 1)  # noqa: E731
        self.qmp.execute("input-send-event", events=[
            {"type": "abs", "data": {"axis": "x", "value": scale(x, screen[0])}},
            {"type": "abs", "data": {"axis": "y", "value": scale(y, screen[1])}}])
        return self

    def click(self, x: int, y: int) -> "Board":
        self.point(x, y)
        for down in (True, False):
            self.qmp.execute("input-send-event", events=[{"type": "btn", "data": {"down": down, "button": "left"}}])
        return self

    # What the board keeps ------------------------------------------------------------------

    def variables(self) -> dict[tuple[uuid.UUID, str], bytes]:
        return read_variable_store((self.state_dir / "vars.fd").read_bytes())

    def variable(self, name: str, guid: uuid.UUID = EFI_GLOBAL_VARIABLE) -> bytes | None:
        return self.variables().get((guid, name))

    def store_variable(self, name: str, guid: uuid.UUID, data: bytes, attributes: int = 7) -> None:
        """Writes a variable into the stopped board's store, as the firmware would have kept it;
        an earlier copy of the same variable is marked deleted."""
        path = self.state_dir / "vars.fd"
        path.write_bytes(write_variable_record(path.read_bytes(), name, guid, data, attributes))

    def delete_variable(self, name: str, guid: uuid.UUID) -> None:
        """Marks a variable of the stopped board's store deleted."""
        path = self.state_dir / "vars.fd"
        image = bytearray(path.read_bytes())
        records, _, _ = _variable_records(bytes(image))
        for offset, state, other_name, other_guid, _ in records:
            if state in _LIVE_STATES and (other_name, other_guid) == (name, guid):
                image[offset + 2] = _DELETED
        path.write_bytes(bytes(image))

    def usb_files(self) -> list[str]:
        """The names in the stick's root folder."""
        listing = subprocess.run(["mdir", "-b", "-i", str(self.state_dir / "usb.img"), "::"], capture_output=True,
                                 text=True)
        return [line.removeprefix("::/") for line in listing.stdout.splitlines() if line.strip()]

    def usb_file(self, name: str) -> bytes:
        """A file from the stick, as the board left it."""
        copy = subprocess.run(["mcopy", "-n", "-i", str(self.state_dir / "usb.img"), f"::/{name}", "-"], capture_output=True)
        if copy.returncode != 0:
            raise BoardError(f"no file {name} on the stick: {copy.stderr.decode().strip()}")
        return copy.stdout


_RECORD = struct.Struct("<HBBIQ16sIII16s")
_LIVE_STATES = (0x3F, 0x3E)  # added, or added while its replacement was being written
_DELETED = 0x3D


def probe_firmware(folder: pathlib.Path, program: str) -> pathlib.Path:
    """A firmware folder in which a test program of the build starts in the launcher's place:
    the board's volume with that program as Launcher.efi."""
    probe = FIRMWARE_DIR / program
    if not probe.exists():
        raise BoardError(f"{probe} is missing: build the firmware first (./test builds it)")
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "VemoBoard.fv").write_bytes((FIRMWARE_DIR / "VemoBoard.fv").read_bytes())
    (folder / "Launcher.efi").write_bytes(probe.read_bytes())
    return folder


def _variable_records(image: bytes):
    """(offset, state, name, guid, data) of each record of the store, and the end of the records."""
    header_length = struct.unpack_from("<H", image, 0x30)[0]
    store = header_length
    size = struct.unpack_from("<I", image, store + 16)[0]
    offset, end = store + 28, store + size
    records = []
    while offset + _RECORD.size <= end:
        start_id, state, _, _, _, _, _, name_size, data_size, guid = _RECORD.unpack_from(image, offset)
        if start_id != 0x55AA:
            break
        name_at = offset + _RECORD.size
        data_at = name_at + name_size
        name = image[name_at:name_at + name_size].decode("utf-16-le").rstrip("\0")
        records.append((offset, state, name, uuid.UUID(bytes_le=guid), image[data_at:data_at + data_size]))
        offset = (data_at + data_size + 3) & ~3
    return records, offset, end


def write_variable_record(image: bytes, name: str, guid: uuid.UUID, data: bytes, attributes: int) -> bytes:
    records, free, end = _variable_records(image)
    encoded = (name + "\0").encode("utf-16-le")
    record = _RECORD.pack(0x55AA, 0x3F, 0, attributes, 0, bytes(16), 0, len(encoded), len(data), guid.bytes_le)
    record += encoded + data
    if free + len(record) > end or image[free:free + len(record)] != b"\xff" * len(record):
        raise BoardError("no free room in the variable store")
    out = bytearray(image)
    for offset, state, other_name, other_guid, _ in records:
        if state in _LIVE_STATES and (other_name, other_guid) == (name, guid):
            out[offset + 2] = _DELETED
    out[free:free + len(record)] = record
    return bytes(out)


def read_variable_store(image: bytes) -> dict[tuple[uuid.UUID, str], bytes]:
    """The live variables of the firmware's variable store (a firmware volume holding an
    authenticated variable store: a store header, then 4-byte aligned variable records)."""
    header_length = struct.unpack_from("<H", image, 0x30)[0]
    store = header_length
    size = struct.unpack_from("<I", image, store + 16)[0]
    offset, end = store + 28, store + size
    variables: dict[tuple[uuid.UUID, str], bytes] = {}
    record = struct.Struct("<HBBIQ16sIII16s")
    while offset + record.size <= end:
        start_id, state, _, _, _, _, _, name_size, data_size, guid = record.unpack_from(image, offset)
        if start_id != 0x55AA:
            break
        name_at = offset + record.size
        data_at = name_at + name_size
        if state in (0x3F, 0x3E):  # added, or added while its replacement was being written
            name = image[name_at:name_at + name_size].decode("utf-16-le").rstrip("\0")
            variables[(uuid.UUID(bytes_le=guid), name)] = image[data_at:data_at + data_size]
        offset = (data_at + data_size + 3) & ~3
    return variables
