"""The real consumers of what the tools build: the emulator's stock firmware takes a volume through
its DXE services and the string package list through its HII database. A small probe application
reports what the firmware answered on the debug port."""

import shutil
import subprocess
from pathlib import Path

import pytest
from conftest import REPO

import fv
import setupdata
import strings
from vemo_build import parse_guid

PROBE = Path(__file__).parent / "emulator_probe"
COMPILER = shutil.which("x86_64-w64-mingw32-gcc")
QEMU = shutil.which("qemu-system-x86_64")
OVMF = Path("/usr/share/OVMF")
DRIVER_FILE = "3B62E08D-C74E-4DB9-B625-E1FA403D2747"  # also in probe_app.c
FREESTANDING = "-O1 -nostdlib -static -ffreestanding -mno-red-zone -fno-stack-protector -Wl,-e,efi_main".split()

pytestmark = pytest.mark.skipif(
    not (COMPILER and QEMU and (OVMF / "OVMF_CODE_4M.fd").exists()), reason="needs MinGW-w64, QEMU and OVMF"
)


def compile_image(output: Path, subsystem: int, *sources: Path) -> Path:
    subprocess.run([COMPILER, *FREESTANDING, f"-Wl,--subsystem,{subsystem}", "-o", output, *sources], check=True)
    return output


def board_setup_data() -> bytes:
    return setupdata.section_payload(setupdata.read_source(REPO / "board/forms/setup.vsd", REPO / "resources/strings"))


def build_probe(tmp_path: Path) -> Path:
    """The probe application with a volume holding the probe driver and the board's setup data."""
    driver = compile_image(tmp_path / "driver.efi", 11, PROBE / "probe_driver.c")
    files = [
        fv.FfsFile(
            parse_guid(DRIVER_FILE),
            "driver",
            [
                fv.Section("pe32", driver.read_bytes()),
                fv.Section("depex", fv.DEPEX_EXPRESSIONS["TRUE"]),
                fv.Section("freeform", board_setup_data()),
                fv.Section("ui", "VemoSetup\0".encode("utf-16-le")),
            ],
        )
    ]
    volume = tmp_path / "board.fv"
    volume.write_bytes(fv.build_volume(files, None, parse_guid("11111111-2222-3333-4444-555555555555")))
    linked = link_blob(tmp_path / "volume.S", volume, "gVolumeStart", "gVolumeEnd")
    return compile_image(tmp_path / "probe.efi", 10, PROBE / "probe_app.c", linked)


def link_blob(source: Path, blob: Path, start: str, end: str) -> Path:
    source.write_text(f'.section .rdata\n.balign 8\n.global {start}, {end}\n{start}: .incbin "{blob}"\n{end}:\n')
    return source


def run_emulator(tmp_path: Path, application: Path) -> list[str]:
    boot = tmp_path / "esp/EFI/BOOT"
    boot.mkdir(parents=True)
    shutil.copy(application, boot / "BOOTX64.EFI")
    variables = tmp_path / "vars.fd"
    shutil.copy(OVMF / "OVMF_VARS_4M.fd", variables)
    log = tmp_path / "debug.log"
    subprocess.run(
        [QEMU, "-machine", "q35", "-m", "512", "-display", "none", "-nodefaults", "-no-reboot",
         "-drive", f"if=pflash,format=raw,readonly=on,file={OVMF / 'OVMF_CODE_4M.fd'}",
         "-drive", f"if=pflash,format=raw,file={variables}", "-drive", f"format=raw,file=fat:rw:{tmp_path / 'esp'}",
         "-debugcon", f"file:{log}", "-global", "isa-debugcon.iobase=0x402"],
        check=True, timeout=120, capture_output=True,
    )  # fmt: skip
    return [line for line in log.read_bytes().decode("ascii", "replace").splitlines() if line.startswith("probe:")]


def test_stock_firmware_dispatches_the_volume_and_reads_its_sections(tmp_path):
    lines = run_emulator(tmp_path, build_probe(tmp_path))
    setup_data, ui = board_setup_data(), "VemoSetup".encode("utf-16-le")
    freeform = f"size {len(setup_data):08X} begins {setup_data[:16].hex().upper()}"
    assert lines == [
        "probe: process 0000000000000000",
        "probe: driver dispatched",
        "probe: dispatch 0000000000000000",
        "probe: volume protocol 0000000000000000",
        f"probe: section freeform status 0000000000000000 {freeform}",
        f"probe: section ui status 0000000000000000 size 00000014 begins {ui[:16].hex().upper()}",
        "probe: done",
    ]


def utf16_units(text: str) -> str:
    return " ".join(f"{unit:04X}" for unit in memoryview(text.encode("utf-16-le")).cast("H"))


def test_stock_firmware_takes_the_string_package_list(tmp_path):
    _, package_list = strings.compile_strings(REPO / "resources/strings", strict=True)
    blob = tmp_path / "strings.hpk"
    blob.write_bytes(package_list)
    linked = link_blob(tmp_path / "strings.S", blob, "gPackageListStart", "gPackageListEnd")
    lines = run_emulator(tmp_path, compile_image(tmp_path / "probe.efi", 10, PROBE / "probe_hii.c", linked))

    names = {"en-US": "English", "fr-FR": "Français", "zh-cht": "中文 (繁體)", "chs": "中文 (简体)", "ja-JP": "日本語",
             "de-DE": "Deutsch", "es-ES": "Español", "ru-RU": "Русский"}  # fmt: skip
    not_found = f"{0x800000000000000E:016X}"
    assert lines == [
        "probe: new package list 0000000000000000",
        "probe: languages 0000000000000000",
        "probe: language list " + ";".join(names),
        *[
            f"probe: string {language} 0001 status {0:016X} text {utf16_units(name)}"
            for language, name in names.items()
        ],
        f"probe: string en-US 0012 status {0:016X} text {utf16_units('No option to boot to.')}",
        f"probe: string en-US 0002 status {not_found} text",
        "probe: set fr-FR 0077 0000000000000000",
        "probe: done",
    ]
