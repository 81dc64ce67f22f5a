"""Whole scan runs of assetscan.exe under Wine: the document, the upload copy, the scan log and
the debug log, over a first run, an unchanged second run and a change in the installed software."""

import difflib
import os
import re
import shutil
import struct
import subprocess
import time
import xml.etree.ElementTree as ElementTree
import xml.parsers.expat

from e2e_support import E2ETestCase, run_wine, wait_for_wineserver

DEVICE_ID = "271828"
UPLOADED = "CScan::Process ProcessMachine localhost assetscan will be uploaded"
NO_CHANGE = "CScan::Process ProcessMachine localhost assetscan no change"
CHANGES = "CScan::Process changes: "
FAILED = "CScan::Process ProcessMachine localhost failed"

HEADER = re.compile(
    rb'^<\?xml version="1\.0" encoding="ISO-8859-1" \?>\r\n'
    rb'<assetscan runtime="(\d{12})" deviceid="(-?\d+)" autoscan="true" agentversion="10_12_5" '
    rb'ForceVMAssetProcess="(?:true|false)">\r\n')
MAC = re.compile(r"^[0-9A-F]{2}(:[0-9A-F]{2}){5}$")
RECORD_SIZE = 138


def masked(document):
    """The document with the two values that differ on every run masked, as the fingerprint
    masks them."""
    document = re.sub(rb'(<assetscan runtime=").{12}', rb"\1XXXXXXXXXXXX", document, count=1)
    return re.sub(rb'( LastBootUpTime=").{25}', rb"\1XXXXXXXXXXXXXX.XXXXXX+XXX", document, count=1)


def scan_log_records(data):
    """(mac1, ip, name, flags, result) of each record of scans\\scan.log."""
    def text(field):
        return field.split(b"\0", 1)[0].decode("latin-1")

    records = []
    for offset in range(0, len(data) - RECORD_SIZE + 1, RECORD_SIZE):
        record = data[offset:offset + RECORD_SIZE]
        flags, _time, result = struct.unpack_from("<IIi", record, 106)
        records.append((text(record[0:20]), text(record[60:76]), text(record[76:106]), flags, result))
    return records


class ScanRunTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.install.write_settings({"GENERAL": {"DEVICEID": DEVICE_ID}})

    def assert_document_layout(self, document):
        header = HEADER.match(document)
        self.assertIsNotNone(header, document[:300])
        self.assertEqual(header.group(2).decode(), DEVICE_ID)
        self.assertTrue(document.endswith(b"\r\n</assetscan>"), document[-100:])
        self.assertNotIn(b"\n", document.replace(b"\r\n", b""), "every line ends in CR LF")
        self.assertNotIn(b"\r", document.replace(b"\r\n", b""))
        return ElementTree.fromstring(document)

    def test_first_run(self):
        self.run_scan()

        document = self.install.read("assetscan.xml")
        root = self.assert_document_layout(document)
        self.assertEqual(root.tag, "assetscan")
        machines = root.findall("machine")
        self.assertEqual(len(machines), 1)
        machine = machines[0]
        self.assertEqual(list(machine.attrib)[:2], ["ip", "mac1"])
        self.assertRegex(machine.get("ip"), r"^\d+\.\d+\.\d+\.\d+$")
        self.assertRegex(machine.get("mac1"), MAC)
        self.assertEqual(machine.get("IsAgentPC"), "true")

        self.assertEqual(self.install.read("scans", "localhost.xml"), document)
        self.assertFalse(self.install.exists("scans", "localhost.xml.tmp"))

        log = self.install.read("scans", "scan.log")
        self.assertEqual(len(log), RECORD_SIZE)
        mac1, ip, _name, flags, _result = scan_log_records(log)[0]
        self.assertEqual(flags & 0x800, 0x800)
        self.assertIn(flags & 0xFF, (1, 2, 3), "a device type")
        self.assertEqual(mac1, machine.get("mac1"))
        self.assertEqual(ip, machine.get("ip"))

        messages = self.install.log_messages()
        order = [messages.index(m) for m in ("WatchDog activated", UPLOADED, "WatchDog deactivated")]
        self.assertEqual(order, sorted(order), messages)
        self.assertEqual(messages[messages.index(UPLOADED) + 1], CHANGES + "first upload")

    def test_first_run_inventory(self):
        self.run_scan()
        machine = ElementTree.fromstring(self.install.read("assetscan.xml")).find("machine")
        for attribute in ("Name", "OS", "Version"):
            self.assertTrue(machine.get(attribute), "%s missing: %s" % (attribute, machine.attrib))
        hardware = machine.find("hardware")
        self.assertIsNotNone(hardware, "no hardware element")
        self.assertGreater(len(hardware.findall("item")), 0)
        software = machine.find("software")
        self.assertIsNotNone(software, "no software element")
        self.assertGreater(len(software.findall("item")), 0)

    def test_second_run_without_change(self):
        self.run_scan()
        first = self.install.read("assetscan.xml")
        upload = self.install.read("scans", "localhost.xml")
        upload_mtime = os.stat(self.install.file("scans", "localhost.xml")).st_mtime_ns
        # The run time has minutes: wait for the next one so that the two documents differ there.
        minute = time.localtime().tm_min
        while time.localtime().tm_min == minute:
            time.sleep(1)

        self.run_scan()

        second = self.install.read("assetscan.xml")
        self.assertNotEqual(HEADER.match(first).group(1), HEADER.match(second).group(1))
        messages = self.install.log_messages()
        self.assertEqual(messages.count(NO_CHANGE), 1, messages)
        self.assertEqual(messages.count(UPLOADED), 1, "only the first run uploads")
        self.assertEqual([m for m in messages if m.startswith(CHANGES)], [CHANGES + "first upload"])
        self.assertEqual(self.install.read("scans", "localhost.xml"), upload)
        self.assertEqual(os.stat(self.install.file("scans", "localhost.xml")).st_mtime_ns, upload_mtime)
        self.assertEqual(len(self.install.read("scans", "scan.log")), RECORD_SIZE)


