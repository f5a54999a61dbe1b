"""The Internet update's network path by DHCP against real peers in a private network: dnsmasq
leases the address and answers for the update host with a CNAME, nginx serves the index and a
ZIP of several megabytes, and the probe program downloads, unpacks and copies the newest release
to the stick."""
import pathlib
import sys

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
            assert f"net probe: lease {net.LEASE}" in log
            assert f"net probe: {net.HOSTS[0]} is {net.SERVER}" in log  # through the CNAME
            name = net.member_name(net.NEWEST)
            assert f"net probe: newest {net.NEWEST} /pub/bios/SABLE{net.NEWEST}.zip of 3 records" in log
            assert f"image {len(peers.newest_image)} bytes as {name}" in log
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
