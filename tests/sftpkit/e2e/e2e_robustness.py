"""Hostile and unlucky peers: garbage, silence, endless logins, shell and
forwarding requests are cut off while other clients go on; stopping and
exiting with clients mid-transfer never hangs and leaves no file open."""
import os
import socket
import struct
import sys
import threading
import time
import unittest

import paramiko

import e2e_common as e2e

BIG = 24 * 1024 * 1024


class SlowReader:
    """A local file read slowly, so an upload is still running when we stop."""

    def __init__(self, size):
        self.left = size

    def read(self, n):
        time.sleep(0.01)
        n = min(n, self.left)
        self.left -= n
        return b"\x5a" * n


class SlowWriter:
    def write(self, data):
        time.sleep(0.01)
        return len(data)


class Robustness(unittest.TestCase):
    def setUp(self):
        self.ws = e2e.Workspace()
        self.host = e2e.Host(self.ws)

    def tearDown(self):
        self.host.exit()
        self.ws.remove()

    def quick_transfer_works(self, name):
        local = os.path.join(self.ws.local, name)
        e2e.write_random(local, 300000, seed=len(name))
        transport, sftp = e2e.paramiko_client(self.host.port, user="good")
        try:
            sftp.put(local, name)
            back = local + ".back"
            sftp.get(name, back)
        finally:
            transport.close()
        self.assertEqual(e2e.sha256(back), e2e.sha256(local))

    def raw(self, payload, wait=15):
        """Sends payload; True when the server closes the connection in time."""
        with socket.create_connection(("127.0.0.1", self.host.port), timeout=wait) as s:
            try:
                s.sendall(payload)
                deadline = time.time() + wait
                while time.time() < deadline:
                    if not s.recv(65536):
                        return True
            except (ConnectionResetError, BrokenPipeError):
                return True
            except socket.timeout:
                return False
        return False

    def test_garbage_is_cut_off_and_others_go_on(self):
        self.assertTrue(self.raw(b"\x00\xff" * 3000))
        self.assertTrue(self.raw(b"SSH-2.0-x\r\n" + b"\xff\xff\xff\xff" + os.urandom(5000)))
        self.assertTrue(self.raw(b"GET / HTTP/1.0\r\n\r\n"))
        self.quick_transfer_works("after-garbage.bin")
        errors = self.host.events("Error")
        self.assertGreaterEqual(len(errors), 3, errors)

    def test_clients_connecting_at_once_are_all_served(self):
        results = []

        def client(index):
            try:
                transport, sftp = e2e.paramiko_client(self.host.port, user="crowd%d" % index)
                try:
                    results.append(sftp.listdir("."))
                finally:
                    transport.close()
                    # Paramiko's own thread keeps the socket open until it
                    # ends: without this the next round meets this one's
                    # connections still open.
                    transport.join()
            except Exception as error:
                results.append(error)

        for round_ in range(4):
            threads = [threading.Thread(target=client, args=(i,), daemon=True) for i in range(12)]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join(60)
                self.assertFalse(thread.is_alive(), "a client was never served (round %d)" % round_)
        self.assertEqual(len(results), 48)
        self.assertTrue(all(r == [] for r in results), [r for r in results if r != []][:3])

    def test_endless_failed_logins_are_bounded(self):
        self.host.command("refuse auth")
        transport = paramiko.Transport(("127.0.0.1", self.host.port))
        transport.start_client(timeout=60)
        attempts = 0
        try:
            for attempts in range(1, 200):
                try:
                    transport.auth_password("mallory", "guess%d" % attempts)
                except paramiko.AuthenticationException:
                    continue
        except (paramiko.SSHException, EOFError, OSError):
            pass
        finally:
            transport.close()
            self.host.command("allow auth")
        self.assertLess(attempts, 100, "the server never gave up on the failing client")
        self.host.wait_line(r"Error \d+ code=1004 ")
        self.quick_transfer_works("after-logins.bin")

    def test_only_the_sftp_subsystem_is_served(self):
        requests = {
            "exec": lambda ch: ch.exec_command("cmd /c dir"),
            "shell": lambda ch: ch.invoke_shell(),
            "pty": lambda ch: ch.get_pty(),
            "other subsystem": lambda ch: ch.invoke_subsystem("netconf"),
        }
        for name, request in requests.items():
            with self.subTest(name):
                transport = paramiko.Transport(("127.0.0.1", self.host.port))
                try:
                    transport.connect(username="probe", password="x")
                    with self.assertRaises((paramiko.SSHException, EOFError)):
                        request(transport.open_session(timeout=30))
                finally:
                    transport.close()
        transport, sftp = e2e.paramiko_client(self.host.port, user="probe")
        try:
            with self.assertRaises((paramiko.ChannelException, paramiko.SSHException)):
                transport.open_session(timeout=30)  # one session channel per connection
            with self.assertRaises(paramiko.SSHException):
                transport.request_port_forward("127.0.0.1", 0)
            with self.assertRaises((paramiko.ChannelException, paramiko.SSHException)):
                transport.open_channel("direct-tcpip", ("127.0.0.1", 22), ("127.0.0.1", 5555), timeout=30)
            self.assertEqual(sftp.listdir("."), [])  # the SFTP channel still works
        finally:
            transport.close()
        # The host prints each event from its UI thread, which may come to it
        # after the client has had its reply.
        deadline = time.time() + 30
        while len(refused := [e for e in self.host.events("Log") if "Refused" in e]) < 4 and time.time() < deadline:
            time.sleep(0.2)
        self.assertGreaterEqual(len(refused), 4, refused)

    def test_stop_from_inside_an_event_handler(self):
        threads = self.start_busy_clients(4)
        self.host.command("refuse stopinopen")
        transport, sftp = e2e.paramiko_client(self.host.port, user="trigger")
        try:
            with self.assertRaises((IOError, EOFError, paramiko.SSHException)):
                sftp.open("trigger.bin", "wb").write(b"x")
        finally:
            transport.close()
        stopped = self.host.wait_line(r"^STOPPED", timeout=60)
        self.assertIn("listening=0", stopped)
        for thread in threads:
            thread.join(60)
            self.assertFalse(thread.is_alive(), "a client hung after the stop")
        self.assertIn("busy=0", self.host.command("checkclosed " + e2e.windows_path(self.ws.root)))
        self.assertTrue(self.host.command("start").startswith("READY"))
        self.quick_transfer_works("after-inner-stop.bin")

    def test_a_slow_handler_does_not_stall_other_transfers(self):
        self.host.exit()
        self.host = e2e.Host(self.ws, extra=["--slow-user", "slow:5000"])
        fast_transport, fast = e2e.paramiko_client(self.host.port, user="fast")
        slow_transport, slow = e2e.paramiko_client(self.host.port, user="slow")
        try:
            remote = fast.open("fast.bin", "wb")
            remote.set_pipelined(True)
            opening = threading.Thread(target=lambda: slow.open("slow.bin", "wb").close(), daemon=True)
            opening.start()
            time.sleep(0.5)  # the UI thread now sits in the slow handler
            start = time.monotonic()
            for _ in range(64):
                remote.write(b"\x33" * 65536)
            remote.stat()  # waits until every write is answered
            took = time.monotonic() - start
            self.assertTrue(opening.is_alive(), "the slow handler was not slow")
            self.assertLess(took, 3.0, "a transfer waited for another client's event handler")
            opening.join(30)
            remote.close()
        finally:
            fast_transport.close()
            slow_transport.close()
        self.assertEqual(os.path.getsize(os.path.join(self.ws.root, "fast.bin")), 64 * 65536)

    def start_busy_clients(self, count):
        """Half upload slowly, half download a big file slowly."""
        source = os.path.join(self.ws.root, "big-source.bin")
        if not os.path.exists(source):
            e2e.write_random(source, BIG, seed=3)
        started = threading.Barrier(count + 1, timeout=120)
        threads = []

        def client(index):
            try:
                transport, sftp = e2e.paramiko_client(self.host.port, user="busy%d" % index)
            except Exception:
                started.abort()
                raise
            try:
                if index % 2 == 0:
                    with sftp.open("partial-%d.bin" % index, "wb") as remote:
                        remote.set_pipelined(True)
                        reader = SlowReader(BIG)
                        remote.write(reader.read(32768))
                        started.wait()
                        while reader.left:
                            remote.write(reader.read(32768))
                else:
                    with sftp.open("big-source.bin", "rb") as remote:
                        remote.prefetch()
                        remote.read(32768)
                        started.wait()
                        writer = SlowWriter()
                        while True:
                            data = remote.read(32768)
                            if not data:
                                break
                            writer.write(data)
            except Exception:
                pass  # the server stopped under it: expected
            finally:
                transport.close()

        for index in range(count):
            thread = threading.Thread(target=client, args=(index,), daemon=True)
            thread.start()
            threads.append(thread)
        started.wait()
        time.sleep(1)
        return threads

    def test_a_client_that_vanishes_mid_download_is_let_go(self):
        # Replies are sent from a thread of their own: a send that fails
        # there must still end the connection and close its file.
        source = os.path.join(self.ws.root, "big-source.bin")
        e2e.write_random(source, BIG, seed=4)
        transport, sftp = e2e.paramiko_client(self.host.port, user="gone")
        remote = sftp.open("big-source.bin", "rb")
        remote.prefetch()
        remote.read(1024 * 1024)
        # A reset, as from a client killed mid-transfer.
        transport.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        transport.sock.close()
        transport.close()
        line = self.host.wait_line(r"EVENT Disconnected ", timeout=60)
        self.assertNotIn("code=0 The server has stopped", line)
        self.assertIn("busy=0", self.host.command("checkclosed " + e2e.windows_path(self.ws.root)))
        self.quick_transfer_works("after-vanished.bin")

    def test_stop_and_exit_with_clients_mid_transfer(self):
        handles_before = int(self.host.command("handles").split()[1])
        threads = self.start_busy_clients(8)
        stopped = self.host.command("stop", timeout=60)
        print("\n  " + stopped, file=sys.stderr)
        self.assertIn("listening=0", stopped)
        self.assertLess(int(stopped.split("ms=")[1].split()[0]), 15000, stopped)
        for thread in threads:
            thread.join(60)
            self.assertFalse(thread.is_alive(), "a client hung after the stop")
        closed = self.host.command("checkclosed " + e2e.windows_path(self.ws.root))
        self.assertIn("busy=0", closed)
        self.assertIn("files=5", closed)  # the source and four partial uploads
        handles_after = int(self.host.command("handles").split()[1])
        print("  %s; handles before %d, after %d" % (closed, handles_before, handles_after), file=sys.stderr)
        if handles_before:  # Wine does not count handles
            self.assertLess(handles_after, handles_before + 20, "handles leaked")
        self.assertEqual(len(self.host.events("Disconnected")), 8)
        self.assertEqual(self.host.events("Error"), [], "a stop is not an error")

        # Serves again after a restart, then exits while clients are busy.
        self.assertTrue(self.host.command("start").startswith("READY"))
        self.quick_transfer_works("after-restart.bin")
        threads = self.start_busy_clients(4)
        self.assertEqual(self.host.exit(timeout=60), 0)
        self.host.wait_line(r"^EXITED")
        for thread in threads:
            thread.join(60)
            self.assertFalse(thread.is_alive())


if __name__ == "__main__":
    e2e.main()
