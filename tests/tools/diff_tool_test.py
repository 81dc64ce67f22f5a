"""assetscan-diff OLD.xml NEW.xml: the report of a scan that uploads NEW after OLD, and a clear
message with a non-zero exit for anything that is not two asset documents."""

import os
import subprocess
import tempfile
import unittest

DIFF = os.environ["ASSETSCAN_DIFF"]
DATA = os.environ["ASSETSCAN_TEST_DATA_DIR"]


class AssetScanDiffTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        with open(os.path.join(DATA, "machines", "win7_upload.xml"), "rb") as f:
            self.previous = f.read()

    def tearDown(self):
        self.dir.cleanup()

    def write(self, name, data):
        path = os.path.join(self.dir.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def diff(self, *args):
        return subprocess.run([DIFF, *args], capture_output=True, timeout=60)

    def test_report_of_two_documents(self):
        new = (self.previous.replace(b'id="BANK1" name="M\xe9moire', b'id="BANK2" name="M\xe9moire', 1)
               .replace(b'ProductKey="XXXXX-XXXXX-XXXXX-XXXXX-WE9H9"', b'ProductKey="XXXXX-XXXXX-XXXXX-XXXXX-8DVGQ"'))
        result = self.diff(self.write("old.xml", self.previous), self.write("new.xml", new))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.stdout.decode("utf-8").splitlines(), [
            "software +0 -0 ~0, hardware +1 -1 ~0, attributes ~1 (ProductKey)",
            'hardware added: type 11 id "BANK2" name="M\u00e9moire physique" status=""',
            'hardware removed: type 11 id "BANK1" name="M\u00e9moire physique" status=""',
            "attribute ProductKey changed (value not shown)",
        ])

    def test_same_inventory(self):
        old = self.write("old.xml", self.previous)
        result = self.diff(old, old)
        self.assertEqual((result.returncode, result.stdout),
                         (0, b"software +0 -0 ~0, hardware +0 -0 ~0, attributes ~0\n"))

    def test_bad_input(self):
        good = self.write("good.xml", self.previous)
        truncated = self.write("truncated.xml", self.previous[:len(self.previous) // 2])
        missing = os.path.join(self.dir.name, "missing.xml")
        header = self.previous[:self.previous.index(b"<machine")]
        # 50,000 nested elements overflowed the parser's stack.
        deep = self.write("deep.xml", header + b"<machine>" + b"<a>" * 50000)
        two = self.write("two.xml", header + b"<machine/><machine/></assetscan>")
        cases = [
            ((missing, good), 1, "assetscan-diff: %s: cannot be read" % missing),
            ((good, truncated), 1, "assetscan-diff: %s: not well-formed XML (line " % truncated),
            ((deep, good), 1, "assetscan-diff: %s: elements nested deeper than 16 levels" % deep),
            ((good, two), 1, "assetscan-diff: %s: the document holds more than one machine element" % two),
            ((good,), 2, "usage: assetscan-diff OLD.xml NEW.xml"),
        ]
        for args, code, message in cases:
            with self.subTest(args=args):
                result = self.diff(*args)
                self.assertEqual(result.returncode, code)
                self.assertEqual(result.stdout, b"")
                self.assertTrue(result.stderr.decode().startswith(message), result.stderr)


if __name__ == "__main__":
    unittest.main()
