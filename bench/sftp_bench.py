#!/usr/bin/python3
"""SFTP throughput: our server component under Wine against OpenSSH's own
sshd (internal-sftp), both driven by OpenSSH's sftp client on loopback.

One run, interleaved: for each cipher, a 1 GiB upload and download through
each server (median of --repeat), then 8 concurrent clients each moving
256 MiB up and down. Prints MB/s (10^6 bytes per second), ours/OpenSSH and
the client's CPU share (the sftp and ssh processes, in cores per client: near
1.0 the client, not the server, is what a cell measures). Also prints how
long our server takes from StartListening to accepting a connection, and its
working set while 1 and while 8 clients download. Every copy is checked
against its source.

    bench/sftp_bench.py --build build [--size-mib 1024] [--repeat 3]

This is a benchmark, not a test: it prints numbers and fails only when a
transfer fails or a copy differs.
"""
import argparse
import hashlib
import queue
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
        build = os.path.abspath(build)  # Wine takes only an absolute prefix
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
        self.lines = queue.Queue()
        # Read its event lines as they come so the pipe never fills.
        threading.Thread(target=lambda: [self.lines.put(line) for line in self.proc.stdout], daemon=True).start()
        self.wait_for(b"READY", 300)

    def wait_for(self, prefix, timeout=60):
        deadline = time.time() + timeout
        while True:
            try:
                line = self.lines.get(timeout=max(0.1, deadline - time.time()))
            except queue.Empty:
                line = None
            if line is not None and line.startswith(prefix):
                return line.decode(errors="replace").strip()
            if time.time() > deadline:
                sys.exit("our server did not answer with %s" % prefix.decode())

    def command(self, text, answer):
        self.proc.stdin.write(text.encode() + b"\n")
        self.proc.stdin.flush()
        return self.wait_for(answer)

    def listen_delay(self):
        """Seconds from the start command (StartListening) to the port accepting a connection."""
        self.command("stop", b"STOPPED")
        self.proc.stdin.write(b"start\n")
        self.proc.stdin.flush()
        start = time.monotonic()
        while True:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                break
            except OSError:
                if time.monotonic() - start > 60:
                    sys.exit("our server did not listen again")
                time.sleep(0.001)
        delay = time.monotonic() - start
        self.wait_for(b"READY")
        return delay

    def working_set(self):
        return int(self.command("memory", b"MEMORY").split()[1])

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
    with tempfile.TemporaryFile(mode="w+") as errors:
        proc = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=errors)
        # The rusage of sftp includes the ssh process it waited for: the whole client.
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
        if proc.returncode != 0:
            errors.seek(0)
            raise RuntimeError("%s: sftp failed: %s" % (server.name, errors.read().strip()))
    return usage.ru_utime + usage.ru_stime


def remote_name(server, name):
    return name if server.remote == "." else os.path.join(server.remote, name)


class Sampler:
    """The largest working set of our server while a transfer runs."""

    def __init__(self, server):
        self.server = server if server.name == "ours" else None
        self.peak = 0
        self.done = threading.Event()

    def __enter__(self):
        if self.server:
            self.thread = threading.Thread(target=self.run, daemon=True)
            self.thread.start()
        return self

    def run(self):
        while not self.done.wait(0.25):
            self.peak = max(self.peak, self.server.working_set())

    def __exit__(self, *_):
        self.done.set()
        if self.server:
            self.thread.join()


def timed(action):
    """Wall seconds and the client's CPU share (cores) of one transfer."""
    start = time.monotonic()
    cpu = action()
    wall = time.monotonic() - start
    return wall, cpu / wall


def same(path, size, check):
    return os.path.getsize(path) == size and digest(path) == check


def single(server, key, cipher, source, size, work, check, sampler):
    name = "single.bin"
    up, up_cpu = timed(lambda: sftp(server, key, cipher, ["put %s %s" % (source, remote_name(server, name))], work))
    landed = os.path.join(server.root, name)
    if not same(landed, size, check):
        raise RuntimeError("%s: the uploaded copy differs" % server.name)
    back = os.path.join(work, "back.bin")
    with sampler:
        down, down_cpu = timed(lambda: sftp(server, key, cipher, ["get %s %s" % (remote_name(server, name), back)],
                                            work))
    if not same(back, size, check):
        raise RuntimeError("%s: the downloaded copy differs" % server.name)
    os.remove(back)
    os.remove(landed)
    return (size / up / 1e6, up_cpu), (size / down / 1e6, down_cpu)


