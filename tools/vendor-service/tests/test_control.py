import contextlib
import io
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import vendorctl
from vendorsvc import control, service
from vendorsvc import packet, tpl
from tests.support import RunningService, fields, os_block, server_message, track_values


class Commands(unittest.TestCase):
    def setUp(self):
        self.svc = RunningService()

    def tearDown(self):
        self.svc.close()

    def test_fault_syntax(self):
        cases = [
            ("fault drop", "drop count=1"),
            ("fault truncate 3 12", "truncate count=3 size=12"),
            ("fault oversize 0", "oversize size=2000"),
            ("fault split 2 50 delay-ms=5 on=cloud", "split count=2 delay-ms=5 size=50 on=cloud"),
            ("fault upload-stall", "stall count=1 ms=0 on=upload"),
            ("fault refuse 5 ms=300", "refuse ms=300 on=stat,cloud,upload"),
            ("fault refuse", "refuse ms=2000 on=stat,cloud,upload"),
            ("fault refuse 0 on=cloud", "refuse ms=0 on=cloud"),
        ]
        for command, listed in cases:
            with self.subTest(command):
                self.assertEqual(self.svc.ctl("clear"), "ok")
                self.assertEqual(self.svc.ctl(command), "ok")
                self.assertEqual(self.svc.ctl("faults"), "ok " + listed)
        for bad in ("fault nothing", "fault drop x", "fault drop -1", "fault drop 1 2", "fault split on=disk",
                    "fault truncate size=", "clear nothing"):
            with self.subTest(bad):
                self.assertTrue(self.svc.ctl(bad).startswith("error "), bad)

    def test_reading_what_was_stored(self):
        client = self.svc.udp_client()
        server = ("127.0.0.1", self.svc.ports["udp"])
        keepalive = server_message(2, "sU", ["1.0.0.1 beta", 100])
        for data in (server_message(3, "sU", ["1.0.0.1", 0]), keepalive, keepalive):
            client.sendto(data, server)
        client.recvfrom(1000)
        client.recvfrom(1000)
        self.assertEqual(self.svc.ctl("ping"), "ok " + " ".join(
            "%s=%d" % item for item in self.svc.ports.items()))
        self.assertEqual(self.svc.ctl("count udp"), "ok 3")
        self.assertEqual(self.svc.ctl("count udp 2"), "ok 2")
        self.assertEqual(self.svc.ctl("count udp 0x4"), "ok 0")
        self.assertEqual(self.svc.ctl("last udp 2"), "ok hex=" + keepalive.hex())
        self.assertEqual(self.svc.ctl("last udp 5"), "ok hex=")
        row = fields(self.svc.ctl("get udp -1"))
        self.assertEqual((row["type"], row["status"], row["version"]), ("2", "answered", "1.0.0.1%20beta"))
        self.assertEqual(fields(self.svc.ctl("get udp 0"))["status"], "recorded")
        self.assertTrue(self.svc.ctl("get udp 3").startswith("error"))
        self.assertEqual(self.svc.ctl("reset"), "ok")
        self.assertEqual(self.svc.ctl("count udp"), "ok 0")
        client.close()

    def test_settings_and_engines(self):
        self.assertEqual(self.svc.ctl("set keepalive-interval 5"), "ok")
        self.assertIn("keepalive-interval=5", self.svc.ctl("settings"))
        self.assertTrue(self.svc.ctl("set nothing 1").startswith("error"))
        self.assertTrue(self.svc.ctl("set file-delay -1").startswith("error"))
        self.assertEqual(self.svc.ctl("reset"), "ok")
        self.assertIn("keepalive-interval=180", self.svc.ctl("settings"))
        self.assertEqual(fields(self.svc.ctl("engines"))["count"], "14")

    def test_seeded_machines_and_reports_shape_the_server_answers(self):
        client = self.svc.udp_client()
        server = ("127.0.0.1", self.svc.ports["udp"])

        def ask(msg_type, fmt, values, answer_fmt, counts=()):
            client.sendto(server_message(msg_type, fmt, values), server)
            return tpl.load(client.recvfrom(1000)[0][packet.HEADER_SIZE:], answer_fmt, counts)

        # Nine other machines: two with a newer system, seven with an older one; one of them
        # runs a program of the same name with other content.
        others = [bytes([0xA0 + n] * 16).hex() for n in range(9)]
        for n, identity in enumerate(others):
            os_word = "os=10.0.22631" if n < 2 else "os=6.1.7601.1"
            self.assertEqual(self.svc.ctl("seed-machine %s %s" % (identity, os_word)), "ok")
        self.assertEqual(self.svc.ctl("seed-tracked %s Tool%%20A.exe %s" % (others[0], "ee" * 16)), "ok")
        self.assertEqual(fields(self.svc.ctl("get tracked -1"))["name"], "Tool%20A.exe")
        self.assertEqual(self.svc.ctl("count machines"), "ok 9")

        ask(1, "sB", ["1.0.0.1", os_block(10, 0, 19045)], "UssUU")
        self.assertEqual(ask(6, "B", [os_block(10, 0, 19045)], "UUUU"), [10, 1, 2, 7])
        counts = ask(4, "ssssUUc#c#vUUss", track_values("tool a.exe", b"\x11" * 16), "c#c#uuuuuu", (16, 20))[2:]
        # machines seen 10, with this MD5 1 (ownership 10%); with the name 2, of them with the MD5 1 (50%)
        self.assertEqual(counts, [1, 1, 10, 1, 2, 1])
        for bad in ("seed-machine", "seed-machine 00", "seed-machine %s os=10.0" % others[0],
                    "seed-machine %s os=10.x.1" % others[0], "seed-machine %s 10.0.1" % others[0],
                    "seed-tracked %s a.exe" % others[0], "seed-tracked %s %%FF %s" % (others[0], "ee" * 16),
                    "seed-tracked %s a.exe 12" % others[0]):
            with self.subTest(bad):
                self.assertTrue(self.svc.ctl(bad).startswith("error "), bad)
        client.close()

    def test_text_encoding(self):
        self.assertEqual(control.encode_text("C:\\A B%=;文"), "C:\\A%20B%25%3D%3B%E6%96%87")


