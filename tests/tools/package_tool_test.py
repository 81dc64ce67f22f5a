"""assetscan-package [--language TAG] FOLDER...: one line per package folder, names resolved from
the package's own files; exit 0 when all were read whole, 2 when one was malformed, 1 for bad
arguments."""

import os
import shutil
import subprocess
import tempfile
import unittest

TOOL = os.environ["ASSETSCAN_PACKAGE"]
PACKAGES = os.path.join(os.environ["ASSETSCAN_TEST_DATA_DIR"], "packages")


class AssetScanPackageTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def run_tool(self, *args):
        return subprocess.run([TOOL, *args], capture_output=True, timeout=60)

    def copy(self, folder):
        target = os.path.join(self.dir.name, folder)
        shutil.copytree(os.path.join(PACKAGES, folder), target)
        return target

    def test_real_folders_in_two_languages(self):
        folders = [os.path.join(PACKAGES, name) for name in ("cloudexperiencehost-26100", "notepad", "cover")]
        expected = [
            "Microsoft.Windows.CloudExperienceHost_10.0.26100.1_neutral_neutral_cw5n1h2txyewy\tmain\t"
            "Ihr Konto\tE-Mail, Telefon oder Skype",
            "Microsoft.WindowsNotepadFluent_11.2110.64.0_x64__8wekyb3d8bbwe\tmain\tNotepad\tMicrosoft Corporation",
            "FrenchFry.Cover_2.3.4.862_arm__a3mvwcjazefp4\tmain\tCover - Comic reader\tFrench Fry",
        ]
        result = self.run_tool("--language", "de-DE", *folders)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.stdout.decode("utf-8").splitlines(), expected)
        # The default language is en-US; a German-only pack still gives its text as the default.
        result = self.run_tool(folders[0])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("\tIhr Konto\t", result.stdout.decode("utf-8"))
        result = self.run_tool("--language=en-US", os.path.join(PACKAGES, "cloudexperiencehost-19041"))
        self.assertEqual(result.stdout.decode("utf-8"),
                         "Microsoft.Windows.CloudExperienceHost_10.0.19041.4239_neutral_neutral_cw5n1h2txyewy"
                         "\tmain\tYour account\tEmail, phone, or Skype\n")

    def test_names_on_disk_are_matched_without_case(self):
        # As copied from Windows: AppXManifest.xml, and a language pack folder spelled PRIS.
        folder = self.copy("cloudexperiencehost-26100")
        os.rename(os.path.join(folder, "AppxManifest.xml"), os.path.join(folder, "AppXManifest.xml"))
        os.rename(os.path.join(folder, "pris"), os.path.join(folder, "PRIS"))
        result = self.run_tool("--language", "de-DE", folder, os.path.join(PACKAGES, "smartpreviewer"))
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.decode("utf-8").splitlines()
        self.assertEqual(lines[0], "Microsoft.Windows.CloudExperienceHost_10.0.26100.1_neutral_neutral_cw5n1h2txyewy"
                                   "\tmain\tIhr Konto\tE-Mail, Telefon oder Skype")
        self.assertRegex(lines[1], "^33879SoushiAtsumi.SmartPreviewer_2.0.0.0_neutral__[0-9a-z]{13}\tmain\t"
                                   "Smart Previewer\tSoushi Atsumi$")

    def test_help(self):
        result = self.run_tool("--help")
        self.assertEqual(result.returncode, 0)
        text = result.stdout.decode("utf-8")
        self.assertIn("usage: assetscan-package [--language TAG] FOLDER...", text)
        self.assertIn("FULLNAME<TAB>KIND<TAB>DISPLAYNAME<TAB>PUBLISHERDISPLAYNAME", text)

    def test_bad_arguments(self):
        good = os.path.join(PACKAGES, "notepad")
        for args in [(), ("--language",), ("--language", "de DE", good), ("--language=", good),
                     ("--lang", "de-DE", good), ("-x", good)]:
            with self.subTest(args=args):
                result = self.run_tool(*args)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stdout, b"")
                self.assertIn(b"usage: assetscan-package", result.stderr)

    def test_malformed_folders_still_print_their_line(self):
        cut = self.copy("bitcoinminer")
        with open(os.path.join(cut, "resources.pri"), "r+b") as f:
            f.truncate(5000)
        missing = os.path.join(self.dir.name, "Contoso.App_1.0.0.0_x64__abcdefghjkmnp")
        broken = os.path.join(self.dir.name, "broken")
        os.mkdir(broken)
        with open(os.path.join(broken, "AppxManifest.xml"), "wb") as f:
            f.write(b"<Package><Identity Name=")
        good = os.path.join(PACKAGES, "windbg")
        result = self.run_tool(cut, missing, broken, good)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stdout.decode("utf-8").splitlines(), [
            "7475BEDA.BitcoinMiner_1.64.2.0_x64__sqvyq0qkrgzzj\tmain\t7475BEDA BitcoinMiner\tGroupFabric Inc.",
            "Contoso.App_1.0.0.0_x64__abcdefghjkmnp\tmain\tContoso.App_1.0.0.0_x64__abcdefghjkmnp\t",
            "broken\tmain\tbroken\t",
            "Microsoft.WinDbg_1.2306.12001.0_x64__8wekyb3d8bbwe\tmain\tWinDbg\tMicrosoft Corporation",
        ])
        errors = result.stderr.decode("utf-8").splitlines()
        self.assertEqual(len(errors), 3, errors)
        self.assertTrue(errors[0].startswith("assetscan-package: %s: DisplayName ms-resource:DisplayName: "
                                             "resources.pri: cut" % cut), errors[0])
        self.assertEqual(errors[1], "assetscan-package: %s: AppxManifest.xml: missing" % missing)
        self.assertTrue(errors[2].startswith("assetscan-package: %s: AppxManifest.xml: the manifest is not "
                                             "well-formed XML" % broken), errors[2])

    def test_special_files_are_never_waited_on(self):
        # A FIFO in place of a file would block a plain open until a writer comes.
        folder = self.copy("bitcoinminer")
        os.remove(os.path.join(folder, "resources.pri"))
        os.mkfifo(os.path.join(folder, "resources.pri"))
        result = self.run_tool(folder)
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"resources.pri: not a regular file", result.stderr)
        os.remove(os.path.join(folder, "AppxManifest.xml"))
        os.mkfifo(os.path.join(folder, "AppxManifest.xml"))
        result = self.run_tool(folder)
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"AppxManifest.xml: not a regular file", result.stderr)

    def test_a_name_cannot_break_the_line(self):
        folder = os.path.join(self.dir.name, "tabs")
        os.mkdir(folder)
        with open(os.path.join(folder, "AppxManifest.xml"), "wb") as f:
            f.write(b'<Package><Identity Name="A.B" Publisher="CN=P" Version="1.0.0.0"/><Properties>'
                    b'<DisplayName>One&#9;Two&#10;Three</DisplayName>'
                    b'<PublisherDisplayName>Z\xc3\xab</PublisherDisplayName></Properties></Package>')
        result = self.run_tool(folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        fields = result.stdout.decode("utf-8").rstrip("\n").split("\t")
        self.assertEqual(len(fields), 4, fields)
        self.assertEqual(fields[2:], ["One Two Three", "Z\u00eb"])
        self.assertEqual(result.stdout.count(b"\n"), 1)


if __name__ == "__main__":
    unittest.main()
