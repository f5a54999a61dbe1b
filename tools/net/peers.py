"""The Internet update's peers on a private network: a network namespace of its own with one tap
device for the emulated board, dnsmasq as its DHCP server and resolver, and nginx as the update
server with an index and a sample archive. Nothing is routed out of the namespace.

    with UpdatePeers(folder) as peers:
        subprocess.run(peers.prefix() + ["qemu-system-x86_64", ...] + peers.qemu_args())

Run on its own it serves while a command runs inside the namespace, with NET-ARGS in the
command replaced by the QEMU arguments of the board's network card:
    python3 tools/net/peers.py FOLDER [--image CAPSULE] -- COMMAND...
"""
from __future__ import annotations

import pathlib
import random
import shutil
import signal
import subprocess
import sys
import time
import zipfile

TAP = "vemo0"
ROUTER = "10.0.2.2"
RESOLVER = "10.0.2.3"  # the build's resolver setting
SERVER = "10.0.2.50"
LEASE = "10.0.2.15"
HOSTS = ("update.vemo.test", "mirror.vemo.test")  # the build's update hosts, CNAMEs of the server
SERVER_NAME = "www.vemo.test"
INDEX_PATH = "vemo/index.txt"  # the build's index path
SAMPLE_MAGIC = b"VEMOCAP1"

# The index lists three releases; the newest is not the last one.
RELEASES = ((4022, "01/02/2026"), (4031, "20/11/2026"), (4024, "15/06/2026"))
NEWEST = 4031


def member_name(version: int) -> str:
    return f"SABLE-T9M-K-{version}.CAP"  # longer than 15 characters


def sample_image(size: int, seed: int = 7) -> bytes:
    """Runs of repeats between noise, as in a firmware image; starts with the sample's magic."""
    noise = random.Random(seed)
    blocks = [SAMPLE_MAGIC]
    while sum(map(len, blocks)) < size:
        blocks.append(bytes([noise.randrange(256)]) * 512 if noise.random() < 0.5 else noise.randbytes(512))
    return b"".join(blocks)[:size]


