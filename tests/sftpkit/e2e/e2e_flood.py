"""A flooding client against the host program under Wine: refused requests
with huge commands, a stream of extended (stderr) data, data past the window
it was granted, and control characters in a user name. The host's memory
stays bounded, the log stays one short line per event, and the other
clients are served."""
import os
import sys
import time
import unittest

import paramiko
from paramiko.common import cMSG_CHANNEL_DATA, cMSG_CHANNEL_REQUEST
from paramiko.message import Message

import e2e_common as e2e

MIB = 1024 * 1024
# Growth of the host's working set a flood may cause (the ordinary working
# set of a few clients moves by a few MiB).
MEMORY_BOUND = 48 * MIB
# A kit log line: the escaped client text is cut to a sane length.
LONGEST_LINE = 2048


class Flood(unittest.TestCase):
    def setUp(self):
        self.ws = e2e.Workspace()
        self.host = e2e.Host(self.ws)

    def tearDown(self):
        self.host.exit()
        self.ws.remove()

    def memory(self):
        return int(self.host.command("memory", answer=r"^MEMORY").split()[1])

    def check_memory(self, before):
        after = self.memory()
        print("  working set %.1f -> %.1f MiB" % (before / MIB, after / MIB), file=sys.stderr)
        self.assertLess(after - before, MEMORY_BOUND)

    def sftp_session(self, user="flood"):
        transport, sftp = e2e.paramiko_client(self.host.port, user=user)
        return transport, sftp, sftp.get_channel()

    def closed_by_server(self, transport, wait=60):
        deadline = time.time() + wait
        while time.time() < deadline and transport.is_active():
            time.sleep(0.1)
        return not transport.is_active()

    def others_are_served(self):
        transport, sftp, _ = self.sftp_session(user="bystander")
        try:
            self.assertEqual(sftp.listdir("."), [])
        finally:
            transport.close()

    def check_log_lines(self):
        for line in self.host.lines:
            self.assertLess(len(line), LONGEST_LINE, line[:200])

    def test_refused_requests_close_the_connection(self):
        before = self.memory()
        transport, _, channel = self.sftp_session()
        command = b"x" * (200 * 1024)
        try:
            for _ in range(100):
                m = Message()
                m.add_byte(cMSG_CHANNEL_REQUEST)
                m.add_int(channel.remote_chanid)
                m.add_string("exec")
                m.add_boolean(False)
                m.add_string(command)
                transport._send_user_message(m)
        except (EOFError, OSError, paramiko.SSHException):
            pass  # closed while sending: what we want
        self.assertTrue(self.closed_by_server(transport), "the flooding client was not cut off")
        transport.close()
        self.host.wait_line(r"^EVENT Error \d+ code=1008 ")
        refused = self.host.events("Log")
        self.assertLessEqual(len([e for e in refused if "Refused the command" in e]), 4)
        self.check_log_lines()
        self.others_are_served()
        self.check_memory(before)

    def test_extended_data_is_dropped(self):
        before = self.memory()
        transport, sftp, channel = self.sftp_session()
        try:
            block = os.urandom(32 * 1024)
            for _ in range(96 * MIB // len(block)):
                channel.sendall_stderr(block)
            self.assertEqual(sftp.listdir("."), [], "the session goes on")
            self.check_memory(before)
        finally:
            transport.close()

    def test_data_past_the_window_closes_the_connection(self):
        before = self.memory()
        transport = paramiko.Transport(("127.0.0.1", self.host.port))
        transport.connect(username="overrun", password="x")
        # A channel with no subsystem yet: nothing reads it, so only the
        # window holds the client back. Paramiko keeps to the window, so the
        # packets are made by hand: 16 MiB, far past any window granted.
        channel = transport.open_session(timeout=30)
        try:
            block = b"\0" * (32 * 1024)
            for _ in range(16 * MIB // len(block)):
                m = Message()
                m.add_byte(cMSG_CHANNEL_DATA)
                m.add_int(channel.remote_chanid)
                m.add_string(block)
                transport._send_user_message(m)
        except (EOFError, OSError, paramiko.SSHException):
            pass
        self.assertTrue(self.closed_by_server(transport), "the overrunning client was not cut off")
        transport.close()
        self.host.wait_line(r"^EVENT Disconnected ")
        self.others_are_served()
        self.check_memory(before)

    def test_control_characters_in_a_user_name_stay_on_one_line(self):
        user = "mallory\r\nEVENT Error 1 code=1 faked\x1b[31m"
        transport, sftp, _ = self.sftp_session(user=user)
        try:
            self.assertEqual(sftp.listdir("."), [])
        finally:
            transport.close()
        self.host.wait_line(r"^EVENT Status \d+ SFTP session started for ")
        statuses = [e for e in self.host.events("Status") if "mallory" in e]
        self.assertTrue(statuses)
        for status in statuses:
            self.assertIn("mallory\\r\\nEVENT Error 1 code=1 faked\\x1B[31m", status)
        self.assertFalse([l for l in self.host.lines if "faked" in l and not l.startswith("EVENT ")])
        self.assertFalse([l for l in self.host.lines if "\x1b" in l and "Status" in l])


if __name__ == "__main__":
    e2e.main()
