import socket
import unittest

from vendorsvc import packet, server_messages, settings, store, tpl
from tests.support import IDENTITY, RunningService, os_block, server_message, track_values

OTHER = bytes([0xA0] * 16)
THIRD = bytes([0xB0] * 16)


class Answers(unittest.TestCase):
    """What each message stores and what the server answers, without sockets."""

    def setUp(self):
        self.now = 1_800_000_000
        self.store = store.Store(":memory:", clock=lambda: self.now)
        self.settings = settings.Settings(keepalive_interval=60, file_delay=30)
        self.messages = server_messages.ServerMessages(self.store, self.settings, clock=lambda: self.now)

    def send(self, data):
        return self.messages.handle(data, ("127.0.0.1", 10082))

    def answer(self, data, fmt, counts=()):
        outcome = self.send(data)
        self.assertIsNotNone(outcome.answer, outcome.status)
        header = packet.check(outcome.answer, packet.MAGIC_SERVER)
        self.assertEqual(header.identity, packet.parse(data).identity)
        self.assertEqual(header.type, packet.parse(data).type)
        return tpl.load(outcome.answer[packet.HEADER_SIZE:], fmt, counts)

    def login(self, identity=IDENTITY, version="1.0.0.1", block=None):
        return self.answer(server_message(1, "sB", [version, block or os_block()], identity), "UssUU")

    def test_login_counts_sessions_and_reports_the_newest_client(self):
        first = self.login()
        self.assertEqual(first[0], 1)
        self.assertEqual(len(first[1].encode()), 32)
        self.assertEqual(first[2:], ["1.0.0.1", 30, 1])
        self.login(OTHER, version="1.0.10.2")
        again = self.login()
        self.assertEqual(again[0], 2)
        self.assertNotEqual(again[1], first[1])
        self.assertEqual(again[2:], ["1.0.10.2", 30, 2])

    def test_keepalive_timing_and_logout(self):
        self.login()
        self.assertEqual(self.answer(server_message(2, "sU", ["1.0.0.1", 100]), "UUUU"),
                         [self.now, 60, 30, 1])
        self.settings.set("keepalive-interval", 15)
        self.assertIsNone(self.send(server_message(3, "sU", ["1.0.0.1", 0])).answer)
        self.assertEqual(self.answer(server_message(2, "sU", ["1.0.0.1", 100]), "UUUU"), [self.now, 15, 30, 0])
        machine = self.store.row("machines", 0)
        self.assertEqual((machine["logged_in"], machine["logins"]), (0, 1))

    def test_tracked_file_counts_follow_the_reports_of_every_machine(self):
        good, other = b"\x01" * 16, b"\x02" * 16
        for identity in (IDENTITY, OTHER, THIRD):
            self.login(identity)
        track = lambda identity, name, md5: self.answer(  # noqa: E731
            server_message(4, "ssssUUc#c#vUUss", track_values(name, md5), identity), "c#c#uuuuuu", (16, 20))
        track(OTHER, "Setup.EXE", other)
        track(THIRD, "setup.exe", good)
        answer = track(IDENTITY, "setup.exe", good)
        self.assertEqual(answer[0], good)
        self.assertEqual(answer[1], b"\x22" * 20)
        # reports of the MD5, by this machine, machines seen, machines with the MD5,
        # machines with the name (any case), machines whose copy of the name has the MD5
        self.assertEqual(answer[2:], [2, 1, 3, 2, 3, 2])
        self.assertEqual(track(IDENTITY, "renamed.exe", good)[2:], [3, 2, 3, 2, 1, 1])

    def test_system_version_counts_compare_with_this_machine(self):
        self.login(OTHER, block=os_block(6, 1, 7601, sp_major=1))
        self.login(THIRD, block=os_block(10, 0, 22631))
        self.login(bytes([0xC0] * 16), block=os_block(10, 0, 19045))
        query = server_message(6, "B", [os_block(10, 0, 19045)])
        # machines with a known system, same, newer, older
        self.assertEqual(self.answer(query, "UUUU"), [4, 2, 1, 1])
        self.assertEqual(self.answer(server_message(6, "B", [b"\0" * 5]), "UUUU"), [4, 2, 1, 1])
        self.assertEqual(self.answer(server_message(6, "B", [b"\0" * 5], identity=b"\xEE" * 16), "UUUU"),
                         [0, 0, 0, 0])

    def test_messages_without_answer_are_recorded(self):
        for data in (server_message(5, "sssUU", ["A", "B", "C", 1, 2]),
                     server_message(0xFFFF, "U", [0x00FF00FF]),
                     server_message(3, "sU", ["1.0.0.1", 0])):
            outcome = self.send(data)
            self.assertIsNone(outcome.answer)
            self.assertEqual(outcome.status, "recorded")
        self.assertEqual(self.store.count("udp"), 3)
        self.assertEqual(self.store.row("udp", 1)["raw"], server_message(0xFFFF, "U", [0x00FF00FF]))

    def test_malformed_messages_are_stored_and_not_answered(self):
        good = server_message(2, "sU", ["1.0.0.1", 100])
        cases = {
            "shorter than a header": good[:31],
            "cloud magic": b"\xfd\xfd" + good[2:],
            "version 4": good[:2] + b"\x00\x04" + good[4:],
            "body length off by one": good + b"\0",
            "unknown type": good[:4] + b"\x00\x09" + good[6:],
            "wrong body format": server_message(2, "sI", ["1.0.0.1", 100]),
            "answer type sent to the server": server_message(0x1000, "sU", ["1.0.0.1", 100]),
        }
        for name, data in cases.items():
            with self.subTest(name):
                outcome = self.send(data)
                self.assertIsNone(outcome.answer)
                self.assertTrue(outcome.status.startswith("rejected"), outcome.status)
        self.assertEqual(self.store.count("udp"), len(cases))
        self.assertEqual(self.store.count("machines"), 0)