def write_site(root: pathlib.Path, image_size: int = 6 << 20, newest_image: bytes | None = None,
               damaged: bool = False) -> bytes:
    """The index and one archive per release; returns the newest release's image (the given one,
    or a sample). A damaged site has one byte of the newest archive's data flipped."""
    lines = []
    newest = b""
    for version, date in RELEASES:
        name = f"SABLE{version}.zip"
        lines += [f"<version> {version:04d}", f"<release-date> {date}", f"<path> /pub/bios/{name}"]
        image = newest_image if version == NEWEST and newest_image else sample_image(image_size, seed=version)
        folder = root / "pub" / "bios"
        folder.mkdir(parents=True, exist_ok=True)
        with zipfile.ZipFile(folder / name, "w", zipfile.ZIP_DEFLATED) as archive:
            archive.writestr(member_name(version), image)
        if version == NEWEST:
            newest = image
            if damaged:
                archive_bytes = bytearray((folder / name).read_bytes())
                archive_bytes[len(archive_bytes) // 2] ^= 0x01
                (folder / name).write_bytes(bytes(archive_bytes))
    index = root / INDEX_PATH
    index.parent.mkdir(parents=True, exist_ok=True)
    index.write_bytes(("\r\n".join(lines) + "\r\n").encode())
    return newest


class UpdatePeers:
    def __init__(self, folder: pathlib.Path, image: bytes | None = None, damaged: bool = False):
        self.folder = pathlib.Path(folder)
        self.image = image
        self.damaged = damaged
        self.site = self.folder / "site"
        self.holder: subprocess.Popen | None = None
        self.servers: list[subprocess.Popen] = []
        self.newest_image = b""

    def namespace(self) -> str:
        return f"/proc/{self.holder.pid}/ns/net"

    def prefix(self) -> list[str]:
        """Runs a command inside the namespace."""
        return ["nsenter", f"--net={self.namespace()}"]

    @staticmethod
    def qemu_args() -> list[str]:
        return ["-netdev", f"tap,id=vemonet,ifname={TAP},script=no,downscript=no",
                "-device", "virtio-net-pci,netdev=vemonet"]

    def _in(self, *command: str) -> None:
        subprocess.run(self.prefix() + list(command), check=True, capture_output=True)

    def start(self) -> "UpdatePeers":
        for tool in ("unshare", "nsenter", "ip", "dnsmasq", "nginx"):
            if not shutil.which(tool):
                raise RuntimeError(f"{tool} is missing (tools/setup/packages.txt installs it)")
        self.folder.mkdir(parents=True, exist_ok=True)
        self.newest_image = write_site(self.site, newest_image=self.image, damaged=self.damaged)
        self.holder = subprocess.Popen(["unshare", "-n", "sleep", "infinity"])
        time.sleep(0.2)
        self._in("ip", "link", "set", "lo", "up")
        self._in("ip", "tuntap", "add", "dev", TAP, "mode", "tap")
        for address in (ROUTER, RESOLVER, SERVER):
            self._in("ip", "addr", "add", f"{address}/24", "dev", TAP)
        self._in("ip", "link", "set", TAP, "up")
        self._start_dnsmasq()
        self._start_nginx()
        return self

    def _start_dnsmasq(self) -> None:
        log = open(self.folder / "dnsmasq.log", "wb")
        self.servers.append(subprocess.Popen(self.prefix() + [
            "dnsmasq", "--keep-in-foreground", "--no-resolv", "--no-hosts", "--bind-dynamic",
            f"--interface={TAP}", "--except-interface=lo", f"--pid-file={self.folder / 'dnsmasq.pid'}",
            f"--dhcp-leasefile={self.folder / 'leases'}", f"--dhcp-range={LEASE},{LEASE},255.255.255.0,1h",
            f"--dhcp-option=3,{ROUTER}", f"--dhcp-option=6,{RESOLVER}", f"--host-record={SERVER_NAME},{SERVER}",
            *[f"--cname={host},{SERVER_NAME}" for host in HOSTS], "--log-queries", "--log-dhcp",
            f"--log-facility={self.folder / 'dnsmasq-queries.log'}",
        ], stdout=log, stderr=subprocess.STDOUT))

    def _start_nginx(self) -> None:
        temp = self.folder / "nginx-temp"
        temp.mkdir(exist_ok=True)
        conf = self.folder / "nginx.conf"
        conf.write_text(f"""daemon off;
pid {self.folder / 'nginx.pid'};
user root;  # the site lies in a private temporary folder
error_log {self.folder / 'nginx-error.log'};
events {{ worker_connections 64; }}
http {{
  access_log {self.folder / 'nginx-access.log'};
  client_body_temp_path {temp}; proxy_temp_path {temp}; fastcgi_temp_path {temp};
  uwsgi_temp_path {temp}; scgi_temp_path {temp};
  default_type application/octet-stream;
  server {{ listen {SERVER}:80; root {self.site}; }}
}}
""")
        log = open(self.folder / "nginx.log", "wb")
        self.servers.append(subprocess.Popen(self.prefix() + ["nginx", "-c", str(conf)], stdout=log,
                                             stderr=subprocess.STDOUT))

    def stop(self) -> None:
        for server in reversed(self.servers):
            server.terminate()
            try:
                server.wait(timeout=5)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait()
        self.servers = []
        if self.holder:
            self.holder.kill()
            self.holder.wait()
            self.holder = None

    def __enter__(self) -> "UpdatePeers":
        return self.start()

    def __exit__(self, *exc) -> None:
        self.stop()


def main(arguments: list[str]) -> int:
    if "--" not in arguments or not arguments[0] or arguments[0].startswith("-"):
        sys.exit("usage: peers.py FOLDER [--image CAPSULE] -- COMMAND...")
    split = arguments.index("--")
    options, command = arguments[1:split], arguments[split + 1:]
    image = pathlib.Path(options[1]).read_bytes() if options[:1] == ["--image"] and len(options) > 1 else None
    # A stop by signal still ends the servers and the namespace.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    with UpdatePeers(pathlib.Path(arguments[0]), image=image) as peers:
        print(f"update server: {HOSTS[0]} at {SERVER}, newest release {NEWEST} ({len(peers.newest_image)} bytes)")
        expanded = []
        for word in command:
            expanded += peers.qemu_args() if word == "NET-ARGS" else [word]
        return subprocess.run(peers.prefix() + expanded).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
