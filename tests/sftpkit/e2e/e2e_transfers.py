"""Real clients against the server component under Wine: OpenSSH sftp -b with
a public key and paramiko with a password and with keys put, get, list,
make and remove folders, rename and remove files; bytes compared by hash;
every event arrives on the UI thread, also while a modal dialog is open; a
cipher failure mid-download ends the connection with nothing of the failed
packet sent."""
import os
import socket
import struct
import threading
import unittest

import paramiko

import e2e_common as e2e

SIZES = {"empty.bin": 0, "one.bin": 1, "mib.bin": 1024 * 1024 + 1}


class Transfers(unittest.TestCase):
    def setUp(self):
        self.ws = e2e.Workspace()
        self.host = None

    def tearDown(self):
        if self.host:
            self.host.exit()
        self.ws.remove()

    def make_local_files(self):
        for index, (name, size) in enumerate(SIZES.items()):
            e2e.write_random(os.path.join(self.ws.local, name), size, seed=index)

    def assert_every_event_on_ui_thread(self):
        events = self.host.events()
        self.assertTrue(events)
        off = [e for e in events if not e.endswith("[ui]")]
        self.assertEqual(off, [], "events raised off the UI thread")

    def test_openssh_sftp_batch(self):
        self.host = e2e.Host(self.ws)
        self.make_local_files()
        commands = []
        for name in SIZES:
            commands.append("put %s" % name)
        commands += ["mkdir sub", "rename one.bin sub/moved.bin", "ls -l", "ls sub"]
        for name in SIZES:
            if name != "one.bin":
                commands.append("get %s back-%s" % (name, name))
        commands += ["get sub/moved.bin back-one.bin", "rm sub/moved.bin", "rmdir sub", "rm empty.bin"]
        result = e2e.run_sftp_batch(self.host.port, self.ws.key, commands, cwd=self.ws.local)
        self.assertEqual(result.returncode, 0, result.stderr + result.stdout)

        for name in SIZES:
            original = e2e.sha256(os.path.join(self.ws.local, name))
            self.assertEqual(e2e.sha256(os.path.join(self.ws.local, "back-" + name)), original, name)
        self.assertEqual(e2e.sha256(os.path.join(self.ws.root, "mib.bin")),
                         e2e.sha256(os.path.join(self.ws.local, "mib.bin")))
        self.assertEqual(sorted(os.listdir(self.ws.root)), ["mib.bin"])

        self.host.wait_line(r"EVENT Disconnected 1 ")
        kinds = [e.split(" ")[0] for e in self.host.events()]
        for kind in ("ConnectionRequest", "Connected", "Auth", "Status", "FileOpen", "FileClose", "DirCreate",
                     "FileRename", "FileRemove", "DirRemove", "Disconnected"):
            self.assertIn(kind, kinds)
        auth = self.host.events("Auth")
        self.assertEqual(len(auth), 1, auth)
        self.assertIn("user=bob service=ssh-connection method=publickey", auth[0])
        self.assertIn("key=ssh-ed25519", auth[0])
        opens = self.host.events("FileOpen")
        uploads = [e for e in opens if "flags=1 " not in e]
        downloads = [e for e in opens if "flags=1 " in e]
        self.assertEqual(len(uploads), 3, opens)
        self.assertEqual(len(downloads), 3, opens)
        self.assertTrue(any(" /mib.bin " in e for e in uploads))
        self.assertEqual(len(self.host.events("FileClose")), 6)
        self.assertTrue(all("before=1 status=0" in e for e in opens))
        # Connection request and connection come first; the disconnection last.
        self.assertTrue(kinds[0] == "ConnectionRequest" and kinds[1] == "Connected")
        self.assertEqual(kinds[-1], "Disconnected")
        self.assert_every_event_on_ui_thread()

    def check_paramiko_session(self, sftp, tag):
        for name in SIZES:
            sftp.put(os.path.join(self.ws.local, name), "%s-%s" % (tag, name))
        sftp.mkdir("%s-dir" % tag)
        sftp.rename("%s-one.bin" % tag, "%s-dir/one.bin" % tag)
        listing = sorted(sftp.listdir("."))
        self.assertIn("%s-mib.bin" % tag, listing)
        self.assertIn("%s-dir" % tag, listing)
        self.assertEqual(sftp.listdir("%s-dir" % tag), ["one.bin"])
        self.assertEqual(sftp.stat("%s-mib.bin" % tag).st_size, SIZES["mib.bin"])
        for name in SIZES:
            remote = "%s-dir/one.bin" % tag if name == "one.bin" else "%s-%s" % (tag, name)
            target = os.path.join(self.ws.local, "%s-back-%s" % (tag, name))
            sftp.get(remote, target)
            self.assertEqual(e2e.sha256(target), e2e.sha256(os.path.join(self.ws.local, name)), name)
        sftp.remove("%s-dir/one.bin" % tag)
        sftp.rmdir("%s-dir" % tag)
        sftp.remove("%s-empty.bin" % tag)
        sftp.remove("%s-mib.bin" % tag)

    def test_paramiko_password_and_public_keys(self):
        self.host = e2e.Host(self.ws)
        self.make_local_files()
        logins = [
            ("pw", dict(user="carol", password="anything at all")),
            ("ed", dict(user="dave", pkey=paramiko.Ed25519Key.from_private_key_file(self.ws.key))),
            ("rsa", dict(user="erin", pkey=paramiko.RSAKey.from_private_key_file(self.ws.rsa_key))),
        ]
        for tag, login in logins:
            with self.subTest(tag):
                transport, sftp = e2e.paramiko_client(self.host.port, **login)
                try:
                    self.check_paramiko_session(sftp, tag)
                finally:
                    sftp.close()
                    transport.close()
        self.assertEqual(os.listdir(self.ws.root), [])
        self.host.wait_line(r"EVENT Disconnected 3 ")
        auth = self.host.events("Auth")
        self.assertIn("user=carol service=ssh-connection method=password param=anything at all", auth[0])
        self.assertIn("user=dave", auth[1])
        self.assertIn("method=publickey", auth[1])
        self.assertIn("key=ssh-ed25519", auth[1])
        self.assertIn("key=ssh-rsa", auth[2])
        self.assert_every_event_on_ui_thread()

    def test_events_arrive_while_a_modal_dialog_is_open(self):
        self.host = e2e.Host(self.ws, extra=["--modal"])
        self.host.wait_line("MODAL open")
        self.make_local_files()
        transport, sftp = e2e.paramiko_client(self.host.port)
        try:
            sftp.put(os.path.join(self.ws.local, "mib.bin"), "mib.bin")
            sftp.mkdir("made-while-modal")
        finally:
            sftp.close()
            transport.close()
        self.host.wait_line(r"EVENT Disconnected 1 ")
        self.assertTrue(self.host.events("FileOpen"))
        self.assertTrue(self.host.events("DirCreate"))
        self.assert_every_event_on_ui_thread()
        self.assertEqual(e2e.sha256(os.path.join(self.ws.root, "mib.bin")),
                         e2e.sha256(os.path.join(self.ws.local, "mib.bin")))


