"""A real client tries to leave the root directory: "..", absolute Windows
and drive paths, device names, alternate data streams, UNC and \\\\?\\ forms.
Whatever the server answers, nothing may appear outside the root."""
import os
import unittest
import uuid

import e2e_common as e2e


def build_dir(start):
    folder = os.path.dirname(os.path.abspath(start))
    while folder != "/":
        if os.path.exists(os.path.join(folder, "CMakeCache.txt")):
            return folder
        folder = os.path.dirname(folder)
    raise AssertionError("no build folder above " + start)


class Escape(unittest.TestCase):
    def setUp(self):
        self.ws = e2e.Workspace()
        self.outside = os.path.join(self.ws.base, "outside")
        os.mkdir(self.outside)
        with open(os.path.join(self.ws.root, "inside.txt"), "wb") as f:
            f.write(b"inside")
        self.host = e2e.Host(self.ws)
        self.token = "escape-" + uuid.uuid4().hex[:12]
        self.drive_c = os.path.join(build_dir(e2e.ARGS.host), "wine", "prefix", "drive_c")

    def tearDown(self):
        self.host.exit()
        self.ws.remove()

    def targets(self):
        t = self.token
        base = e2e.windows_path(self.ws.base)
        outside = e2e.windows_path(self.outside)
        return [
            "../" + t, "../../" + t, "/../" + t, "/../../../" + t, "a/../../" + t, "..\\" + t, "\\..\\..\\" + t,
            "../outside/" + t, "..\\outside\\" + t, "/" + ".." + "/outside/" + t,
            "C:/" + t, "C:\\" + t, "c:" + t, "/C:/" + t, "C:/windows/temp/" + t,
            outside + "\\" + t, outside.replace("\\", "/") + "/" + t, "/" + outside + "\\" + t,
            base + "\\" + t, "Z:/tmp/" + t, "z:\\tmp\\" + t,
            "\\\\?\\" + outside + "\\" + t, "//?/" + outside.replace("\\", "/") + "/" + t,
            "\\\\localhost\\C$\\" + t, "//localhost/c$/" + t, "\\\\.\\" + outside + "\\" + t,
            "inside.txt:" + t, "inside.txt::$DATA", t + ":ads", "CON", "nul.txt", "COM1", "LPT1.log", "aux",
            t + ".", t + " ", "dir\x01" + t,
        ]

    def assert_nothing_outside(self):
        base_entries = sorted(os.listdir(self.ws.base))
        self.assertEqual(base_entries, sorted(["root", "local", "outside", "default.cer", "id_ed25519",
                                               "id_ed25519.pub", "id_rsa", "id_rsa.pub"]))
        self.assertEqual(os.listdir(self.outside), [])
        self.assertFalse(any(self.token in name for name in os.listdir("/tmp")))
        for folder, dirs, files in os.walk(self.drive_c):
            for name in dirs + files:
                self.assertNotIn(self.token, name, os.path.join(folder, name))
        with open(os.path.join(self.ws.root, "inside.txt"), "rb") as f:
            self.assertEqual(f.read(), b"inside")

    def test_paramiko_cannot_leave_the_root(self):
        local = os.path.join(self.ws.local, "payload")
        with open(local, "wb") as f:
            f.write(b"payload")
        transport, sftp = e2e.paramiko_client(self.host.port)
        outcomes = []
        try:
            for target in self.targets():
                for name, action in (("put", lambda: sftp.put(local, target)),
                                     ("mkdir", lambda: sftp.mkdir(target)),
                                     ("rename", lambda: sftp.rename("inside.txt", target)),
                                     ("stat", lambda: sftp.stat(target)),
                                     ("remove", lambda: sftp.remove(target))):
                    try:
                        action()
                        outcomes.append((name, target, "ok"))
                    except IOError as error:
                        outcomes.append((name, target, type(error).__name__))
                    # A successful rename inside the root is put back.
                    if name == "rename" and outcomes[-1][2] == "ok":
                        sftp.rename(target, "inside.txt")
            # REALPATH always answers a path inside the root, starting with "/".
            for target in ("..", "../..", "/..", "C:\\", "\\\\?\\C:\\"):
                try:
                    resolved = sftp.normalize(target)
                except IOError:
                    continue
                self.assertTrue(resolved.startswith("/"), resolved)
                self.assertNotIn("..", resolved)
        finally:
            sftp.close()
            transport.close()
        self.assert_nothing_outside()

    def test_openssh_sftp_cannot_leave_the_root(self):
        with open(os.path.join(self.ws.local, "payload"), "wb") as f:
            f.write(b"payload")
        commands = []
        for target in self.targets():
            if any(c in target for c in "\x01 \"#"):
                continue  # not expressible in a batch file line
            commands += ["-put payload %s" % target, "-mkdir %s" % target]
        commands += ["-cd ..", "-cd ../..", "-put payload " + self.token, "-cd C:/", "-put payload " + self.token,
                     "-cd " + e2e.windows_path(self.outside).replace("\\", "/"), "-put payload " + self.token]
        result = e2e.run_sftp_batch(self.host.port, self.ws.key, commands, cwd=self.ws.local)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assert_nothing_outside()


if __name__ == "__main__":
    e2e.main()