class SoftwareChangeTest(E2ETestCase):
    KEY = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\AssetScanE2ETool"
    NAME = "Asset Scan E2E Tool"

    def setUp(self):
        super().setUp()
        self.install.write_settings({"GENERAL": {"DEVICEID": DEVICE_ID}})

    def tearDown(self):
        run_wine("reg", "delete", self.KEY, "/f")

    def import_uninstall_entry(self):
        text = ("Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n"
                '"DisplayName"="%s"\r\n"DisplayVersion"="1.2.3"\r\n"Publisher"="E2E Publisher"\r\n'
                '"InstallDate"="20240115"\r\n' % (self.KEY, self.NAME))
        self.install.write("entry.reg", b"\xff\xfe" + text.encode("utf-16-le"))
        result = run_wine("reg", "import", self.install.windows_file("entry.reg"))
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))

    def test_new_uninstall_entry_uploads(self):
        self.run_scan()
        before = self.install.read("assetscan.xml")
        self.import_uninstall_entry()

        self.run_scan()

        after = self.install.read("assetscan.xml")
        messages = self.install.log_messages()
        self.assertEqual(messages.count(UPLOADED), 2, "both runs upload")
        # The second upload explains itself against the first (VERBOSE is on by default).
        second = messages[len(messages) - messages[::-1].index(UPLOADED):]
        self.assertEqual(second[:2], [
            CHANGES + "software +1 -0 ~0, hardware +0 -0 ~0, attributes ~0",
            'CScan::Process change: software added: "%s" Version="1.2.3" '
            'InstallDate="20240115000000.000000-000"' % self.NAME])
        self.assertEqual(self.install.read("scans", "localhost.xml"), after)
        # Apart from the run and boot times, the one new product is the only difference.
        old_lines = masked(before).decode("latin-1").split("\r\n")
        new_lines = masked(after).decode("latin-1").split("\r\n")
        changes = [line for line in difflib.ndiff(old_lines, new_lines) if line[:2] in ("- ", "+ ")]
        self.assertEqual(len(changes), 1, "\n".join(changes))
        self.assertTrue(changes[0].startswith("+ "), changes)
        # Uninstall entries give name, version and date; the publisher comes only from the installer.
        self.assertEqual(changes[0][2:].strip(),
                         '<item Version="1.2.3" InstallDate="20240115000000.000000-000">%s</item>' % self.NAME)


def reg_text_value(text):
    """A REG_SZ value of a .reg file as hex(1) data, so that any character gets through."""
    data = (text + "\0").encode("utf-16-le")
    digits = ",".join("%02x" % byte for byte in data)
    # Continuation lines keep each line short, as regedit writes them.
    parts = [digits[i:i + 75] for i in range(0, len(digits), 75)]
    return "hex(1):" + ",\\\r\n  ".join(part.strip(",") for part in parts)


