"""Other drivers' forms as the running firmware publishes them: the setup data build reads every
form set of the HII database, and each of the platform-setup class parses without fault."""

import re
import uuid

from harness import Board

NETWORK = ["-netdev", "user,id=n0,restrict=on", "-device", "virtio-net-pci,netdev=n0"]

# The platform-setup form sets of the stock firmware with a network card, by form-set GUID.
PLATFORM_FORM_SETS = {
    "5DAF50A5-EA81-4DE2-8F9B-CABDA9CF5C14": "secure boot",
    "2A46715F-3581-4A55-8E73-2B769AAA30C5": "RAM disk",
    "B0EAE4F8-9A04-4C6D-A748-793DAA0F65DF": "TLS",
    "7235C51C-0C80-4CAB-87AC-3B084A6304B1": "the platform's own",
    "4B47D616-A8D6-4552-9D44-CCAD2E0F4CF9": "iSCSI",
    "D79DF6B0-EF44-43BD-9797-43E93BCF5FA8": "VLAN",
    "9B942747-154E-4D29-A436-BF7100C8B53B": "IPv4",
    "02EEA107-98DB-400E-9830-460A1542D799": "IPv6",
    "4D20583A-7765-4E7A-8A67-DCDE74EE3EC5": "HTTP boot",
}
# The network card's option ROM names its form set after the card's address; its GUID changes.
OPTION_ROM_TITLE = r'"[^"]*\(52:54:00:12:34:56\)"'
# The board's expansion card driver (board/forms2): two forms.
CARD_FORM_SET = "5E2B4C11-7A3D-4F0E-9C61-2D8B0A6E13F7"

PARSED = r"forms: parsed form set ([0-9A-F-]{36}) (\"[^\"]*\") \((\d+) pages\)"


# The password record. Without a setup screen, the forms are built at boot only when this record is
# short (a board whose setup never ran): the boot then builds them once to complete it.
PASSWORDS = uuid.UUID("C811FA38-42C8-4579-A9BB-60E94EDDFB34")
SHORT_RECORD = bytes(80)


def test_every_platform_form_set_is_parsed_and_none_fails():
    board = Board(extra_args=NETWORK)
    board.machine.prepare(fresh=True)
    board.store_variable("MRVLumeSetup", PASSWORDS, SHORT_RECORD)
    board.start(fresh=False)
    try:
        summary = board.wait_for_log(r"forms: (\d+) form sets collected, (\d+) parsed, (\d+) passed over, (\d+) failed")
        log = board.log()
    finally:
        board.stop()
        board._tmp.cleanup()
    parsed = {guid: (title, int(pages)) for guid, title, pages in re.findall(PARSED, log)}
    missing = {guid: what for guid, what in PLATFORM_FORM_SETS.items() if guid not in parsed}
    assert not missing, f"not parsed: {missing}"
    assert any(re.fullmatch(OPTION_ROM_TITLE, title) for title, _ in parsed.values()), "the option ROM's form set"
    assert parsed[CARD_FORM_SET] == ('"Expansion Card"', 2)
    assert "forms: form set" not in log, "a form set failed"
    assert summary.group(4) == "0"
    assert int(summary.group(2)) == len(parsed) >= len(PLATFORM_FORM_SETS) + 2
