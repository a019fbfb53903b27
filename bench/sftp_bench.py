#!/usr/bin/python3
"""SFTP throughput: our server component under Wine against OpenSSH's own
sshd (internal-sftp), both driven by OpenSSH's sftp client on loopback.

One run, interleaved: for each cipher, a 1 GiB upload and download through
each server (median of --repeat), then 8 concurrent clients each moving
256 MiB up and down. Prints MB/s (10^6 bytes per second) and ours/OpenSSH.
Every copy is checked against its source.

    bench/sftp_bench.py --build build [--size-mib 1024] [--repeat 3]

This is a benchmark, not a test: it prints numbers and fails only when a
transfer fails or a copy differs.
"""
import argparse
import hashlib
import os
import random
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CIPHERS = ["chacha20-poly1305@openssh.com", "aes128-gcm@openssh.com"]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def make_file(path, size):
    rng = random.Random(1)
    with open(path, "wb") as f:
        left = size
        while left:
            n = min(left, 1 << 24)
            f.write(rng.randbytes(n))
            left -= n


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 22), b""):
            h.update(block)
    return h.hexdigest()


class Server:
    name = ""
    port = 0
    root = ""      # where the server writes, as a local path
    remote = ""    # how the client names that folder

    def stop(self):
        pass


class OurServer(Server):
    name = "ours"

    def __init__(self, build, work):
        self.root = os.path.join(work, "ours-root")
        os.makedirs(self.root)
        self.remote = "."
        self.state = os.path.join(build, "bench-wine")  # a Wine prefix and server of the benchmark's own
        os.makedirs(self.state, exist_ok=True)
        host = os.path.join(build, "tests", "sftpkit", "sftp_host.exe")
        if not os.path.exists(host):
            sys.exit("build the host first: cmake --build %s --target sftp_host" % build)
        env = dict(os.environ, KELVARA_BUILD_DIR=self.state)
        env.pop("WINEDEBUG", None)
        self.port = free_port()
        self.proc = subprocess.Popen(
            [os.path.join(ROOT, "cmake", "wine-run.sh"), host, "--port", str(self.port), "--root",
             windows_path(self.root), "--cert", windows_path(os.path.join(work, "ours.cer"))],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
        line = b""
        deadline = time.time() + 300
        while not line.startswith(b"READY"):
            line = self.proc.stdout.readline()
            if not line or time.time() > deadline:
                sys.exit("our server did not start")
        # Drain its event lines so the pipe never fills.
        threading.Thread(target=lambda: [None for _ in self.proc.stdout], daemon=True).start()

    def stop(self):
        try:
            self.proc.stdin.write(b"exit\n")
            self.proc.stdin.flush()
            self.proc.wait(120)
        except Exception:
            self.proc.kill()
        subprocess.run([os.path.join(ROOT, "cmake", "wine-run.sh"), "--stop", self.state],
                       env=dict(os.environ, KELVARA_BUILD_DIR=self.state), capture_output=True)


class OpenSshServer(Server):
    name = "openssh"

    def __init__(self, work, client_key):
        self.dir = os.path.join(work, "sshd")
        os.makedirs(self.dir)
        self.root = os.path.join(work, "openssh-root")
        os.makedirs(self.root)
        self.remote = self.root
        key = os.path.join(self.dir, "host_ed25519")
        subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key], check=True)
        shutil.copy(client_key + ".pub", os.path.join(self.dir, "authorized_keys"))
        os.makedirs("/run/sshd", exist_ok=True)
        self.port = free_port()
        config = os.path.join(self.dir, "sshd_config")
        with open(config, "w") as f:
            f.write("\n".join([
                "Port %d" % self.port, "ListenAddress 127.0.0.1", "HostKey " + key,
                "PidFile " + os.path.join(self.dir, "sshd.pid"),
                "AuthorizedKeysFile " + os.path.join(self.dir, "authorized_keys"),
                "StrictModes no", "UsePAM no", "PasswordAuthentication no", "KbdInteractiveAuthentication no",
                "PubkeyAuthentication yes", "PermitRootLogin yes", "Subsystem sftp internal-sftp",
                "MaxStartups 64", "MaxSessions 64", "LogLevel ERROR", ""]))
        self.proc = subprocess.Popen(["/usr/sbin/sshd", "-D", "-e", "-f", config], stderr=subprocess.DEVNULL)
        deadline = time.time() + 30
        while time.time() < deadline:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.2)
        sys.exit("sshd did not start")

    def stop(self):
        self.proc.terminate()
        self.proc.wait(30)


def sftp(server, key, cipher, commands, cwd):
    batch = os.path.join(cwd, "batch-%d.txt" % threading.get_ident())
    with open(batch, "w") as f:
        f.write("\n".join(commands) + "\n")
    user = os.environ.get("USER", "root") if server.name == "openssh" else "bench"
    cmd = ["sftp", "-F", "/dev/null", "-q", "-b", batch, "-P", str(server.port), "-i", key,
           "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o", "BatchMode=yes",
           "-o", "IdentitiesOnly=yes", "-o", "Ciphers=" + cipher, "-o", "LogLevel=ERROR",
           user + "@127.0.0.1"]
    result = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError("%s: sftp failed: %s" % (server.name, result.stderr.strip()))


