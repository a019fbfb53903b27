"""Shared helpers of the SFTP kit's end-to-end tests: the Windows host program
under Wine, the real clients (OpenSSH sftp, paramiko) and temporary folders."""
import argparse
import hashlib
import os
import queue
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import paramiko

ARGS = None
# All Wine prints when it cannot load a program at all: its start.exe takes
# the program's place, fails too and says only this.
WINE_COULD_NOT_LOAD = "Application could not be started, or no application associated with the specified file."


def parse_args():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True, help="the Windows host program")
    parser.add_argument("--wine-run", required=True, help="the project's Wine launcher")
    ARGS, rest = parser.parse_known_args()
    return [sys.argv[0]] + rest


def windows_path(path):
    """Wine shows the Unix root as drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def write_random(path, size, seed):
    rng = random.Random(seed)
    with open(path, "wb") as f:
        left = size
        while left:
            n = min(left, 1 << 20)
            f.write(rng.randbytes(n))
            left -= n


class Workspace:
    """A temporary folder with the server's root, the client's side, keys
    and the certificate; removed at the end."""

    def __init__(self):
        self.base = tempfile.mkdtemp(prefix="sftpkit-e2e-")
        self.root = os.path.join(self.base, "root")
        self.local = os.path.join(self.base, "local")
        os.makedirs(self.root)
        os.makedirs(self.local)
        self.cert = os.path.join(self.base, "default.cer")
        self.key = os.path.join(self.base, "id_ed25519")
        subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", self.key], check=True)
        self.rsa_key = os.path.join(self.base, "id_rsa")
        subprocess.run(["ssh-keygen", "-q", "-t", "rsa", "-b", "2048", "-m", "PEM", "-N", "", "-f", self.rsa_key],
                       check=True)

    def remove(self):
        shutil.rmtree(self.base, ignore_errors=True)


class Host:
    """The Windows host program: prints one line per event, takes commands."""

    def __init__(self, workspace, extra=(), port=None):
        self.lines = []
        self.cond = threading.Condition()
        for attempt in range(5):
            self.port = port or random.randint(20000, 59000)
            cmd = [ARGS.wine_run, ARGS.host, "--port", str(self.port), "--root", windows_path(workspace.root),
                   "--cert", windows_path(workspace.cert)] + list(extra)
            if not self._start(cmd):
                print(f"host: Wine ended {os.path.basename(ARGS.host)} with status {self.proc.returncode} before any "
                      "of its code ran; started it once more", flush=True)
                self._start(cmd)
            line = self.wait_line(r"^(READY|EXCEPTION)", 90)
            if line.startswith("READY"):
                return
            self.proc.wait(30)
            if "in use" not in line or port:
                raise AssertionError("host did not start: " + line)
        raise AssertionError("no free port")

    def _start(self, cmd):
        """Starts the host; False when it ended before its first line (RUNNING,
        from its own code), or Wine could not load it: Wine lost it before any
        of its code ran."""
        self.proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.lines = []
        self.reader_done = False
        threading.Thread(target=self._read, daemon=True).start()
        deadline = time.time() + 90
        with self.cond:
            while not self.lines and not self.reader_done and time.time() < deadline:
                if self.proc.poll() is not None:
                    self.cond.wait(1)  # what it printed may still be on its way
                    break
                self.cond.wait(0.5)
            if self.lines and self.lines[0].startswith(WINE_COULD_NOT_LOAD):
                self.proc.wait(30)
                return False
            return bool(self.lines) or self.proc.poll() is None

    def _read(self):
        for raw in self.proc.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\r\n")
            with self.cond:
                self.lines.append(line)
                self.cond.notify_all()
        with self.cond:
            self.reader_done = True
            self.cond.notify_all()

    def wait_line(self, pattern, timeout=30, start=0):
        regex = re.compile(pattern)
        deadline = time.time() + timeout
        with self.cond:
            while True:
                for line in self.lines[start:]:
                    if regex.search(line):
                        return line
                left = deadline - time.time()
                if left <= 0 or self.reader_done:
                    raise AssertionError("no line matching %r; got:\n%s" % (pattern, "\n".join(self.lines[-40:])))
                self.cond.wait(min(left, 0.5))

    def command(self, text, answer=r"^(OK|STOPPED|READY|CLOSED|HANDLES|EXCEPTION|UNKNOWN)", timeout=60):
        mark = len(self.lines)
        self.proc.stdin.write((text + "\n").encode("utf-8"))
        self.proc.stdin.flush()
        return self.wait_line(answer, timeout, start=mark)

    def events(self, kind=None):
        with self.cond:
            found = [l[6:] for l in self.lines if l.startswith("EVENT ")]
        if kind:
            found = [e for e in found if e.startswith(kind + " ")]
        return found

    def exit(self, timeout=60):
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write(b"exit\n")
                self.proc.stdin.flush()
            except BrokenPipeError:
                pass
            try:
                self.proc.wait(timeout)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
                raise AssertionError("the host did not exit within %s s" % timeout)
        self.proc.stdin.close()
        self.proc.stdout.close()
        return self.proc.returncode


def paramiko_client(port, user="alice", password="secret", pkey=None):
    transport = paramiko.Transport(("127.0.0.1", port))
    transport.banner_timeout = 60
    transport.connect(username=user, password=None if pkey else password, pkey=pkey)
    return transport, paramiko.SFTPClient.from_transport(transport)


def run_sftp_batch(port, key, commands, cwd, user="bob", extra=(), timeout=300):
    """OpenSSH's sftp in batch mode (public key login); returns the completed process."""
    batch = os.path.join(cwd, "batch.txt")
    with open(batch, "w") as f:
        f.write("\n".join(commands) + "\n")
    cmd = ["sftp", "-F", "/dev/null", "-b", batch, "-P", str(port), "-i", key,
           "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o", "BatchMode=yes",
           "-o", "IdentitiesOnly=yes", "-o", "LogLevel=ERROR"] + list(extra) + [user + "@127.0.0.1"]
    return subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, timeout=timeout)


class OwnWineSession:
    """A Wine session (prefix copy, wineserver, display) for this script alone:
    hosts that are loaded, killed or left busy here cannot break the session
    that the unit tests share."""

    def __enter__(self):
        self.state = tempfile.mkdtemp(prefix="sftpkit-wine-")
        os.environ["KELVARA_WINE_STATE"] = self.state
        return self

    def __exit__(self, *exc):
        subprocess.run([ARGS.wine_run, "--stop", os.path.dirname(os.path.abspath(ARGS.host))],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        shutil.rmtree(self.state, ignore_errors=True)
        return False


def main():
    argv = parse_args()
    with OwnWineSession():
        program = unittest.main(argv=argv, verbosity=2, exit=False)
    sys.exit(0 if program.result.wasSuccessful() else 1)