def concurrent(server, key, cipher, source, size, check, clients, work, sampler):
    names = ["multi-%d.bin" % i for i in range(clients)]
    errors = []

    def run_all(make_commands):
        cpu = [0.0] * clients

        def one(i):
            try:
                cpu[i] = sftp(server, key, cipher, make_commands(i), work)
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
        wall = time.monotonic() - start
        return wall, sum(cpu) / wall / clients

    up, up_cpu = run_all(lambda i: ["put %s %s" % (source, remote_name(server, names[i]))])
    for n in names:
        if not same(os.path.join(server.root, n), size, check):
            raise RuntimeError("%s: a concurrent upload differs" % server.name)
    with sampler:
        down, down_cpu = run_all(lambda i: ["get %s %s" % (remote_name(server, names[i]),
                                                           os.path.join(work, "c%d.bin" % i))])
    for i, n in enumerate(names):
        if not same(os.path.join(work, "c%d.bin" % i), size, check):
            raise RuntimeError("%s: a concurrent download differs" % server.name)
        os.remove(os.path.join(work, "c%d.bin" % i))
        os.remove(os.path.join(server.root, n))
    total = size * clients
    return (total / up / 1e6, up_cpu), (total / down / 1e6, down_cpu)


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
        multi_check = digest(multi_source)

        ours = OurServer(os.path.abspath(args.build), work)
        servers = [ours, OpenSshServer(work, key)]
        listen = sorted(ours.listen_delay() for _ in range(5))
        results = {}  # (test, cipher, direction, server) -> [(MB/s, client CPU share)]
        memory = {}   # clients -> largest working set of our server while they download
        single_label = "1 client %d MiB" % args.size_mib
        multi_label = "%d clients x %d MiB" % (args.clients, args.multi_mib)
        for cipher in CIPHERS:
            for rep in range(args.repeat):
                for server in servers:  # interleaved: ours, OpenSSH, ours, ...
                    sampler = Sampler(server)
                    up, down = single(server, key, cipher, source, size, work, check, sampler)
                    memory[1] = max(memory.get(1, 0), sampler.peak)
                    results.setdefault((single_label, cipher, "upload", server.name), []).append(up)
                    results.setdefault((single_label, cipher, "download", server.name), []).append(down)
                    print("  %-8s %-30s rep %d: up %7.1f  down %7.1f MB/s  client CPU %.2f / %.2f" %
                          (server.name, cipher, rep + 1, up[0], down[0], up[1], down[1]), flush=True)
            for server in servers:
                sampler = Sampler(server)
                up, down = concurrent(server, key, cipher, multi_source, multi_size, multi_check, args.clients, work,
                                      sampler)
                memory[args.clients] = max(memory.get(args.clients, 0), sampler.peak)
                results.setdefault((multi_label, cipher, "upload", server.name), []).append(up)
                results.setdefault((multi_label, cipher, "download", server.name), []).append(down)
                print("  %-8s %-30s %s: up %7.1f  down %7.1f MB/s (aggregate)  client CPU %.2f / %.2f per client" %
                      (server.name, cipher, multi_label, up[0], down[0], up[1], down[1]), flush=True)

        print()
        print("%-22s %-30s %-9s %10s %10s %7s %12s" % ("test", "cipher", "direction", "ours", "OpenSSH", "ratio",
                                                      "client CPU"))
        for (test, cipher, direction, name) in results:
            if name != "ours":
                continue
            cells = [results[(test, cipher, direction, who)] for who in ("ours", "openssh")]
            speed = [statistics.median(r[0] for r in cell) for cell in cells]
            cpu = [statistics.median(r[1] for r in cell) for cell in cells]
            print("%-22s %-30s %-9s %10.1f %10.1f %7.2f  %4.2f / %4.2f" % (test, cipher, direction, speed[0], speed[1],
                                                                          speed[0] / speed[1], cpu[0], cpu[1]))
        print("(MB/s, medians; client CPU: cores used by sftp + ssh per client, with ours / with OpenSSH)")
        print()
        print("StartListening to accepting a connection: median %.1f ms, longest %.1f ms (of %d)" %
              (listen[len(listen) // 2] * 1e3, listen[-1] * 1e3, len(listen)))
        for clients in sorted(memory):
            print("Working set of our server while %d %s download: %.1f MiB (largest sample)" %
                  (clients, "client" if clients == 1 else "clients", memory[clients] / 2**20))
    finally:
        for server in servers:
            server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