class BackgroundService(unittest.TestCase):
    """vendorctl start and stop, as the ctest fixture runs them."""

    def test_start_answers_then_stop_ends_the_process(self):
        with tempfile.TemporaryDirectory() as state:
            ports = ["--%s-port=0" % name for name in service.DEFAULT_PORTS]
            self.assertEqual(vendorctl.main(["start", "--state-dir", state] + ports), 0)
            with open(os.path.join(state, "service.pid")) as source:
                pid = int(source.read())
            port = vendorctl.read_ports(state)["control"]
            self.assertEqual(vendorctl.command(port, "count udp"), "ok 0")
            self.assertEqual(vendorctl.main(["stop", "--state-dir", state]), 0)
            self.assertFalse(vendorctl._is_our_service(pid))
            with open(os.path.join(state, "service.log")) as source:
                self.assertEqual(source.read(), "")

    def test_start_waits_for_a_port_that_a_client_holds(self):
        holder = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        holder.bind(("0.0.0.0", 0))  # as the network library binds its own UDP socket
        udp_port = holder.getsockname()[1]
        threading.Timer(1.0, holder.close).start()
        ports = ["--%s-port=0" % name for name in service.DEFAULT_PORTS if name != "udp"]
        with tempfile.TemporaryDirectory() as state:
            started = time.monotonic()
            self.assertEqual(vendorctl.main(["start", "--state-dir", state, "--timeout", "20",
                                             "--udp-port=%d" % udp_port] + ports), 0)
            self.assertGreaterEqual(time.monotonic() - started, 0.9)
            self.assertEqual(vendorctl.read_ports(state)["udp"], udp_port)
            self.assertEqual(vendorctl.main(["stop", "--state-dir", state]), 0)

    def test_a_port_in_use_is_named_and_the_state_kept_on_request(self):
        holder = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        holder.bind(("127.0.0.1", 0))
        holder.listen()
        taken = holder.getsockname()[1]
        ports = ["--%s-port=0" % name for name in service.DEFAULT_PORTS if name != "cloud"]
        with tempfile.TemporaryDirectory() as state, holder:
            with open(os.path.join(state, "vendor.db"), "w") as earlier:
                earlier.write("")
            errors = io.StringIO()
            with contextlib.redirect_stderr(errors):
                result = vendorctl.main(["start", "--state-dir", state, "--keep-db", "--timeout", "6",
                                         "--cloud-port=%d" % taken] + ports)
            self.assertEqual(result, 1)
            self.assertIn("TCP port %d" % taken, errors.getvalue())
            self.assertTrue(os.path.exists(os.path.join(state, "vendor.db")))

    def test_bad_option_fails_fast(self):
        result = subprocess.run([sys.executable, vendorctl.SERVICE, "--db", ":memory:", "--fault", "nothing"],
                                capture_output=True, text=True, timeout=30)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("unknown fault", result.stderr)


if __name__ == "__main__":
    unittest.main()