class Relay:
    """A TCP relay between the client and the server that keeps every byte
    the server sent."""

    def __init__(self, server_port):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.server_port = server_port
        self.from_server = bytearray()
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        client, _ = self.listener.accept()
        server = socket.create_connection(("127.0.0.1", self.server_port))

        def pump(source, sink, keep):
            while True:
                try:
                    data = source.recv(1 << 16)
                except OSError:
                    data = b""
                if not data:
                    break
                if keep is not None:
                    keep += data
                try:
                    sink.sendall(data)
                except OSError:
                    break
            for s in (sink, source):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

        upstream = threading.Thread(target=pump, args=(client, server, None), daemon=True)
        upstream.start()
        pump(server, client, self.from_server)
        upstream.join(30)
        client.close()
        server.close()
        self.listener.close()


def aes_gcm_packets(stream):
    """The encrypted packets the server sent with aes128-gcm (the length
    field is in the clear): their count, and the bytes left over that do not
    make a whole packet."""
    rest = stream[stream.index(b"\r\n") + 2:]  # after the banner
    while True:  # plain packets up to and including NEWKEYS
        length, = struct.unpack(">I", rest[:4])
        kind = rest[5]
        rest = rest[4 + length:]
        if kind == 21:
            break
    count = 0
    while len(rest) >= 4:
        length, = struct.unpack(">I", rest[:4])
        if len(rest) < 4 + length + 16:
            break
        rest = rest[4 + length + 16:]
        count += 1
    return count, len(rest)


class EncryptionFailure(unittest.TestCase):
    def test_a_failed_encryption_ends_the_connection_and_sends_nothing_of_its_packet(self):
        ws = e2e.Workspace()
        # Far enough to be mid-download: the packets before the file's data are a dozen or so.
        host = e2e.Host(ws, extra=["--fail-encrypt-at", "60"])
        try:
            marker = b"PLAINTEXT-MARKER-"
            with open(os.path.join(ws.root, "plain.bin"), "wb") as f:
                f.write(marker * (8 * 1024 * 1024 // len(marker)))
            relay = Relay(host.port)
            result = e2e.run_sftp_batch(relay.port, ws.key, ["get plain.bin back.bin"], cwd=ws.local,
                                        extra=["-o", "Ciphers=aes128-gcm@openssh.com"], timeout=120)
            self.assertNotEqual(result.returncode, 0, "the download went on after the cipher failed")
            relay.thread.join(60)
            self.assertFalse(relay.thread.is_alive(), "the server kept the connection open")
            succeeded = int(host.wait_line(r"^ENCRYPTFAIL ").split()[1])
            host.wait_line(r"EVENT Disconnected 1 ")

            # The failed packet holds the host's mark and the file's plain
            # bytes: neither may reach the wire. Every packet on it is one the
            # cipher finished (queued ones may be dropped). The server closes
            # with requests unread, a reset that may cut what the relay reads
            # last: a partial packet at the end is no finding.
            sent = bytes(relay.from_server)
            self.assertFalse(marker in sent, "plain text reached the wire")
            self.assertFalse(b"HALF-ENCRYPTED-" in sent, "a failed packet reached the wire")
            packets, _ = aes_gcm_packets(sent)
            self.assertLessEqual(packets, succeeded)
            self.assertGreater(packets, 20, "the download had not started")
        finally:
            host.exit()
            ws.remove()


if __name__ == "__main__":
    e2e.main()
