from e2e_support import E2ETestCase


class EntryTest(E2ETestCase):
    def test_exits_zero(self):
        self.run_scan()  # exit code 0 and no fault in the log

    def test_minimode_anywhere_ends_the_run(self):
        # Wine hands WinMain the arguments joined by blanks: a token glued to others still holds it.
        for args in (["-MINIMODE"], ["x-MINIMODEy"], ["/first", "-MINIMODE", "/last"]):
            with self.subTest(args=args):
                self.run_scan(*args)
                self.assertFalse(self.install.exists("assetscan.xml"))
                self.assertFalse(self.install.exists("scans"))
                self.assertNotIn("WatchDog activated", self.install.log_messages())

    def test_minimode_is_case_sensitive(self):
        self.run_scan("-minimode")
        self.assertTrue(self.install.exists("assetscan.xml"))
        self.assertTrue(self.install.exists("scans", "scan.log"))
        self.assertIn("WatchDog activated", self.install.log_messages())

    def test_hang_timeout_zero_leaves_the_watchdog_inactive(self):
        self.install.write_settings({"GENERAL": {"ASSETSCAN_HANG_TIMEOUT": "0"}})
        self.run_scan()
        watchdog = [m for m in self.install.log_messages() if m.startswith("WatchDog ")]
        self.assertEqual(watchdog[0], "WatchDog deactivated")
        self.assertEqual(watchdog[-1], "WatchDog deactivated")
        self.assertNotIn("WatchDog activated", watchdog)
        self.assertTrue(self.install.exists("assetscan.xml"), "the scan itself runs")
