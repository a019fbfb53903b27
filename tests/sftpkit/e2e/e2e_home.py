"""The home directory is opened when the server starts listening. Renamed and
replaced by a link (a Unix link stands in for a junction) while clients work,
it is not followed: a connected client and a new one find nothing, nothing
reaches the folder moved away or the link's target, and the log says it once.
A missing one stops the start, naming it."""
import errno
import os
import unittest

import e2e_common as e2e


class Home(unittest.TestCase):
    def setUp(self):
        self.ws = e2e.Workspace()
        self.moved = os.path.join(self.ws.base, "root-moved")
        self.outside = os.path.join(self.ws.base, "outside")
        os.mkdir(self.outside)
        for folder, text in ((self.ws.root, b"mine"), (self.outside, b"theirs")):
            with open(os.path.join(folder, "f.txt"), "wb") as f:
                f.write(text)
        self.local = os.path.join(self.ws.local, "payload")
        with open(self.local, "wb") as f:
            f.write(b"payload")
        self.host = None

    def tearDown(self):
        if self.host:
            self.host.exit()
        self.ws.remove()

    def gone_lines(self):
        return [e for e in self.host.events("Log") if "no longer there" in e]

    def assert_nothing_found(self, sftp):
        for name, action in (("listdir", lambda: sftp.listdir("/")),
                             ("stat", lambda: sftp.stat("f.txt")),
                             ("get", lambda: sftp.open("f.txt", "r").read()),
                             ("put", lambda: sftp.put(self.local, "new.txt")),
                             ("mkdir", lambda: sftp.mkdir("newdir")),
                             ("remove", lambda: sftp.remove("f.txt")),
                             ("rename", lambda: sftp.rename("f.txt", "g.txt"))):
            with self.assertRaises(IOError, msg=name) as caught:
                action()
            self.assertEqual(caught.exception.errno, errno.ENOENT, name)

    def test_a_home_renamed_and_replaced_by_a_link_is_not_followed(self):
        self.host = e2e.Host(self.ws)
        transport, sftp = e2e.paramiko_client(self.host.port)
        try:
            self.assertEqual(sftp.listdir("/"), ["f.txt"])
            os.rename(self.ws.root, self.moved)
            os.symlink(self.outside, self.ws.root)
            self.assert_nothing_found(sftp)
            other_transport, other = e2e.paramiko_client(self.host.port, user="bob")
            try:
                self.assert_nothing_found(other)
            finally:
                other.close()
                other_transport.close()
        finally:
            sftp.close()
            transport.close()
        self.assertEqual(sorted(os.listdir(self.moved)), ["f.txt"])
        self.assertEqual(sorted(os.listdir(self.outside)), ["f.txt"])
        for folder, text in ((self.moved, b"mine"), (self.outside, b"theirs")):
            with open(os.path.join(folder, "f.txt"), "rb") as f:
                self.assertEqual(f.read(), text)
        expected = 'The home directory "%s" is no longer there.' % e2e.windows_path(self.ws.root)
        self.host.wait_line("no longer there")
        self.assertEqual(self.gone_lines(), ["Log 0 level=1 type=Home %s [ui]" % expected])

    def test_a_missing_home_stops_the_start_and_a_missing_one_handed_over_is_logged(self):
        missing = os.path.join(self.ws.base, "missing")
        message = 'The home directory "%s" does not exist.' % e2e.windows_path(missing)
        root = self.ws.root
        self.ws.root = missing
        with self.assertRaises(AssertionError) as caught:
            e2e.Host(self.ws)
        self.assertIn("EXCEPTION " + message, str(caught.exception))

        self.ws.root = root
        self.host = e2e.Host(self.ws)
        self.assertEqual(self.host.command("root " + e2e.windows_path(missing)), "OK")
        self.host.wait_line("does not exist")
        self.assertEqual([e for e in self.host.events("Log") if "home directory" in e],
                         ["Log 0 level=1 type=Home %s [ui]" % message])
        transport, sftp = e2e.paramiko_client(self.host.port)
        try:
            self.assert_nothing_found(sftp)
            self.assertEqual(self.host.command("root " + e2e.windows_path(root)), "OK")
            self.assertEqual(sftp.listdir("/"), ["f.txt"])
        finally:
            sftp.close()
            transport.close()

    def test_a_link_of_the_running_account_is_followed(self):
        linked = os.path.join(self.ws.base, "linked")
        os.symlink(self.ws.root, linked)
        self.ws.root = linked
        self.host = e2e.Host(self.ws)
        transport, sftp = e2e.paramiko_client(self.host.port)
        try:
            sftp.put(self.local, "up.txt")
            self.assertEqual(sorted(sftp.listdir("/")), ["f.txt", "up.txt"])
        finally:
            sftp.close()
            transport.close()
        with open(os.path.join(linked, "up.txt"), "rb") as f:
            self.assertEqual(f.read(), b"payload")


if __name__ == "__main__":
    e2e.main()
