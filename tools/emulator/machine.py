"""The emulated reference board: its state folder and the QEMU command that boots it.

One implementation, used by ./run and by the emulator tests.

State folder (default build/state), kept across resets and runs:
    vars.fd    the firmware's variable store (a copy of the stock empty store at first)
    flash.img  the board's flash: our firmware volume at offset 0, rewritten from the build
               only when the built volume has changed since it was last written
    usb.img    a FAT stick with the files given by --usb and the sample capsules
    debug.log  what the firmware and our driver print on the debug port
"""

from __future__ import annotations

import dataclasses
import hashlib
import os
import pathlib
import shutil
import socket
import subprocess

OVMF_CODE = pathlib.Path("/usr/share/OVMF/OVMF_CODE_4M.fd")
OVMF_VARS = pathlib.Path("/usr/share/OVMF/OVMF_VARS_4M.fd")
FLASH_SIZE = 16 * 1024 * 1024
USB_SIZE_MIB = 64
DEBUG_PORT = 0x402


class MachineError(Exception):
    """A reason the board cannot be started, in one line."""


@dataclasses.dataclass
class Machine:
    firmware_dir: pathlib.Path
    state_dir: pathlib.Path
    usb_files: list[pathlib.Path] = dataclasses.field(default_factory=list)
    display: str = "auto"  # "window", "vnc", "none" or "auto"
    qmp_socket: pathlib.Path | None = None
    extra_args: list[str] = dataclasses.field(default_factory=list)
    memory_mib: int = 2048

    @property
    def volume(self) -> pathlib.Path:
        return self.firmware_dir / "VemoBoard.fv"

    @property
    def launcher(self) -> pathlib.Path:
        return self.firmware_dir / "Launcher.efi"

    @property
    def debug_log(self) -> pathlib.Path:
        return self.state_dir / "debug.log"

    def prepare(self, fresh: bool = False) -> None:
        """Creates or refreshes the state folder."""
        for needed in (self.volume, self.launcher, OVMF_CODE, OVMF_VARS):
            if not needed.exists():
                raise MachineError(f"missing {needed}; build the firmware first")
        if fresh and self.state_dir.exists():
            shutil.rmtree(self.state_dir)
        self.state_dir.mkdir(parents=True, exist_ok=True)
        vars_fd = self.state_dir / "vars.fd"
        if not vars_fd.exists():
            shutil.copyfile(OVMF_VARS, vars_fd)
        self._refresh_flash()
        self._make_usb_stick()

    def _refresh_flash(self) -> None:
        flash = self.state_dir / "flash.img"
        stamp = self.state_dir / "flash.stamp"
        volume = self.volume.read_bytes()
        digest = hashlib.sha256(volume).hexdigest()
        if flash.exists() and stamp.exists() and stamp.read_text().strip() == digest:
            return
        if len(volume) > FLASH_SIZE:
            raise MachineError(f"{self.volume} is larger than the {FLASH_SIZE >> 20} MiB flash")
        flash.write_bytes(volume + b"\xff" * (FLASH_SIZE - len(volume)))
        stamp.write_text(digest + "\n")

    def _make_usb_stick(self) -> None:
        usb = self.state_dir / "usb.img"
        if usb.exists() and not self.usb_files:
            return
        with open(usb, "wb") as image:
            image.truncate(USB_SIZE_MIB * 1024 * 1024)
        _run(["mformat", "-i", str(usb), "-F", "-v", "VEMO_USB", "::"])
        for path in self.usb_files:
            _run(["mcopy", "-i", str(usb), "-s", "-o", str(path), "::"])

    def command(self) -> list[str]:
        state = self.state_dir
        args = [
            "qemu-system-x86_64", "-machine", "q35", "-m", str(self.memory_mib), "-smp", "2",
            "-drive", f"if=pflash,format=raw,unit=0,readonly=on,file={OVMF_CODE}",
            "-drive", f"if=pflash,format=raw,unit=1,file={state / 'vars.fd'}",
            "-kernel", str(self.launcher),
            "-drive", f"if=none,id=vemoflash,format=raw,file={state / 'flash.img'}",
            "-device", "virtio-blk-pci,drive=vemoflash",
            "-device", "qemu-xhci,id=xhci",
            "-drive", f"if=none,id=vemousb,format=raw,file={state / 'usb.img'}",
            "-device", "usb-storage,bus=xhci.0,drive=vemousb,removable=on",
            "-device", "usb-tablet,bus=xhci.0",
            "-vga", "none", "-device", "ramfb",
            "-debugcon", f"file:{state / 'debug.log'}", "-global", f"isa-debugcon.iobase={DEBUG_PORT:#x}",
            "-serial", f"file:{state / 'serial.log'}",
            "-net", "none",
        ]
        args += self._display_args()
        if self.qmp_socket:
            args += ["-qmp", f"unix:{self.qmp_socket},server=on,wait=off"]
        return args + self.extra_args

    def _display_args(self) -> list[str]:
        mode = self.display
        if mode == "auto":
            mode = "window" if os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY") else "vnc"
        if mode == "window":
            return []
        if mode == "vnc":
            display = free_vnc_display()
            print(f"no display: VNC on 127.0.0.1:{5900 + display} (display :{display})")
            return ["-display", "none", "-vnc", f"127.0.0.1:{display}"]
        return ["-display", "none"]

    def start(self, log_to: pathlib.Path | None = None) -> subprocess.Popen:
        """Starts QEMU in the background; the debug log starts empty."""
        self.debug_log.write_bytes(b"")
        out = open(log_to, "wb") if log_to else subprocess.DEVNULL
        return subprocess.Popen(self.command(), stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)


def free_vnc_display() -> int:
    for display in range(0, 50):
        with socket.socket() as probe:
            if probe.connect_ex(("127.0.0.1", 5900 + display)) != 0:
                return display
    raise MachineError("no free VNC port on 127.0.0.1")


def _run(command: list[str]) -> None:
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise MachineError(f"{command[0]} failed: {result.stderr.strip()}")
