"""The Linux program killed at each step between its new document and the upload copy, by a
SIGKILL strace injects into a chosen system call on a chosen file. The next undisturbed run
uploads the change the killed run found, and leaves no temporary file behind."""

import os
import shutil
import subprocess
import tempfile
import unittest

PROGRAM = os.environ.get("ASSETSCAN_PROGRAM", "")
UPLOADED = b"CScan::Process ProcessMachine localhost assetscan will be uploaded"

# Where the run is stopped: the file (under the installation), the system calls watched on it,
# and which of those calls on that file is killed.
STEPS = [
    # The first open writes the new document, the second reads it back for its fingerprint.
    ("after the document is written", "assetscan.xml.tmp", "openat", 2),
    # The change report opens the last upload copy once the fingerprint differs.
    ("after the fingerprint", "scans/localhost.xml", "openat", 1),
    ("during the copy", "scans/localhost.xml.tmp", "write", 1),
    # strace matches a rename by its first path: the new document's.
    ("before the rename", "assetscan.xml.tmp", "rename,renameat,renameat2", 1),
]


def settings(device_id):
    return b"[GENERAL]\r\nDEVICEID=%d\r\n" % device_id


@unittest.skipUnless(shutil.which("strace"), "strace is not installed")
class KillWindowTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="assetscan-kill.")
        self.addCleanup(shutil.rmtree, self.dir)
        shutil.copy(PROGRAM, os.path.join(self.dir, "assetscan"))

    def path(self, name):
        return os.path.join(self.dir, name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def run_program(self, wrapper=()):
        return subprocess.run([*wrapper, self.path("assetscan")], cwd=self.dir, capture_output=True, timeout=120)

    def test_killed_at_every_step(self):
        for step, name, calls, occurrence in STEPS:
            with self.subTest(step):
                for leftover in ("assetscan.xml", "scans/localhost.xml", "debug.log"):
                    if os.path.exists(self.path(leftover)):
                        os.remove(self.path(leftover))
                self.write("settings.ini", settings(1))
                self.assertEqual(self.run_program().returncode, 0)
                if not os.path.exists(self.path("scans/localhost.xml")):
                    self.skipTest("this host gives no upload (no usable network adapter)")
                before = self.read("assetscan.xml")

                # The device identifier is not masked: the next inventory differs.
                self.write("settings.ini", settings(2))
                kill = ["strace", "-f", "-qq", "-o", os.devnull, "-P", self.path(name), "-e", "trace=" + calls,
                        "-e", "inject=%s:error=EIO:signal=SIGKILL:when=%d" % (calls, occurrence)]
                killed = self.run_program(kill)
                self.assertNotEqual(killed.returncode, 0, "strace did not stop the run")
                waited = self.read("assetscan.xml") == before

                self.write("debug.log", b"")
                self.assertEqual(self.run_program().returncode, 0)
                decisions = [line for line in self.read("debug.log").splitlines() if b"localhost assetscan" in line]
                self.assertTrue(any(UPLOADED in line for line in decisions), decisions)
                self.assertTrue(waited, "the previous document waits for the upload copy")
                upload = self.read("scans/localhost.xml")
                self.assertIn(b'deviceid="2"', upload)
                self.assertEqual(upload, self.read("assetscan.xml"))
                for temporary in ("assetscan.xml.tmp", "scans/localhost.xml.tmp"):
                    self.assertFalse(os.path.exists(self.path(temporary)), temporary)


if __name__ == "__main__":
    unittest.main(verbosity=2)
