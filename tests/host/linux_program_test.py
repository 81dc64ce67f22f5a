"""The Linux programs as a user runs them: what --help and --version print and that they write
nothing; and a real scan of this machine as root and as an unprivileged user, whose documents must
agree apart from what root alone may read."""

import os
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

PROGRAM = os.environ.get("ASSETSCAN_PROGRAM", "")
REPLAY = os.environ.get("ASSETSCAN_REPLAY", "")
DIFF = os.environ.get("ASSETSCAN_DIFF", "")

# Machine attributes only root may read on Linux: the firmware's serial numbers and UUID.
ROOT_ONLY_ATTRIBUTES = {"MachineSerial", "UUID"}
# Item children that are serial numbers, root's alone in /sys/class/dmi/id.
ROOT_ONLY_CHILDREN = {"SerialNumber"}
MEMORY_TYPE = "11"  # modules from the SMBIOS table for root; one bank from /proc/meminfo otherwise


class HelpTest(unittest.TestCase):
    def run_in_empty_directory(self, program, *arguments):
        with tempfile.TemporaryDirectory() as directory:
            copy = os.path.join(directory, os.path.basename(program))
            shutil.copy2(program, copy)
            result = subprocess.run([copy, *arguments], cwd=directory, capture_output=True, text=True, timeout=60)
            self.assertEqual(sorted(os.listdir(directory)), [os.path.basename(program)], arguments)
            return result

    def test_help_and_version_print_and_write_nothing(self):
        cases = [
            (PROGRAM, "--help", ["usage: assetscan", "assetscan.xml", "root"]),
            (PROGRAM, "--version", ["assetscan 10_12_5"]),
            (REPLAY, "--help", ["usage: assetscan-replay", "Reads", "Writes", "Exit codes", "2 malformed"]),
            (DIFF, "--help", ["usage: assetscan-diff", "Reads", "Writes no file", "Exit codes"]),
        ]
        for program, argument, expected in cases:
            with self.subTest(program=os.path.basename(program), argument=argument):
                result = self.run_in_empty_directory(program, argument)
                self.assertEqual(result.returncode, 0, result.stderr)
                for text in expected:
                    self.assertIn(text, result.stdout)
                self.assertEqual(result.stderr, "")


def comparable(path):
    """The document without its run time and the values root alone may read."""
    root = ElementTree.parse(path).getroot()
    root.attrib.pop("runtime", None)
    machine = root.find("machine")
    for name in ROOT_ONLY_ATTRIBUTES:
        machine.attrib.pop(name, None)
    hardware = machine.find("hardware")
    for item in list(hardware):
        if item.get("type") == MEMORY_TYPE:
            hardware.remove(item)
            continue
        for child in list(item):
            if child.tag in ROOT_ONLY_CHILDREN:
                item.remove(child)
    return ElementTree.tostring(root, encoding="unicode")


class RootAndUserTest(unittest.TestCase):
    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to run the scan as root and as another user")
        if not shutil.which("setpriv"):
            self.skipTest("needs setpriv")
        self.work = tempfile.mkdtemp()
        os.chmod(self.work, 0o755)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def scan(self, name, user):
        directory = os.path.join(self.work, name)
        os.mkdir(directory)
        shutil.copy2(PROGRAM, os.path.join(directory, "assetscan"))
        command = [os.path.join(directory, "assetscan")]
        if user:
            shutil.chown(directory, user)
            command = ["setpriv", "--reuid=" + user, "--regid=nogroup", "--clear-groups"] + command
        result = subprocess.run(command, cwd=directory, capture_output=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        return os.path.join(directory, "assetscan.xml")

    def test_root_and_an_unprivileged_user_give_one_document(self):
        as_root = self.scan("root", None)
        as_user = self.scan("user", "nobody")
        self.assertEqual(comparable(as_root), comparable(as_user))
        machine = ElementTree.parse(as_user).getroot().find("machine")
        # The identity a user can see is there for both.
        for attribute in ("ip", "mac1", "OS", "Version", "TotalPhysicalMemory"):
            self.assertIn(attribute, machine.attrib)


if __name__ == "__main__":
    unittest.main()