class OverUdp(unittest.TestCase):
    """The real socket, with the answer faults switched on over the control port."""

    def setUp(self):
        self.svc = RunningService()
        self.client = self.svc.udp_client()
        self.server = ("127.0.0.1", self.svc.ports["udp"])
        self.keepalive = server_message(2, "sU", ["1.0.0.1", 100])

    def tearDown(self):
        self.client.close()
        self.svc.close()

    def exchange(self):
        self.client.sendto(self.keepalive, self.server)
        try:
            return self.client.recvfrom(65535)
        except socket.timeout:
            return None, None

    def test_plain_answer_comes_from_the_server_port(self):
        data, source = self.exchange()
        self.assertEqual(source, self.server)
        self.assertEqual(packet.check(data, packet.MAGIC_SERVER).type, 2)

    def test_faults(self):
        def check_identity(data, source):
            self.assertEqual(source, self.server)
            self.assertNotEqual(data[16:32], IDENTITY)
            packet.check(data, packet.MAGIC_SERVER)

        def check_port(data, source):
            self.assertNotEqual(source, self.server)
            self.assertEqual(source[0], "127.0.0.1")
            self.assertEqual(packet.check(data, packet.MAGIC_SERVER).identity, IDENTITY)

        def check_oversize(data, source):
            self.assertEqual(len(data), 1600)
            header = packet.check(data, packet.MAGIC_SERVER)
            self.assertEqual(tpl.load(data[32:], "UUUU", exact=False)[1], 180)
            self.assertEqual(header.body_length, 1568)

        def check_double(data, source):
            again, _ = self.client.recvfrom(65535)
            self.assertEqual(again, data)

        cases = [
            ("double", check_double),
            ("identity", check_identity),
            ("srcport", check_port),
            ("truncate 1 20", lambda data, source: self.assertEqual(data, self._plain()[:20])),
            ("oversize size=1600", check_oversize),
            ("type3", lambda data, source: self.assertEqual(packet.parse(data).type, 3)),
        ]
        for fault, check in cases:
            with self.subTest(fault):
                self.assertEqual(self.svc.ctl("fault %s" % fault), "ok")
                check(*self.exchange())
                data, source = self.exchange()  # the fault was spent on one answer
                self.assertEqual(source, self.server)
                packet.check(data, packet.MAGIC_SERVER)

    def _plain(self):
        data, _ = self.exchange()
        return data

    def test_drop_can_be_limited_to_one_message_type(self):
        self.assertEqual(self.svc.ctl("fault drop 0 only=1"), "ok")
        self.client.sendto(server_message(1, "sB", ["1.0.0.1", os_block()]), self.server)
        data, _ = self.exchange()
        self.assertEqual(packet.parse(data).type, 2)  # the login answer never came
        self.assertEqual(self.svc.ctl("faults"), "ok drop only=1")
        self.assertEqual(self.svc.ctl("clear"), "ok")
        self.client.sendto(server_message(1, "sB", ["1.0.0.1", os_block()]), self.server)
        self.assertEqual(packet.parse(self.client.recvfrom(65535)[0]).type, 1)

    def test_raw_datagram_goes_to_the_last_client(self):
        self.exchange()
        answer = self.svc.ctl("udp-send 00ff10")
        self.assertEqual(answer, "ok peer=127.0.0.1:%d" % self.client.getsockname()[1])
        data, source = self.client.recvfrom(100)
        self.assertEqual((data, source), (b"\x00\xff\x10", self.server))


if __name__ == "__main__":
    unittest.main()
