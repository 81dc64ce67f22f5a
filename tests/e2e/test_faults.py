"""Runs that do not go as planned: killed at any moment, a read-only installation directory, a
file where the scans folder belongs, debug.log held by another program. Every run exits 0, and
what was there before (the last upload copy, the scan log) stays whole."""

import os
import random
import signal
import shutil
import subprocess
import time
import xml.parsers.expat

from e2e_support import E2ETestCase, PREFIX, WINE_RUN, run_wine, wait_for_wineserver
from test_scan_run import DEVICE_ID, RECORD_SIZE, UPLOADED

HOLDER = os.environ.get("ASSETSCAN_FILE_HOLDER", "")
UNINSTALL = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\AssetScanFault%d"


def well_formed(document):
    parser = xml.parsers.expat.ParserCreate()
    try:
        parser.Parse(document, True)
    except xml.parsers.expat.ExpatError as error:
        return str(error)
    return None


class KilledRunTest(E2ETestCase):
    KILLS = 12

    def setUp(self):
        super().setUp()
        self.install.write_settings({"GENERAL": {"DEVICEID": DEVICE_ID}})
        self.entries = []

    def tearDown(self):
        text = "Windows Registry Editor Version 5.00\r\n\r\n" + "".join(
            "[-%s]\r\n" % (UNINSTALL % index) for index in self.entries)
        self.install.write("cleanup.reg", b"\xff\xfe" + text.encode("utf-16-le"))
        run_wine("reg", "import", self.install.windows_file("cleanup.reg"))

    def add_uninstall_entry(self, index):
        self.entries.append(index)
        result = run_wine("reg", "add", UNINSTALL % index, "/v", "DisplayName", "/d", "Fault Tool %d" % index, "/f")
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))

    def assert_left_whole(self, what):
        if self.install.exists("scans", "localhost.xml"):
            error = well_formed(self.install.read("scans", "localhost.xml"))
            self.assertIsNone(error, "%s: the upload copy is not a whole document" % what)
        if self.install.exists("scans", "scan.log"):
            size = len(self.install.read("scans", "scan.log"))
            self.assertEqual(size % RECORD_SIZE, 0, "%s: scan.log holds %d bytes" % (what, size))

    def test_runs_killed_at_random_moments(self):
        self.run_scan()
        # The kills spread over a whole run as long as an undisturbed one, Wine's start included.
        duration = self.install.last_run_seconds
        rng = random.Random(os.environ.get("ASSETSCAN_FAULT_SEED", "assetscan"))
        for kill in range(self.KILLS):
            self.add_uninstall_entry(kill)
            delay = rng.uniform(0.0, duration)
            command = [WINE_RUN, PREFIX, self.install.windows_dir + "assetscan.exe"]
            process = subprocess.Popen(command, cwd=self.install.path, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, start_new_session=True)
            time.sleep(delay)
            # wine-run.sh execs Wine, which becomes the program: its process alone is killed, not
            # the services Wine starts beside it, as when a user ends it in the task manager.
            try:
                os.kill(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass  # it had finished
            process.wait(timeout=60)
            self.assert_left_whole("killed after %.2f s" % delay)

        self.run_scan(timeout=120)
        self.assert_left_whole("the run after the last kill")
        upload = self.install.read("scans", "localhost.xml")
        self.assertIn(b"Fault Tool %d" % (self.KILLS - 1), upload, "the last change reached the upload copy")
        self.assertEqual(upload, self.install.read("assetscan.xml"))
        self.assertEqual(len(self.install.read("scans", "scan.log")), RECORD_SIZE, "one device, one record")
        self.assertFalse(self.install.exists("scans", "localhost.xml.tmp"))
        self.assertFalse(self.install.exists("assetscan.xml.tmp"))


def mount_namespace_wrapper(read_only_dir):
    """A command prefix that runs a program in a mount namespace where `read_only_dir` is
    read-only, or None with the reason when this machine cannot make one."""
    if not shutil.which("unshare"):
        return None, "unshare is not installed"
    wrapper = ["unshare", "--mount", "--", "sh", "-c",
               'mount --bind -o ro "$0" "$0" && exec "$@"', read_only_dir]
    probe = subprocess.run([*wrapper, "true"], capture_output=True)
    if probe.returncode != 0:
        return None, "cannot make a mount namespace: " + probe.stderr.decode(errors="replace").strip()
    return wrapper, None


class StorageFaultTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.install.write_settings({"GENERAL": {"DEVICEID": DEVICE_ID}})

    def snapshot(self):
        files = {}
        for folder, _dirs, names in os.walk(self.install.path):
            for name in names:
                path = os.path.join(folder, name)
                with open(path, "rb") as f:
                    files[os.path.relpath(path, self.install.path)] = f.read()
        return files

    def test_read_only_installation_directory(self):
        self.run_scan()
        self.install.write("settings.ini", self.install.read("settings.ini") + b"[DEBUG]\r\nVERBOSE=1\r\n")
        before = self.snapshot()
        wrapper, reason = mount_namespace_wrapper(self.install.path)
        if wrapper is None:
            self.skipTest(reason)
        # Wine opens files in its wineserver: all of Wine has to start inside the namespace.
        wait_for_wineserver()
        try:
            self.run_scan(wrapper=wrapper, timeout=120)
        finally:
            wait_for_wineserver()
        self.assertEqual(self.snapshot(), before, "nothing in a read-only directory changes")

    def test_scans_is_a_file(self):
        self.install.write("scans", b"not a folder")
        self.run_scan()
        self.assertEqual(self.install.read("scans"), b"not a folder")
        messages = self.install.log_messages()
        self.assertNotIn(UPLOADED, messages)
        self.assertTrue(any(m.startswith("CLog::OpenForUpdate cannot open ") for m in messages), messages)
        self.assertTrue(any(m.startswith("CScan::Process cannot write the upload copy") for m in messages), messages)
        # Without its upload copy the new document never becomes the previous one, so that the
        # next run uploads it.
        self.assertFalse(self.install.exists("assetscan.xml"))
        self.assertFalse(self.install.exists("assetscan.xml.tmp"))

    def test_debug_log_held_by_another_program(self):
        self.run_scan()
        log_before = self.install.read("debug.log")
        upload_before = self.install.read("scans", "localhost.xml")
        marker = self.install.file("held")
        holder = subprocess.Popen([WINE_RUN, PREFIX, HOLDER, self.install.windows_file("debug.log"),
                                   self.install.windows_file("held"), "60"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            deadline = time.monotonic() + 60
            while not os.path.exists(marker):
                self.assertIsNone(holder.poll(), "the holder could not hold debug.log")
                self.assertLess(time.monotonic(), deadline, "the holder did not start")
                time.sleep(0.2)
            self.run_scan(timeout=120)
        finally:
            os.killpg(holder.pid, signal.SIGKILL)
            holder.wait(timeout=60)
        # The scan goes on without its log; the log and the upload copy are as they were.
        self.assertEqual(self.install.read("debug.log"), log_before)
        self.assertEqual(self.install.read("scans", "localhost.xml"), upload_before)
        self.assertIsNone(well_formed(self.install.read("assetscan.xml")))
