"""The Linux program on a full disk: a small tmpfs of its own holds the installation. A run that
cannot write exits 0, leaves the last upload copy as it was and the scan log whole (its record
updated in place); once there is room again, the next run uploads. Runs itself again inside a mount namespace (needs root)."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import xml.parsers.expat

PROGRAM = os.environ.get("ASSETSCAN_PROGRAM", "")
INSIDE = "ASSETSCAN_DISK_FULL_INSIDE"
RECORD_SIZE = 138
TIME_OFFSET = 110  # seconds since 1970, four bytes little-endian


def without_times(scan_log):
    return b"".join(scan_log[i:i + TIME_OFFSET] + scan_log[i + TIME_OFFSET + 4:i + RECORD_SIZE]
                    for i in range(0, len(scan_log), RECORD_SIZE))


def fill(directory):
    """Writes a filler file until the file system is full."""
    path = os.path.join(directory, "filler")
    with open(path, "wb", buffering=0) as f:
        block = b"\0" * 4096
        try:
            while True:
                f.write(block)
        except OSError:
            pass
        for size in (512, 64, 1):
            try:
                while True:
                    f.write(b"\0" * size)
            except OSError:
                pass
    return path


class DiskFullTest(unittest.TestCase):
    def setUp(self):
        if os.environ.get(INSIDE) != "1":
            self.skipTest("runs inside its own mount namespace (see main)")
        self.dir = os.environ["ASSETSCAN_DISK_FULL_DIR"]
        self.program = os.path.join(self.dir, "assetscan")

    def read(self, *parts):
        with open(os.path.join(self.dir, *parts), "rb") as f:
            return f.read()

    def run_program(self):
        result = subprocess.run([self.program], cwd=self.dir, capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])

    def test_full_disk_loses_nothing(self):
        self.run_program()
        # A host the scanner cannot record (no usable network card) uploads nothing at all.
        uploads = os.path.exists(os.path.join(self.dir, "scans", "localhost.xml"))
        os.makedirs(os.path.join(self.dir, "scans"), exist_ok=True)
        # The last upload copy and the agent's settings are what a full disk must not cost.
        kept = {
            ("scans", "localhost.xml"): b'<?xml version="1.0" encoding="ISO-8859-1" ?>\r\n<assetscan>\r\n</assetscan>',
            ("settings.ini",): b"[GENERAL]\r\nDEVICEID=4711\r\n",
        }
        for parts, data in kept.items():
            with open(os.path.join(self.dir, *parts), "wb") as f:
                f.write(data)
        scan_log = self.read("scans", "scan.log")
        os.remove(os.path.join(self.dir, "assetscan.xml"))  # the next run counts as a change

        filler = fill(self.dir)
        started = int(time.time())
        self.run_program()
        finished = int(time.time())
        for parts, data in kept.items():
            self.assertEqual(self.read(*parts), data, os.path.join(*parts))
        # The device's record is updated in place, which a full disk allows: the same record
        # with the time of this run.
        after = self.read("scans", "scan.log")
        self.assertEqual(len(after), len(scan_log))
        self.assertEqual(without_times(after), without_times(scan_log))
        for (stamp,) in struct.iter_unpack("<I", b"".join(after[i + TIME_OFFSET:i + TIME_OFFSET + 4]
                                                        for i in range(0, len(after), RECORD_SIZE))):
            self.assertTrue(started <= stamp <= finished, (started, stamp, finished))
        self.assertFalse(os.path.exists(os.path.join(self.dir, "scans", "localhost.xml.tmp")))
        self.assertFalse(os.path.exists(os.path.join(self.dir, "assetscan.xml.tmp")))

        os.remove(filler)
        self.run_program()
        document = self.read("assetscan.xml")
        xml.parsers.expat.ParserCreate().Parse(document, True)
        if uploads:
            self.assertEqual(self.read("scans", "localhost.xml"), document, "with room again the change is uploaded")
        self.assertEqual(len(self.read("scans", "scan.log")) % RECORD_SIZE, 0)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "scans", "localhost.xml.tmp")))
        self.assertFalse(os.path.exists(os.path.join(self.dir, "assetscan.xml.tmp")))


def main():
    if os.environ.get(INSIDE) == "1":
        unittest.main(argv=[sys.argv[0], "-v"])
        return
    if not PROGRAM:
        sys.exit("ASSETSCAN_PROGRAM is not set (run through ctest)")
    if os.geteuid() != 0 or not shutil.which("unshare"):
        print("skipped 'needs root and unshare to mount a tmpfs of its own'")
        return
    # Room for the program and a run's files (a host's document with its packages), little more.
    size = os.path.getsize(PROGRAM) + 4 * 1024 * 1024
    mount_point = tempfile.mkdtemp(prefix="assetscan-disk-full.")
    script = ('mount -t tmpfs -o size=%d tmpfs "$1" && cp "$2" "$1/assetscan" && exec "$3" "$4"'
              % size)
    env = dict(os.environ, **{INSIDE: "1", "ASSETSCAN_DISK_FULL_DIR": mount_point})
    try:
        result = subprocess.run(["unshare", "--mount", "--", "sh", "-c", script, "sh", mount_point, PROGRAM,
                                 sys.executable, os.path.abspath(__file__)], env=env)
    finally:
        os.rmdir(mount_point)
    sys.exit(result.returncode)


if __name__ == "__main__":
    main()
