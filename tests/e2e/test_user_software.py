"""Software a second user installed for themselves, under Wine: while a helper holds that user's
hive loaded under HKEY_USERS (as their logon does), the scan lists the user's product; after the
helper unloaded it (the log-off), the next scan still lists it from the remembered lists and
uploads nothing. The scan itself never loads a hive."""

import os
import subprocess
import time

from e2e_support import E2ETestCase, PREFIX, WINE_RUN, run_wine

HOLDER = os.environ.get("ASSETSCAN_USER_HIVE_HOLDER", "")
SID = "S-1-5-21-1004336348-1177238915-682003330-1001"
PRODUCT = "Per-User Hive Tool"
PROFILE_KEY = "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\" + SID
UPLOADED = "CScan::Process ProcessMachine localhost assetscan will be uploaded"
NO_CHANGE = "CScan::Process ProcessMachine localhost assetscan no change"
# Wine's own user, whose hive is HKEY_CURRENT_USER of every Wine process here.
WINE_USER = "S-1-5-21-0-0-0-1000"


class UserHiveTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.assertTrue(HOLDER, "run through ctest: ASSETSCAN_USER_HIVE_HOLDER is not set")
        self.holder = None

    def tearDown(self):
        if self.holder and self.holder.poll() is None:
            self.install.write("release", b"")
            self.holder.wait(timeout=120)
        # The profile would otherwise stay in the shared prefix for the other cases.
        run_wine("reg", "delete", PROFILE_KEY, "/f")

    def hive_loaded(self):
        return run_wine("reg", "query", "HKU\\" + SID).returncode == 0

    def user_lines(self):
        return [m for m in self.install.log_messages() if m.startswith("CMachine::ScanUserProfiles")]

    def test_logged_on_users_software_stays_when_they_log_off(self):
        self.holder = subprocess.Popen(
            [WINE_RUN, PREFIX, HOLDER, SID, self.install.windows_file("user.hive"), PRODUCT,
             self.install.windows_file("ready"), self.install.windows_file("release")],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 300
        while not self.install.exists("ready"):
            if self.holder.poll() is not None:
                self.fail("the helper ended: " + self.holder.stderr.read().decode(errors="replace"))
            self.assertLess(time.monotonic(), deadline, "the helper did not load the hive")
            time.sleep(0.5)

        self.run_scan()
        lines = self.user_lines()
        self.assertIn("CMachine::ScanUserProfiles read live: %s (1 entry)" % SID, lines)
        self.assertIn(PRODUCT.encode(), self.install.read("assetscan.xml"))
        self.assertIn(UPLOADED, self.install.log_messages())
        # Wine's user is the scan's own account: its entries are the HKEY_CURRENT_USER passes'.
        self.assertFalse([line for line in lines if WINE_USER in line], lines)

        self.install.write("release", b"")
        _, errors = self.holder.communicate(timeout=120)
        self.assertEqual(self.holder.returncode, 0, errors.decode(errors="replace"))
        self.assertFalse(self.hive_loaded())

        os.remove(self.install.file("debug.log"))
        self.run_scan()
        self.assertIn(PRODUCT.encode(), self.install.read("assetscan.xml"))
        messages = self.install.log_messages()
        self.assertIn(NO_CHANGE, messages)
        self.assertNotIn(UPLOADED, messages)
        self.assertIn("CMachine::ScanUserProfiles remembered: %s (1 entry)" % SID, self.user_lines())
        self.assertFalse(self.hive_loaded(), "the scan loaded the logged-off user's hive")
        self.assertTrue(self.install.exists("usersoftware.dat"))
        self.assertFalse(self.install.exists("scans", "usersoftware.dat"))
