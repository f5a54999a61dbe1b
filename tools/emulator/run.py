"""Boots the reference board in QEMU: the body of ./run after the build."""

from __future__ import annotations

import argparse
import pathlib
import shutil
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2]))

from tools.emulator.machine import Machine, MachineError  # noqa: E402


def main() -> int:
    parser = argparse.ArgumentParser(prog="./run")
    parser.add_argument("--firmware", type=pathlib.Path, required=True)
    parser.add_argument("--state", type=pathlib.Path, required=True)
    parser.add_argument("--headless", action="store_true")
    parser.add_argument("--qmp", type=pathlib.Path)
    parser.add_argument("--usb", type=pathlib.Path)
    parser.add_argument("--fresh", action="store_true")
    parser.add_argument("qemu_args", nargs="*")
    args = parser.parse_args()

    usb_files = sorted(args.usb.iterdir()) if args.usb else []
    # A new stick carries the sample capsule in a folder of its own, for the flash utility.
    sample = args.firmware / "VM4024.CAP"
    stick_is_new = args.fresh or not (args.state / "usb.img").exists()
    if not args.usb and stick_is_new and sample.exists():
        folder = args.firmware / "stick" / "BIOS"
        folder.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(sample, folder / sample.name)
        usb_files = [folder]
    machine = Machine(firmware_dir=args.firmware, state_dir=args.state, usb_files=usb_files,
                      display="none" if args.headless else "auto", qmp_socket=args.qmp,
                      extra_args=args.qemu_args)
    try:
        machine.prepare(fresh=args.fresh)
    except MachineError as error:
        print(f"./run: {error}", file=sys.stderr)
        return 1
    print(f"booting; debug log: {machine.debug_log}")
    process = machine.start()
    try:
        return process.wait()
    except KeyboardInterrupt:
        process.terminate()
        return process.wait()


if __name__ == "__main__":
    sys.exit(main())
