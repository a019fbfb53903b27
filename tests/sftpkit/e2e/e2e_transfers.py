"""Real clients against the server component under Wine: OpenSSH sftp -b with
a public key and paramiko with a password and with keys put, get, list,
make and remove folders, rename and remove files; bytes compared by hash;
every event arrives on the UI thread, also while a modal dialog is open."""
import os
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


if __name__ == "__main__":
    e2e.main()
