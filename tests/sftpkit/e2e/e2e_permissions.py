"""Each permission event answered "refuse" stops its operation with
permission denied and changes nothing on disk; "allow" lets it through; a
change of answer applies to an already connected client's next request."""
import errno
import os
import unittest

import e2e_common as e2e


class Permissions(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ws = e2e.Workspace()
        cls.host = e2e.Host(cls.ws)
        cls.transport, cls.sftp = e2e.paramiko_client(cls.host.port)

    @classmethod
    def tearDownClass(cls):
        cls.sftp.close()
        cls.transport.close()
        cls.host.exit()
        cls.ws.remove()

    def setUp(self):
        for name in os.listdir(self.ws.root):
            path = os.path.join(self.ws.root, name)
            if os.path.isdir(path):
                os.rmdir(path)
            else:
                os.remove(path)
        with open(os.path.join(self.ws.root, "existing.txt"), "wb") as f:
            f.write(b"original content")
        os.mkdir(os.path.join(self.ws.root, "folder"))
        e2e.write_random(os.path.join(self.ws.local, "upload.bin"), 70000, seed=7)

    def assert_denied(self, operation):
        with self.assertRaises(PermissionError) as caught:
            operation()
        self.assertEqual(caught.exception.errno, errno.EACCES)

    def root_state(self):
        state = {}
        for name in sorted(os.listdir(self.ws.root)):
            path = os.path.join(self.ws.root, name)
            state[name] = "dir" if os.path.isdir(path) else e2e.sha256(path)
        return state

    def test_each_refusal_changes_nothing(self):
        local = os.path.join(self.ws.local, "upload.bin")
        cases = [
            ("dircreate", lambda: self.sftp.mkdir("newdir")),
            ("dirremove", lambda: self.sftp.rmdir("folder")),
            ("fileremove", lambda: self.sftp.remove("existing.txt")),
            ("rename", lambda: self.sftp.rename("existing.txt", "renamed.txt")),
            ("download", lambda: self.sftp.get("existing.txt", os.path.join(self.ws.local, "got.txt"))),
            ("upload", lambda: self.sftp.put(local, "existing.txt")),
            ("upload", lambda: self.sftp.put(local, "brand-new.bin")),
        ]
        for op, operation in cases:
            with self.subTest(op):
                before = self.root_state()
                self.assertEqual(self.host.command("refuse " + op), "OK")
                try:
                    self.assert_denied(operation)
                finally:
                    self.host.command("allow " + op)
                self.assertEqual(self.root_state(), before)
        with open(os.path.join(self.ws.root, "existing.txt"), "rb") as f:
            self.assertEqual(f.read(), b"original content")

    def test_allowed_operations_go_through(self):
        local = os.path.join(self.ws.local, "upload.bin")
        self.sftp.put(local, "existing.txt")  # an allowed upload replaces the file
        self.assertEqual(e2e.sha256(os.path.join(self.ws.root, "existing.txt")), e2e.sha256(local))
        self.sftp.mkdir("newdir")
        self.sftp.rename("existing.txt", "newdir/renamed.txt")
        self.sftp.get("newdir/renamed.txt", os.path.join(self.ws.local, "got.bin"))
        self.assertEqual(e2e.sha256(os.path.join(self.ws.local, "got.bin")), e2e.sha256(local))
        self.sftp.remove("newdir/renamed.txt")
        self.sftp.rmdir("newdir")
        self.sftp.rmdir("folder")
        self.assertEqual(os.listdir(self.ws.root), [])

    def test_refused_login_and_connection(self):
        self.host.command("refuse auth")
        try:
            with self.assertRaises(Exception):
                e2e.paramiko_client(self.host.port, user="mallory")
        finally:
            self.host.command("allow auth")
        self.host.command("refuse connect")
        try:
            with self.assertRaises(Exception):
                e2e.paramiko_client(self.host.port, user="mallory")
        finally:
            self.host.command("allow connect")
        transport, sftp = e2e.paramiko_client(self.host.port, user="trent")
        self.assertIn("existing.txt", sftp.listdir("."))
        transport.close()


if __name__ == "__main__":
    e2e.main()
