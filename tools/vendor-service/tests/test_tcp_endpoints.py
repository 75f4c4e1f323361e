import hashlib
import os
import socket
import time
import unittest

from vendorsvc import engines, packet, tpl
from tests.support import (IDENTITY, RunningService, cloud_message, exchange, fields, read_all, read_message,
                           tcp_connect)

def eventually(condition, timeout=5.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.02)
    return False


USAGE = ["1234567890ABCDEF1234567890ABCDEF", 8, 1_800_000_000, "1.0.0.1", 2, 0]


def query_message(content, path="C:\\USERS\\TEST\\文件.EXE", name="文件.EXE"):
    values = [hashlib.md5(content).digest(), hashlib.sha1(content).digest(), path, name, len(content)]
    return cloud_message(packet.FILE_QUERY, "c#c#ssU", values)


def results_of(answer):
    header = packet.check(answer, packet.MAGIC_CLOUD)
    if header.type != packet.FILE_QUERY:
        raise AssertionError("answer of type 0x%X" % header.type)
    values = tpl.load(answer[32:], "c#c#ssUuA(ss)", (16, 20), exact=True)
    if values[5] != len(values[6]):
        raise AssertionError("counts disagree")
    return dict(values[6])


class Service(unittest.TestCase):
    def setUp(self):
        self.svc = RunningService()
        self.port = self.svc.ports

    def tearDown(self):
        self.svc.close()

    def upload_request(self, content):
        answer = exchange(self.port["cloud"], query_message(content))
        header = packet.check(answer, packet.MAGIC_CLOUD)
        self.assertEqual(header.type, packet.UPLOAD)
        return tpl.load(answer[32:], "c#c#ssUuuUUU", (16, 20), exact=True)

    def upload(self, request, content, declared=None):
        md5, sha1, path, name, size, port, ticket, a, b, done = request
        message = cloud_message(packet.UPLOAD, "c#c#ssUuUUU",
                                [md5, sha1, path, name, size if declared is None else declared, ticket, a, b, done])
        with tcp_connect(port) as conn:
            conn.sendall(message)
            go_ahead = read_message(conn)
            conn.sendall(content)
            conn.shutdown(socket.SHUT_WR)
            return go_ahead, read_all(conn)[0]


class Statistics(Service):
    def test_report_is_stored_byte_for_byte(self):
        message = packet.frame(packet.MAGIC_SERVER, packet.USAGE_REPORT, IDENTITY, tpl.pack("suUsuU", USAGE))
        answer = exchange(self.port["stat"], message)
        self.assertEqual(answer, packet.frame(packet.MAGIC_SERVER, packet.USAGE_REPORT, IDENTITY))
        self.assertEqual(self.svc.ctl("last tcp 0x1000"), "ok hex=" + message.hex())
        row = self.svc.service.store.row("usage", -1)
        self.assertEqual([row[k] for k in ("identifier", "action", "time", "version", "launch_mode", "run_time")],
                         USAGE)

    def test_messages_that_are_not_reports_get_no_answer(self):
        cases = {
            "cloud magic": cloud_message(packet.USAGE_REPORT, "suUsuU", USAGE),
            "wrong format": packet.frame(packet.MAGIC_SERVER, packet.USAGE_REPORT, IDENTITY,
                                         tpl.pack("suUsu", USAGE[:5])),
            "login type": packet.frame(packet.MAGIC_SERVER, 1, IDENTITY, tpl.pack("suUsuU", USAGE)),
        }
        for name, message in cases.items():
            with self.subTest(name):
                self.assertEqual(exchange(self.port["stat"], message), b"")
        self.assertEqual(self.svc.service.store.count("usage"), 0)
        self.assertEqual(self.svc.ctl("count tcp"), "ok 3")


