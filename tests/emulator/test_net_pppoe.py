"""The Internet update over PPPoE against pppoe-server and pppd in a second guest, whose update
site and resolver are reachable only over the PPP link: PAP, CHAP, a peer that gives no DNS
server, a wrong password followed by a retry. Every frame of the board's card is recorded, and
after the session is set up no plain IPv4 frame may leave or reach it."""
import pathlib
import re
import struct
import sys
import uuid

from harness import Board, probe_firmware

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools" / "net"))
import peers as net  # noqa: E402
import pppoe_guest  # noqa: E402

PROBE_GUID = uuid.UUID("6D3A2F41-9C1B-4E27-A45E-217B903C118D")
PPPOE = 2
DISCOVERY, SESSION, IPV4 = 0x8863, 0x8864, 0x0800
PADS = 0x65


def probe_mode(*passwords: str) -> bytes:
    texts = [pppoe_guest.ACCOUNT, *passwords]
    return bytes([PPPOE]) + b"".join(text.encode() + b"\0" for text in texts)


def frames(pcap: pathlib.Path):
    """(EtherType, the frame) of each frame in a pcap file."""
    data = pcap.read_bytes()
    offset = 24
    while offset + 16 <= len(data):
        length = struct.unpack_from("<I", data, offset + 8)[0]
        frame = data[offset + 16:offset + 16 + length]
        offset += 16 + length
        if len(frame) >= 14:
            yield struct.unpack_from(">H", frame, 12)[0], frame


def run(tmp_path, guest, *passwords):
    dump = tmp_path / "card.pcap"
    firmware = probe_firmware(tmp_path / "firmware", "NetProbe.efi")
    board = Board(state_dir=tmp_path / "state", firmware_dir=firmware, extra_args=guest.qemu_args(dump))
    board.machine.prepare(fresh=True)
    board.store_variable("NetProbe", PROBE_GUID, probe_mode(*passwords))
    board.start(fresh=False)
    try:
        board.wait_for_log(r"net probe: (done|.* failed)", deadline=240)
        log = board.log()
    finally:
        board.stop()
    usb = board.usb_file(net.member_name(net.NEWEST)) if "net probe: done" in log else b""
    return log, usb, dump


def first_resolver(log):
    return re.search(r"DNS server ([\d.]+)", log).group(1)


def assert_downloaded(log, usb, guest):
    assert "net probe: done" in log, log[-3000:]
    assert f"net probe: {net.HOSTS[0]} is {net.SERVER}" in log  # through the CNAME, over the link
    assert f"net probe: newest {net.NEWEST} /pub/bios/SABLE{net.NEWEST}.zip of 3 records" in log
    assert usb == guest.newest_image


def assert_nothing_plain_after_session(dump):
    seen_pads = False
    for ether_type, frame in frames(dump):
        if ether_type == DISCOVERY and frame[15] == PADS:
            seen_pads = True
        assert not (seen_pads and ether_type == IPV4), "a plain IPv4 frame after PADS"
    assert seen_pads


def test_pap_and_chap_sessions_carry_the_download(tmp_path):
    for auth in ("pap", "chap"):
        folder = tmp_path / auth
        with pppoe_guest.PppoeGuest(folder / "guest", auth=auth) as guest:
            log, usb, dump = run(folder, guest, pppoe_guest.PASSWORD)
            assert_downloaded(log, usb, guest)
            assert first_resolver(log) == net.SERVER  # the peer's
            assert ("PAP" if auth == "pap" else "CHAP") in guest.log()
            assert pppoe_guest.PASSWORD not in guest.log()
        assert_nothing_plain_after_session(dump)
        assert pppoe_guest.PASSWORD not in log


def test_a_peer_without_dns_server_leaves_the_fallback_resolver(tmp_path):
    with pppoe_guest.PppoeGuest(tmp_path / "guest", dns=False) as guest:
        log, usb, _ = run(tmp_path, guest, pppoe_guest.PASSWORD)
        assert_downloaded(log, usb, guest)
        assert first_resolver(log) == net.RESOLVER


def test_a_wrong_password_fails_and_a_retry_works(tmp_path):
    with pppoe_guest.PppoeGuest(tmp_path / "guest") as guest:
        log, usb, _ = run(tmp_path, guest, "wrong-Pass9", pppoe_guest.PASSWORD)
        assert "net probe: shown Connection Failed." in log
        assert "net probe: attempt 1 " in log and "net probe: attempt 2 Success" in log
        assert_downloaded(log, usb, guest)
        assert "wrong-Pass9" not in log and pppoe_guest.PASSWORD not in log
