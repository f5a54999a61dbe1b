"""The Internet update's network path by DHCP against real peers in a private network: dnsmasq
leases the address and answers for the update host with a CNAME, nginx serves the index and a
ZIP of several megabytes, and the probe program runs the update's connection sequence: it
downloads, unpacks and copies the newest release to the stick."""
import pathlib
import re
import sys
import uuid

from harness import Board, probe_firmware

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools" / "net"))
import peers as net  # noqa: E402


def on_private_network(tmp_path, peers) -> Board:
    firmware = probe_firmware(tmp_path / "firmware", "NetProbe.efi")
    board = Board(state_dir=tmp_path / "state", firmware_dir=firmware, extra_args=peers.qemu_args())
    plain = board.machine.command
    board.machine.command = lambda: peers.prefix() + plain()
    return board


def test_dhcp_download_reaches_the_stick(tmp_path):
    with net.UpdatePeers(tmp_path / "peers") as peers:
        with on_private_network(tmp_path, peers) as board:
            board.wait_for_log(r"net probe: (done|.* failed)", deadline=120)
            log = board.log()
            assert "net probe: done" in log, log[-3000:]
            assert f"net probe: station {net.LEASE}" in log
            assert f"net probe: resolver {net.RESOLVER}" in log
            assert "net probe: online 1" in log
            assert f"net probe: {net.HOSTS[0]} is {net.SERVER}" in log  # through the CNAME
            name = net.member_name(net.NEWEST)
            assert f"net probe: newest {net.NEWEST} /pub/bios/SABLE{net.NEWEST}.zip of 3 records" in log
            assert f"image {len(peers.newest_image)} bytes as {name}" in log
            percents = [int(p) for p in re.findall(r"net probe: progress (\d+)", log)]
            assert len(percents) > 2 and percents == sorted(percents) and percents[-1] <= 100, percents
        assert board.usb_file(name) == peers.newest_image
    queries = (tmp_path / "peers" / "dnsmasq-queries.log").read_text()
    assert f"query[A] {net.HOSTS[0]}" in queries


def test_damaged_archive_leaves_the_stick_untouched(tmp_path):
    with net.UpdatePeers(tmp_path / "peers", damaged=True) as peers:
        with on_private_network(tmp_path, peers) as board:
            board.wait_for_log(r"net probe: (done|.* failed)", deadline=120)
            log = board.log()
            assert "net probe: download failed" in log, log[-3000:]
            assert "Check CRC32 error" in log
        assert not [name for name in board.usb_files() if name.upper().endswith(".CAP")]


def test_a_best_release_equal_to_the_running_one_is_up_to_date(tmp_path):
    releases = ((4022, "01/02/2026"), (4023, "20/11/2026"))
    with net.UpdatePeers(tmp_path / "peers", releases=releases) as peers:
        with on_private_network(tmp_path, peers) as board:
            board.wait_for_log(r"net probe: (done|.* failed)", deadline=120)
            log = board.log()
            assert "net probe: shown :)" in log, log[-3000:]
            assert "net probe: up to date at 4023" in log
            assert "net probe: offered" not in log
        assert not [name for name in board.usb_files() if name.upper().endswith(".CAP")]


def test_fixed_addresses_typed_in_reach_the_stick(tmp_path):
    probe_guid = uuid.UUID("6D3A2F41-9C1B-4E27-A45E-217B903C118D")
    station = "10.0.2.77"  # not the address a lease would give
    typed = [station, "255.255.255.0", net.ROUTER, net.RESOLVER]
    mode = bytes([3]) + bytes(int(octet) for address in typed for octet in address.split("."))
    with net.UpdatePeers(tmp_path / "peers") as peers:
        board = on_private_network(tmp_path, peers)
        board.machine.prepare(fresh=True)
        board.store_variable("NetProbe", probe_guid, mode)
        board.start(fresh=False)
        try:
            board.wait_for_log(r"net probe: (done|.* failed)", deadline=120)
            log = board.log()
        finally:
            board.stop()
        assert "net probe: done" in log, log[-3000:]
        assert f"net probe: station {station}" in log
        assert f"DNS server {net.RESOLVER}" in log
        assert board.usb_file(net.member_name(net.NEWEST)) == peers.newest_image
    assert station in (tmp_path / "peers" / "nginx-access.log").read_text()  # the server saw the typed address