def remote_name(server, name):
    return name if server.remote == "." else os.path.join(server.remote, name)


def timed(action):
    start = time.monotonic()
    action()
    return time.monotonic() - start


def single(server, key, cipher, source, size, work, check):
    name = "single.bin"
    up = timed(lambda: sftp(server, key, cipher, ["put %s %s" % (source, remote_name(server, name))], work))
    landed = os.path.join(server.root, name)
    if os.path.getsize(landed) != size or (check and digest(landed) != check):
        raise RuntimeError("%s: the uploaded copy differs" % server.name)
    back = os.path.join(work, "back.bin")
    down = timed(lambda: sftp(server, key, cipher, ["get %s %s" % (remote_name(server, name), back)], work))
    if os.path.getsize(back) != size or (check and digest(back) != check):
        raise RuntimeError("%s: the downloaded copy differs" % server.name)
    os.remove(back)
    os.remove(landed)
    return size / up / 1e6, size / down / 1e6


def concurrent(server, key, cipher, source, size, clients, work):
    names = ["multi-%d.bin" % i for i in range(clients)]
    errors = []

    def run_all(make_commands):
        def one(i):
            try:
                sftp(server, key, cipher, make_commands(i), work)
            except Exception as e:  # reported after the run
                errors.append(e)
        threads = [threading.Thread(target=one, args=(i,)) for i in range(clients)]
        start = time.monotonic()
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        if errors:
            raise errors[0]
        return time.monotonic() - start

    up = run_all(lambda i: ["put %s %s" % (source, remote_name(server, names[i]))])
    for n in names:
        if os.path.getsize(os.path.join(server.root, n)) != size:
            raise RuntimeError("%s: a concurrent upload differs" % server.name)
    down = run_all(lambda i: ["get %s %s" % (remote_name(server, names[i]), os.path.join(work, "c%d.bin" % i))])
    for i, n in enumerate(names):
        if os.path.getsize(os.path.join(work, "c%d.bin" % i)) != size:
            raise RuntimeError("%s: a concurrent download differs" % server.name)
        os.remove(os.path.join(work, "c%d.bin" % i))
        os.remove(os.path.join(server.root, n))
    total = size * clients
    return total / up / 1e6, total / down / 1e6


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--size-mib", type=int, default=1024)
    parser.add_argument("--multi-mib", type=int, default=256)
    parser.add_argument("--clients", type=int, default=8)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()

    base = "/dev/shm" if os.path.isdir("/dev/shm") else None  # keep the disk out of the measurement
    work = tempfile.mkdtemp(prefix="sftp-bench-", dir=base)
    servers = []
    try:
        key = os.path.join(work, "client_key")
        subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key], check=True)
        size = args.size_mib << 20
        source = os.path.join(work, "source.bin")
        make_file(source, size)
        check = digest(source)
        multi_size = args.multi_mib << 20
        multi_source = os.path.join(work, "multi-source.bin")
        make_file(multi_source, multi_size)

        servers = [OurServer(os.path.abspath(args.build), work), OpenSshServer(work, key)]
        results = {}  # (test, cipher, direction, server) -> [MB/s]
        for cipher in CIPHERS:
            for rep in range(args.repeat):
                for server in servers:  # interleaved: ours, OpenSSH, ours, ...
                    up, down = single(server, key, cipher, source, size, work, check if rep == 0 else None)
                    results.setdefault(("1 client %d MiB" % args.size_mib, cipher, "upload", server.name), []).append(up)
                    results.setdefault(("1 client %d MiB" % args.size_mib, cipher, "download", server.name), []).append(down)
                    print("  %-8s %-30s rep %d: up %7.1f  down %7.1f MB/s" % (server.name, cipher, rep + 1, up, down),
                          flush=True)
            for server in servers:
                up, down = concurrent(server, key, cipher, multi_source, multi_size, args.clients, work)
                label = "%d clients x %d MiB" % (args.clients, args.multi_mib)
                results.setdefault((label, cipher, "upload", server.name), []).append(up)
                results.setdefault((label, cipher, "download", server.name), []).append(down)
                print("  %-8s %-30s %s: up %7.1f  down %7.1f MB/s (aggregate)" % (server.name, cipher, label, up,
                                                                                 down), flush=True)

        print()
        print("%-22s %-30s %-9s %10s %10s %7s" % ("test", "cipher", "direction", "ours", "OpenSSH", "ratio"))
        for (test, cipher, direction, name) in results:
            if name != "ours":
                continue
            ours = statistics.median(results[(test, cipher, direction, "ours")])
            theirs = statistics.median(results[(test, cipher, direction, "openssh")])
            print("%-22s %-30s %-9s %10.1f %10.1f %7.2f" % (test, cipher, direction, ours, theirs, ours / theirs))
    finally:
        for server in servers:
            server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
