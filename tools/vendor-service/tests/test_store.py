import os
import tempfile
import unittest

from vendorsvc import engines, store


class Persistence(unittest.TestCase):
    def test_state_survives_a_restart_without_seeding_the_engines_twice(self):
        md5, sha1 = b"\x01" * 16, b"\x02" * 20
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "vendor.db")
            first = store.Store(path)
            first.add_bad_digest("Estrel", md5, "Win32.Bad")
            first.scan(md5, sha1, 10, eicar=False)
            first.login(b"\x07" * 16, "1.0.0.1", None)
            first.close()

            again = store.Store(path)
            self.assertEqual(len(again.engines()), len(engines.CATALOGUE))
            results = dict(again.results(md5))
            self.assertEqual(results["Estrel"], "Win32.Bad")
            self.assertEqual(set(results.values()), {"Win32.Bad", engines.CLEAN})
            self.assertEqual(again.row("machines", 0)["logins"], 1)
            again.wipe()
            self.assertIsNone(again.results(md5))
            self.assertEqual(len(again.engines()), len(engines.CATALOGUE))
            again.close()


if __name__ == "__main__":
    unittest.main()
