import struct
import unittest

from vendorsvc import tpl

IDENTITY = bytes(range(16))


class WriterImages(unittest.TestCase):
    def test_known_images(self):
        cases = [
            ("sU", ["1.0.0.1", 100],
             "74706c021e0000007355000800000031 2e302e302e31 6400000000000000"),
            ("U", [0x00FF00FF], "74706c00120000005500ff00ff00000000 00"),
            ("s", [""], "74706c020e000000730001000000"),
            ("s", [None], "74706c020e000000730000000000"),
            ("c#v", [b"\x01\x02", 0x0304], "74706c0014000000632376000200000001020403"),
        ]
        for fmt, values, expected in cases:
            with self.subTest(fmt=fmt, values=values):
                self.assertEqual(tpl.pack(fmt, values).hex(), expected.replace(" ", ""))

    def test_round_trips(self):
        cases = [
            ("c#c#ssUuA(ss)", (16, 20),
             [b"\x11" * 16, b"\x22" * 20, "C:\\文件\\A.EXE", "A.EXE", 1 << 40, 2,
              [("Aldmere", "no found"), ("Brisca", "Trojan.X")]]),
            ("uA(ssssssvUUU)", (), [1, [("E", "M", "德国", "", "1", "2", 7, 1, 2, (1 << 64) - 1)]]),
            ("ssssUUc#c#vUUss", (16, 20),
             ["a.dll", "", "", "", 5, 6, b"\0" * 16, b"\xff" * 20, 65535, 7, 8, "AMD64", "Windows GUI"]),
            ("jiIf", (), [-2, -3, -(1 << 63), 0.5]),
            ("u#A(c)", (3,), [[1, 2, 3], [(9,), (8,)]]),
            ("B", (), [b"\x00\x01" * 12]),
        ]
        for fmt, counts, values in cases:
            for big in (False, True):
                with self.subTest(fmt=fmt, big_endian=big):
                    image = tpl.pack(fmt, values, big_endian=big)
                    self.assertEqual(image[3] & 1, int(big))
                    self.assertEqual(tpl.load(image, fmt, counts), values)

    def test_older_text_form(self):
        image = tpl.pack("ss", ["abc", ""], counted_text=False)
        self.assertEqual(image[3], 0)
        self.assertEqual(image[11:15], struct.pack("<I", 3))
        self.assertEqual(tpl.load(image, "ss"), ["abc", ""])

    def test_text_not_utf8_comes_back_as_bytes(self):
        image = tpl.pack("s", [b"\xb0\xa1"])
        self.assertEqual(tpl.load(image, "s"), [b"\xb0\xa1"])


class ReaderRejects(unittest.TestCase):
    GOOD = tpl.pack("c#sU", [b"\x01" * 4, "TEXT", 9])

    def _set_total(self, image, total):
        return image[:4] + struct.pack("<I", total) + image[8:]

    def test_bad_images(self):
        good = self.GOOD
        cases = {
            "too short": good[:8],
            "not tpl": b"tpx" + good[3:],
            "flags above 3": good[:3] + b"\x04" + good[4:],
            "truncated data": self._set_total(good[:-1], len(good) - 1),
            "declared longer than body": self._set_total(good, len(good) + 1),
            "format not terminated": self._set_total(good[:10], 10),
            "unknown format character": good.replace(b"c#sU", b"c#sX"),
            "text length past the end": good[:21] + struct.pack("<I", 1000) + good[25:],
        }
        for name, image in cases.items():
            with self.subTest(name):
                with self.assertRaises(tpl.TplError):
                    tpl.load(image, "c#sU", (4,), exact=False)

    def test_expectations(self):
        with self.assertRaises(tpl.TplError):
            tpl.load(self.GOOD, "c#sI", (4,))
        with self.assertRaises(tpl.TplError):
            tpl.load(self.GOOD, "c#sU", (5,))

    def test_extra_byte_exact_and_tolerant(self):
        longer = self.GOOD + b"\0"
        with self.assertRaises(tpl.TplError):
            tpl.load(longer, "c#sU", (4,), exact=True)
        self.assertEqual(tpl.load(longer, "c#sU", (4,), exact=False), [b"\x01" * 4, "TEXT", 9])

    def test_array_count_beyond_the_image(self):
        image = tpl.pack("A(ss)", [[("a", "b")]])
        pos = len(image) - 4 - 5 - 5
        huge = image[:pos] + struct.pack("<I", 0x7FFFFFFF) + image[pos + 4:]
        with self.assertRaises(tpl.TplError):
            tpl.load(huge, "A(ss)")

    def test_writer_refuses_values_that_do_not_fit(self):
        for fmt, values in [("v", [70000]), ("c#", [b"\0" * 3]), ("U", [-1]), ("sU", ["a"])]:
            with self.subTest(fmt=fmt):
                with self.assertRaises(tpl.TplError):
                    tpl.pack(fmt, values, counts=[2] if "#" in fmt else None)


if __name__ == "__main__":
    unittest.main()