class Cloud(Service):
    def test_engine_list(self):
        answer = exchange(self.port["cloud"], cloud_message(packet.ENGINE_LIST))
        header = packet.check(answer, packet.MAGIC_CLOUD)
        self.assertEqual((header.type, header.identity), (packet.ENGINE_LIST, IDENTITY))
        count, elements = tpl.load(answer[32:], "uA(ssssssvUUU)")
        self.assertEqual((count, len(elements)), (14, 14))
        self.assertEqual(len({element[0] for element in elements}), 14)
        self.assertEqual(elements[0][:3], ("Aldmere", "Aldmere Labs", "德国"))
        self.assertTrue(all(element[7] and element[8] >= element[7] for element in elements))

    def test_unknown_file_is_uploaded_scanned_and_then_known(self):
        content = os.urandom(300_000)
        request = self.upload_request(content)
        self.assertEqual(request[5], self.port["upload"])
        self.assertEqual(request[9], 0)
        go_ahead, answer = self.upload(request, content)
        self.assertEqual(go_ahead, packet.frame(packet.MAGIC_CLOUD, packet.UPLOAD, IDENTITY))
        results = results_of(answer)
        self.assertEqual(len(results), 14)
        self.assertEqual(set(results.values()), {engines.CLEAN})
        last = fields(self.svc.ctl("last upload"))
        self.assertEqual((last["size"], last["md5"], last["match"], last["status"]),
                         (str(len(content)), hashlib.md5(content).hexdigest(), "1", "scanned"))
        self.assertEqual(last["ticket"], str(request[6]))
        # Known now: the next query answers with the stored results at once.
        again = exchange(self.port["cloud"], query_message(content, path="D:\\OTHER.EXE"))
        self.assertEqual(results_of(again), results)
        self.assertEqual(tpl.load(again[32:], "c#c#ssUuA(ss)", (16, 20))[2], "D:\\OTHER.EXE")
        # Per file: two queries and one upload.
        md5 = hashlib.md5(content).hexdigest()
        self.assertEqual(self.svc.ctl("tally queries"), "ok files=1 most=2 %s=2" % md5)
        self.assertEqual(self.svc.ctl("tally uploads"), "ok files=1 most=1 %s=1" % md5)
        self.assertTrue(self.svc.ctl("tally machines").startswith("error "))
        # One connection at a time, each closed by now.
        connections = fields(self.svc.ctl("connections"))
        self.assertTrue(eventually(lambda: fields(self.svc.ctl("connections"))["upload"] == "0"))
        self.assertEqual((connections["upload_most"], connections["cloud_most"]), ("1", "1"))
        with tcp_connect(self.port["upload"]), tcp_connect(self.port["upload"]):
            self.assertTrue(eventually(lambda: fields(self.svc.ctl("connections"))["upload"] == "2"))
        self.assertTrue(eventually(lambda: fields(self.svc.ctl("connections"))["upload"] == "0"))
        self.assertEqual(fields(self.svc.ctl("connections"))["upload_most"], "2")
        self.assertEqual(self.svc.ctl("reset"), "ok")
        self.assertEqual(fields(self.svc.ctl("connections"))["upload_most"], "0")

    def test_verdicts_eicar_and_known_bad_digests(self):
        padded = engines.EICAR + b"\r\n"
        not_eicar = engines.EICAR + b"x"
        self.assertEqual(self.svc.ctl("bad-digest add Corvel %s Trojan.Win32.Test" % hashlib.md5(not_eicar).hexdigest()),
                         "ok")
        for content, expected in [(padded, lambda name, text: text != engines.CLEAN),
                                  (not_eicar, lambda name, text: (text == "Trojan.Win32.Test") == (name == "Corvel"))]:
            request = self.upload_request(content)
            results = results_of(self.upload(request, content)[1])
            for name, text in results.items():
                self.assertTrue(expected(name, text), (content, name, text))
        self.assertEqual(set(results_of(exchange(self.port["cloud"], query_message(padded))).values()),
                         {entry[-1] for entry in engines.CATALOGUE})
        # Listing a scanned file updates its stored verdict.
        md5 = hashlib.md5(padded).hexdigest()
        self.assertEqual(self.svc.ctl("bad-digest add Brisca %s Worm.X" % md5), "ok")
        self.assertIn("Brisca=Worm.X", self.svc.ctl("results " + md5))
        self.assertTrue(self.svc.ctl("bad-digest add Nobody %s X" % md5).startswith("error"))

    def test_upload_limits(self):
        content = b"A" * 100
        request = self.upload_request(content)
        with self.subTest("declared above 20 MiB"):
            with self.assertRaises(EOFError):
                self.upload(request, b"", declared=20_971_521)
        self.assertEqual(self.svc.ctl("set upload-limit 99"), "ok")
        with self.subTest("declared above the limit"):
            with self.assertRaises(EOFError):
                self.upload(request, content)
        self.assertEqual(fields(self.svc.ctl("last upload"))["status"], "refused:%20100%20bytes")
        self.assertEqual(self.svc.ctl("set upload-limit 100"), "ok")
        with self.subTest("closed before the whole file"):
            self.assertEqual(self.upload(request, content[:60], declared=100)[1], b"")
        with self.subTest("exactly the limit"):
            self.assertEqual(len(results_of(self.upload(request, content)[1])), 14)
        with self.subTest("other bytes than the digest says"):
            results_of(self.upload(request, b"B" * 100)[1])
            self.assertEqual(fields(self.svc.ctl("last upload"))["match"], "0")
        statuses = [self.svc.service.store.row("uploads", i)["status"] for i in range(5)]
        self.assertEqual(statuses[2:], ["incomplete", "scanned", "scanned"])

    def test_bad_queries_are_recorded_without_answer(self):
        cases = {
            "server magic": packet.frame(packet.MAGIC_SERVER, packet.FILE_QUERY, IDENTITY, b""),
            "engine list with a body": cloud_message(packet.ENGINE_LIST, "u", [1]),
            "query with a short digest": cloud_message(packet.FILE_QUERY, "c#c#ssU",
                                                       [b"\0" * 15, b"\0" * 20, "P", "N", 1], counts=[15, 20]),
            "upload type on the cloud port": cloud_message(packet.UPLOAD, "c#c#ssU",
                                                           [b"\0" * 16, b"\0" * 20, "P", "N", 1]),
            "header cut short": cloud_message(packet.ENGINE_LIST)[:20],
        }
        for name, message in cases.items():
            with self.subTest(name):
                self.assertEqual(exchange(self.port["cloud"], message), b"")
        self.assertEqual(self.svc.ctl("count tcp"), "ok %d" % len(cases))
        self.assertEqual(self.svc.ctl("count queries"), "ok 0")


