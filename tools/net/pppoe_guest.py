"""A PPPoE concentrator for the emulated board: a second QEMU guest (the distribution's kernel
and a busybox initramfs) that runs pppoe-server with pppd on its only network card, which is
joined to the board's card by a loopback socket. The update site is served inside the guest, by busybox httpd
and by dnsmasq as the resolver, on addresses that are reached only over the PPP link: the board
gets no other path to them.

    with PppoeGuest(folder, auth="pap") as guest:
        board QEMU arguments: guest.qemu_args()
        guest.log() is the guest's console (pppd's log lines among it)

The kernel comes from the distribution's kernel package (downloaded once with apt-get into
build/pppoe-guest); the programs and their libraries are copied from this machine.
"""
from __future__ import annotations

import glob
import os
import pathlib
import shutil
import socket
import subprocess
import time

from peers import HOSTS, LEASE, RESOLVER, SERVER, SERVER_NAME, write_site

CACHE = pathlib.Path(__file__).resolve().parents[2] / "build" / "pppoe-guest"
MODULES = ("drivers/net/ethernet/intel/e1000/e1000.ko", "drivers/net/slip/slhc.ko",
           "drivers/net/ppp/ppp_generic.ko", "drivers/net/ppp/ppp_async.ko")
PROGRAMS = ("/usr/sbin/pppd", "/usr/sbin/pppoe-server", "/usr/sbin/pppoe", "/usr/sbin/dnsmasq")
ACCOUNT = "vemo"
PASSWORD = "Sesame-7f3q"
SERVICE = "BIOS"


def kernel() -> tuple[pathlib.Path, pathlib.Path]:
    """The kernel image and its module folder, unpacked from the kernel package once."""
    unpacked = CACHE / "kernel"
    images = sorted(unpacked.glob("boot/vmlinuz-*"))
    if not images:
        CACHE.mkdir(parents=True, exist_ok=True)
        package = subprocess.run(["apt-cache", "depends", "linux-image-amd64"], check=True, capture_output=True,
                                 text=True).stdout
        name = next(line.split()[-1] for line in package.splitlines() if "Depends: linux-image-" in line)
        subprocess.run(["apt-get", "download", name], cwd=CACHE, check=True, capture_output=True)
        deb = next(CACHE.glob(f"{name}_*.deb"))
        subprocess.run(["dpkg-deb", "-x", str(deb), str(unpacked)], check=True)
        deb.unlink()
        # Only the image and the guest's modules are kept.
        shutil.rmtree(unpacked / "usr", ignore_errors=True)
        for module in unpacked.glob("lib/modules/*/kernel/**/*.ko"):
            if not any(str(module).endswith(kept) for kept in MODULES):
                module.unlink()
        images = sorted(unpacked.glob("boot/vmlinuz-*"))
    image = images[-1]
    release = image.name.removeprefix("vmlinuz-")
    return image, unpacked / "lib" / "modules" / release / "kernel"


def libraries(program: str) -> set[str]:
    out = subprocess.run(["ldd", program], check=True, capture_output=True, text=True).stdout
    found = set()
    for line in out.splitlines():
        words = line.split()
        for word in words:
            if word.startswith("/"):
                found.add(word)
    return found


def init_script(auth: str, dns: bool) -> str:
    # pppd refuses the other method, so the board must use the one under test.
    refuse = "refuse-chap refuse-mschap refuse-mschap-v2 refuse-eap" if auth == "pap" else "refuse-pap"
    require = "require-pap" if auth == "pap" else "require-chap"
    ms_dns = f"ms-dns {SERVER}" if dns else ""
    return f"""#!/bin/sh
mount -t proc proc /proc; mount -t sysfs sys /sys; mount -t devtmpfs dev /dev
mkdir -p /dev/pts /var/run /var/log /tmp /run; mount -t devpts devpts /dev/pts
for m in /modules/*.ko; do insmod $m; done
ip link set lo up; ip addr add {RESOLVER}/32 dev lo; ip addr add {SERVER}/32 dev lo
ip link set eth0 up
cat > /etc/ppp/pppoe-server-options <<EOF
{require}
{refuse}
{ms_dns}
lcp-echo-interval 10
lcp-echo-failure 6
debug
logfile /dev/console
EOF
httpd -p {SERVER}:80 -h /site
dnsmasq --no-resolv --no-hosts --listen-address={SERVER},{RESOLVER} --bind-interfaces \\
  --host-record={SERVER_NAME},{SERVER} {' '.join(f'--cname={h},{SERVER_NAME}' for h in HOSTS)} \\
  --log-queries --log-facility=/dev/console --user=root
pppoe-server -I eth0 -S {SERVICE} -C vemo-ac -L {SERVER} -R {LEASE} -N 4 -O /etc/ppp/pppoe-server-options
echo "pppoe guest: ready"
while true; do sleep 3600; done
"""