class HostileSoftwareTest(E2ETestCase):
    """Uninstall entries as real machines hold them: keys named outside the ANSI code page, names
    with control characters, markup, characters beyond the BMP and 100,000 characters."""
    UNINSTALL = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
    ENTRIES = [
        ("\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u0430 AssetScanE2E", "Cyrillic Keyed Tool", "1.0"),
        ("AssetScanE2E \u8bb0\u4e8b\u672c", "Chinese Keyed Tool", "2.0"),
        ("AssetScanE2E Hostile", "Bell\x01Ring \x1b]]> </item><item a='1'>&amp; \U0001F600", "3.0\x1f"),
        ("AssetScanE2E Long", "L" * 100000, "4.0"),
    ]

    def setUp(self):
        super().setUp()
        self.install.write_settings({"GENERAL": {"DEVICEID": DEVICE_ID}})

    def tearDown(self):
        # Deleted through a .reg file too: a command line would not carry the names' characters.
        self.import_reg("removal.reg", ["[-%s%s]" % (self.UNINSTALL, key) for key, _name, _version in self.ENTRIES])

    def import_reg(self, file_name, lines):
        text = "\r\n".join(["Windows Registry Editor Version 5.00", ""] + lines + [""])
        self.install.write(file_name, b"\xff\xfe" + text.encode("utf-16-le"))
        result = run_wine("reg", "import", self.install.windows_file(file_name))
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))

    def test_hostile_uninstall_entries_give_a_well_formed_document(self):
        lines = []
        for key, name, version in self.ENTRIES:
            lines += ["[%s%s]" % (self.UNINSTALL, key), '"DisplayName"=' + reg_text_value(name),
                      '"DisplayVersion"=' + reg_text_value(version), ""]
        self.import_reg("hostile.reg", lines)

        self.run_scan()

        document = self.install.read("assetscan.xml")
        parser = xml.parsers.expat.ParserCreate()
        try:
            parser.Parse(document, True)
        except xml.parsers.expat.ExpatError as error:
            self.fail("not well-formed XML 1.0: %s" % error)
        items = {}
        for item in ElementTree.fromstring(document).find("machine").find("software").findall("item"):
            items[item.text] = item.get("Version")
        # Keys named outside the code page are enumerated and opened by their UTF-16 names.
        self.assertEqual(items.get("Cyrillic Keyed Tool"), "1.0")
        self.assertEqual(items.get("Chinese Keyed Tool"), "2.0")
        self.assertEqual(items.get("L" * 100000), "4.0")
        # Control characters become "?", as characters outside Latin-1 do (a character beyond the
        # BMP is two UTF-16 units).
        hostile = [name for name in items if name.startswith("Bell")]
        self.assertEqual(len(hostile), 1, hostile)
        self.assertRegex(hostile[0], r"^Bell\?Ring \?\]\]> </item><item a='1'>&amp; \?{1,2}$")
        self.assertEqual(items[hostile[0]], "3.0?")


def network_namespace_wrapper():
    """A command prefix that runs a program in a new network namespace holding only loopback,
    or None with the reason when this machine cannot make one."""
    if not shutil.which("unshare") or not shutil.which("ip"):
        return None, "unshare or ip is not installed"
    wrapper = ["unshare", "--net", "--", "sh", "-c", 'ip link set lo up && exec "$@"', "sh"]
    probe = subprocess.run([*wrapper, "true"], capture_output=True)
    if probe.returncode != 0:
        return None, "cannot make a network namespace: " + probe.stderr.decode(errors="replace").strip()
    return wrapper, None


class NoNetworkAdapterTest(E2ETestCase):
    def test_machine_without_adapter_is_refused(self):
        wrapper, reason = network_namespace_wrapper()
        if wrapper is None:
            self.skipTest(reason)
        self.install.write_settings({"GENERAL": {"DEVICEID": DEVICE_ID}})
        # Wine's network tables come from its own service processes: the whole of Wine (its
        # wineserver too) has to start inside the namespace, and the next test outside it.
        wait_for_wineserver()
        try:
            self.run_scan(wrapper=wrapper)
        finally:
            wait_for_wineserver()

        document = self.install.read("assetscan.xml")
        header = HEADER.match(document)
        self.assertIsNotNone(header, document[:300])
        self.assertEqual(document, header.group(0) + b"\r\n</assetscan>")
        self.assertIn(FAILED, self.install.log_messages())
        self.assertFalse(self.install.exists("scans", "localhost.xml"))
        records = scan_log_records(self.install.read("scans", "scan.log"))
        self.assertEqual(len(records), 1)
        _mac1, ip, _name, flags, result = records[0]
        self.assertEqual(result, 16)
        self.assertEqual(flags, 0x800)
        self.assertEqual(ip, "127.0.0.1")