class Faults(Service):
    def test_split_close_and_stall(self):
        engine_query = cloud_message(packet.ENGINE_LIST)
        whole = exchange(self.port["cloud"], engine_query)

        def split(conn):
            data, reads = read_all(conn)
            self.assertEqual(data, whole)
            # 16 segments; a slow reader may find two of them joined, never a whole answer.
            self.assertGreater(len(reads), 5)

        def closed(conn):
            self.assertEqual(read_all(conn)[0], b"")

        def partial(conn):
            self.assertEqual(read_all(conn)[0], whole[:10])

        def stalled(conn):
            start = time.monotonic()
            self.assertEqual(read_all(conn)[0], b"")
            self.assertGreaterEqual(time.monotonic() - start, 0.25)

        cases = [("split 1 100", split), ("close", closed), ("close 1 10", partial),
                 ("stall 1 300", stalled)]
        for fault, check in cases:
            with self.subTest(fault):
                self.assertEqual(self.svc.ctl("fault " + fault), "ok")
                with tcp_connect(self.port["cloud"]) as conn:
                    conn.sendall(engine_query)
                    check(conn)
                self.assertEqual(exchange(self.port["cloud"], engine_query), whole)

    def test_stall_holds_until_the_client_gives_up(self):
        self.assertEqual(self.svc.ctl("fault stall"), "ok")
        conn = tcp_connect(self.port["cloud"], timeout=0.3)
        conn.sendall(cloud_message(packet.ENGINE_LIST))
        with self.assertRaises(socket.timeout):
            conn.recv(100)
        conn.close()

    def test_faults_keep_to_their_endpoints(self):
        content = b"upload-stall"
        request = self.upload_request(content)
        self.assertEqual(self.svc.ctl("fault upload-stall"), "ok")
        self.assertEqual(len(exchange(self.port["cloud"], cloud_message(packet.ENGINE_LIST))) > 32, True)
        conn = tcp_connect(self.port["upload"], timeout=0.3)
        md5, sha1, path, name, size, port, ticket, a, b, done = request
        conn.sendall(cloud_message(packet.UPLOAD, "c#c#ssUuUUU", [md5, sha1, path, name, size, ticket, a, b, done]))
        with self.assertRaises(socket.timeout):
            conn.recv(100)  # no go-ahead
        conn.close()

    def test_refuse_until_cleared_or_for_a_while(self):
        def refused(port):
            try:
                tcp_connect(port).close()
                return False
            except ConnectionRefusedError:
                return True

        self.assertEqual(self.svc.ctl("fault refuse 0 on=cloud"), "ok")
        self.assertTrue(refused(self.port["cloud"]))  # at once, not at the listener's next turn
        self.assertFalse(refused(self.port["stat"]))  # other endpoints still listen
        self.assertEqual(self.svc.ctl("clear refuse"), "ok")
        self.assertTrue(eventually(lambda: not refused(self.port["cloud"])))
        self.assertGreater(len(exchange(self.port["cloud"], cloud_message(packet.ENGINE_LIST))), 32)
        self.assertEqual(self.svc.ctl("fault refuse ms=1500"), "ok")
        start = time.monotonic()
        self.assertTrue(eventually(lambda: refused(self.port["upload"])))
        self.assertTrue(eventually(lambda: not refused(self.port["upload"])))
        self.assertGreaterEqual(time.monotonic() - start, 1.4)
        self.assertEqual(self.svc.ctl("faults"), "ok")

    def test_slow_upload_keeps_its_pace_and_still_scans(self):
        content = os.urandom(96 * 1024)
        request = self.upload_request(content)
        self.assertEqual(self.svc.ctl("fault slow-upload 1 65536"), "ok")
        start = time.monotonic()
        go_ahead, answer = self.upload(request, content)
        elapsed = time.monotonic() - start
        self.assertEqual(packet.parse(go_ahead).type, packet.UPLOAD)
        self.assertEqual(set(results_of(answer).values()), {engines.CLEAN})
        self.assertGreaterEqual(elapsed, 1.3)  # 96 KiB at 64 KiB/s
        self.assertIn("match=1", self.svc.ctl("last upload"))
        # Spent after one upload: the next goes at full speed.
        start = time.monotonic()
        self.upload(self.upload_request(content + b"x"), content + b"x")
        self.assertLess(time.monotonic() - start, 1.0)

    def test_noport_answers_an_upload_request_without_port_once(self):
        content = b"a file the cloud has"
        self.assertEqual(self.svc.ctl("fault noport"), "ok")
        md5, sha1, path, name, size, port, ticket, a, b, done = self.upload_request(content)
        self.assertEqual((md5, size, port, a, b, done), (hashlib.md5(content).digest(), len(content), 0, 0, 0, 0))
        self.assertEqual(self.svc.ctl("faults"), "ok")
        self.assertEqual(self.svc.ctl("count uploads"), "ok 0")
        # The next query is answered as usual.
        self.assertNotEqual(self.upload_request(content)[5], 0)

    def test_a_fault_for_one_digest_leaves_other_files_alone(self):
        mine, other = b"the file under test", b"a module sent meanwhile"
        mine_md5 = hashlib.md5(mine).hexdigest()
        self.assertEqual(self.svc.ctl("fault noport md5=" + mine_md5), "ok")
        self.assertIn("md5=" + mine_md5, self.svc.ctl("faults"))
        self.assertNotEqual(self.upload_request(other)[5], 0, "another file is answered as usual")
        self.assertEqual(self.upload_request(mine)[5], 0)
        self.assertEqual(self.svc.ctl("faults"), "ok")
        for bad in ("md5=12", "md5=zz" * 16):
            self.assertTrue(self.svc.ctl("fault noport " + bad).startswith("error"), bad)
        self.assertTrue(self.svc.ctl("fault drop md5=" + mine_md5).startswith("error"), "only pace and noport")

if __name__ == "__main__":
    unittest.main()