def build_initramfs(folder: pathlib.Path, site: pathlib.Path, auth: str, dns: bool) -> pathlib.Path:
    root = folder / "root"
    if root.exists():
        shutil.rmtree(root)
    for sub in ("bin", "sbin", "etc/ppp", "modules", "proc", "sys", "dev", "usr/sbin", "usr/lib/pppd"):
        (root / sub).mkdir(parents=True, exist_ok=True)
    shutil.copy2(shutil.which("busybox"), root / "bin" / "busybox")
    for applet in ("sh", "mount", "mkdir", "insmod", "ip", "cat", "sleep", "httpd", "echo", "ls"):
        os.symlink("busybox", root / "bin" / applet)
    _, modules = kernel()
    for module in MODULES:
        shutil.copy2(modules / module, root / "modules" / f"{MODULES.index(module)}-{pathlib.Path(module).name}")
    needed = set()
    for program in PROGRAMS:
        shutil.copy2(program, root / program.lstrip("/"))
        needed |= libraries(program)
    for plugin in glob.glob("/usr/lib/pppd/*/"):
        shutil.copytree(plugin, root / plugin.lstrip("/"), dirs_exist_ok=True)
    for library in needed:
        target = root / library.lstrip("/")
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(os.path.realpath(library), target)
    (root / "etc/ppp/pap-secrets").write_text(f'"{ACCOUNT}" * "{PASSWORD}" *\n')
    (root / "etc/ppp/chap-secrets").write_text(f'"{ACCOUNT}" * "{PASSWORD}" *\n')
    (root / "etc/ppp/options").write_text("")
    (root / "etc/passwd").write_text("root:x:0:0:root:/:/bin/sh\nnobody:x:65534:65534::/:/bin/sh\n")
    (root / "etc/group").write_text("root:x:0:\nnogroup:x:65534:\n")
    shutil.copytree(site, root / "site")
    init = root / "init"
    init.write_text(init_script(auth, dns))
    init.chmod(0o755)
    image = folder / "initramfs.cpio"
    files = subprocess.run(["find", "."], cwd=root, check=True, capture_output=True).stdout
    with open(image, "wb") as out:
        subprocess.run([shutil.which("busybox"), "cpio", "-o", "-H", "newc"], cwd=root, input=files, stdout=out, check=True)
    return image


def free_port() -> int:
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class PppoeGuest:
    def __init__(self, folder: pathlib.Path, auth: str = "pap", dns: bool = True, image: bytes | None = None):
        self.folder = pathlib.Path(folder)
        self.auth = auth
        self.dns = dns
        self.image = image
        self.port = free_port()
        self.process: subprocess.Popen | None = None
        self.newest_image = b""

    def qemu_args(self, dump: pathlib.Path | None = None) -> list[str]:
        """The board's network card on the guest's link; with dump, every frame into a pcap file."""
        args = ["-netdev", f"socket,id=vemonet,connect=127.0.0.1:{self.port}",
                "-device", "virtio-net-pci,netdev=vemonet"]
        if dump:
            args += ["-object", f"filter-dump,id=vemodump,netdev=vemonet,file={dump}"]
        return args

    def log(self) -> str:
        return (self.folder / "console.log").read_text(errors="replace")

    def start(self) -> "PppoeGuest":
        self.folder.mkdir(parents=True, exist_ok=True)
        site = self.folder / "site"
        self.newest_image = write_site(site, newest_image=self.image)
        initramfs = build_initramfs(self.folder, site, self.auth, self.dns)
        vmlinuz, _ = kernel()
        self.process = subprocess.Popen([
            "qemu-system-x86_64", "-display", "none", "-vga", "none", "-monitor", "none", "-m", "256", "-kernel", str(vmlinuz),
            "-initrd", str(initramfs), "-append", "console=ttyS0 quiet panic=-1",
            "-serial", f"file:{self.folder / 'console.log'}", "-no-reboot",
            "-netdev", f"socket,id=ppp,listen=127.0.0.1:{self.port}", "-device", "e1000,netdev=ppp",
        ], stdout=subprocess.DEVNULL, stderr=open(self.folder / "qemu.log", "wb"))
        deadline = time.time() + 90
        while "pppoe guest: ready" not in self.log_or_empty():
            if self.process.poll() is not None or time.time() > deadline:
                self.stop()
                raise RuntimeError("the PPPoE guest did not start: " + self.log_or_empty()[-2000:])
            time.sleep(0.5)
        return self

    def log_or_empty(self) -> str:
        path = self.folder / "console.log"
        return path.read_text(errors="replace") if path.exists() else ""

    def stop(self) -> None:
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process = None

    def __enter__(self) -> "PppoeGuest":
        return self.start()

    def __exit__(self, *exc) -> None:
        self.stop()
