"""Store and MSIX apps under Wine: a machine laid out by hand as Windows 10 and 11 record
packages (the package database's registry cache, the all-user store, a logged-on user's Classes
hive held loaded) with the manifests and resources.pri files of real published packages in the
folders the registry names, one of them on a second drive. The scan lists each app once with its
name and version, and leaves out what Settings does not show a user: frameworks, resource
packages, system apps, provisioned-only and retired packages, and what only the 32-bit view of
the registry holds."""

import os
import shutil
import subprocess
import time
import xml.etree.ElementTree as ElementTree

from e2e_support import E2ETestCase, PREFIX, WINE_RUN, run_wine

HOLDER = os.environ.get("ASSETSCAN_USER_HIVE_HOLDER", "")
HERE = os.path.dirname(os.path.abspath(__file__))
REAL = os.path.join(HERE, "..", "data", "packages")     # real packages' files, with their sources
WRITTEN = os.path.join(HERE, "data", "store_apps")       # a framework and a resource package
STEP = "CMachine::ScanStoreApps "
UPLOADED = "CScan::Process ProcessMachine localhost assetscan will be uploaded"
NO_CHANGE = "CScan::Process ProcessMachine localhost assetscan no change"

# A local user whose Classes hive is loaded (logged on), a local user who is not, and an Entra ID
# account; the system account registers packages too, which no user sees.
USER_LOGGED_ON = "S-1-5-21-1004336348-1177238915-682003330-1101"
USER_LOGGED_OFF = "S-1-5-21-1004336348-1177238915-682003330-1102"
USER_ENTRA = "S-1-12-1-3318353962-1260538049-2383372440-2716218893"
SYSTEM = "S-1-5-18"

HKLM = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
CACHE = HKLM + "AppModel\\StateRepository\\Cache\\"
STORE = HKLM + "Appx\\AppxAllUserStore\\"
CLASSES_PACKAGES = "Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\Repository\\Packages\\"
# The holder saves this scratch key of Wine's own user as the Classes hive it loads.
SCRATCH = "HKEY_CURRENT_USER\\Software\\AssetScanTestHive\\"
PROFILE_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\" + USER_LOGGED_ON

WINDOWS_APPS = "C:\\Program Files\\WindowsApps\\"
SECOND_DRIVE = "p:"
# Package types and origins of the cache's Package rows.
MAIN, FRAMEWORK, RESOURCE = 1, 2, 4
INBOX, STORE_ORIGIN, SIDELOADED = 2, 3, 5


class Package:
    def __init__(self, source, full_name, location, package_type=MAIN, origin=STORE_ORIGIN):
        self.source = source          # the folder whose files are laid out
        self.full_name = full_name
        self.location = location      # the install folder, as the registry names it
        self.package_type = package_type
        self.origin = origin

    def manifest_path(self):
        return self.location + "\\AppxManifest.xml"


def in_windows_apps(source, full_name, **kwargs):
    return Package(source, full_name, WINDOWS_APPS + full_name, **kwargs)


BUILDER = in_windows_apps(os.path.join(REAL, "3dbuilder"), "Microsoft.3DBuilder_20.0.4.0_x64__8wekyb3d8bbwe")
# Its name is ms-resource:DisplayName, resolved from its resources.pri; on the second drive.
MINER = Package(os.path.join(REAL, "bitcoinminer"), "7475BEDA.BitcoinMiner_1.64.2.0_x64__sqvyq0qkrgzzj",
                "P:\\WindowsApps\\7475BEDA.BitcoinMiner_1.64.2.0_x64__sqvyq0qkrgzzj")
WINDBG = in_windows_apps(os.path.join(REAL, "windbg"), "Microsoft.WinDbg_1.2306.12001.0_x64__8wekyb3d8bbwe",
                         origin=SIDELOADED)
AETHER = in_windows_apps(os.path.join(REAL, "aethersx2"), "AetherSX2.UWP_0.1.1616.0_x64__qkqhr322qfw7c",
                         origin=SIDELOADED)
CUT_THE_ROPE = in_windows_apps(os.path.join(REAL, "cuttherope"), "ZeptoLabUKLimited.CutTheRope_1.1.0.33_x86__sq9zxnwrk84pj")
SMART_IPTV = in_windows_apps(os.path.join(REAL, "smartiptv"), "SmartIPTV.LocalTest_1.0.7.0_x64__mfbbrt05hj54r",
                             origin=SIDELOADED)
COVER = in_windows_apps(os.path.join(REAL, "cover"), "FrenchFry.Cover_2.3.4.862_arm__a3mvwcjazefp4")
NOTEPAD = in_windows_apps(os.path.join(REAL, "notepad"), "Microsoft.WindowsNotepadFluent_11.2110.64.0_x64__8wekyb3d8bbwe")
STORE_HOST = in_windows_apps(os.path.join(REAL, "storepurchaseapp"),
                             "Microsoft.StorePurchaseApp_12001.1001.1.0_x64__8wekyb3d8bbwe")
# Wine's own %windir% is "C:\\windows": the system apps' folders go there, the letters as Wine has them.
EDGE = Package(os.path.join(REAL, "msedge"), "Microsoft.MicrosoftEdge_44.18362.449.0_neutral__8wekyb3d8bbwe",
               "C:\\windows\\SystemApps\\Microsoft.MicrosoftEdge_8wekyb3d8bbwe", origin=INBOX)
CLOUD_HOST = Package(os.path.join(REAL, "cloudexperiencehost-26100"),
                     "Microsoft.Windows.CloudExperienceHost_10.0.26100.1_neutral_neutral_cw5n1h2txyewy",
                     "C:\\windows\\SystemApps\\Microsoft.Windows.CloudExperienceHost_cw5n1h2txyewy", origin=INBOX)
VCLIBS = in_windows_apps(os.path.join(WRITTEN, "vclibs"), "Microsoft.VCLibs.140.00_14.0.30704.0_x64__8wekyb3d8bbwe",
                         package_type=FRAMEWORK)
BUILDER_SCALE = in_windows_apps(os.path.join(WRITTEN, "3dbuilder-scale-125"),
                                "Microsoft.3DBuilder_20.0.4.0_neutral_split.scale-125_8wekyb3d8bbwe",
                                package_type=RESOURCE)
ALL_PACKAGES = [BUILDER, MINER, WINDBG, AETHER, CUT_THE_ROPE, SMART_IPTV, COVER, NOTEPAD, STORE_HOST, EDGE,
                CLOUD_HOST, VCLIBS, BUILDER_SCALE]

# What Settings shows: name (the manifest's, or resources.pri's for an ms-resource: name) and version.
LISTED = {
    "3D Builder": "20.0.4.0",            # the cache, the logged-on user
    "Bitcoin Miner": "1.64.2.0",         # the cache, the Entra ID user; second drive; resources.pri
    "WinDbg": "1.2306.12001.0",          # only the logged-on user's Classes hive
    "AetherSX2": "0.1.1616.0",           # only the all-user store, the logged-off user
    "Cut The Rope": "1.1.0.33",          # the cache and the all-user store, two users
}
# Texts of the packages left out that must appear nowhere in the software list: the 32-bit
# decoy, provisioned-only, retired, SYSTEM-only, system apps, framework, resource package.
LEFT_OUT = ["Notepad", "StorePurchaseApp", "Store Experience", "IPTV", "FrenchFry", "Edge", "CloudExperienceHost",
            "Cloud Experience", "VCLibs", "Visual C++ 2015 UWP", "split.scale"]
LEFT_OUT_NAMES = ["Cover"]

# The cache's rows: Package ids and user ids are hexadecimal key names.
USER_IDS = {USER_LOGGED_ON: 0x1, USER_ENTRA: 0x3, SYSTEM: 0x5, USER_LOGGED_OFF: 0xa}
CACHE_PACKAGES = {0x9: CLOUD_HOST, 0xa: EDGE, 0x1a: BUILDER, 0x1b: BUILDER_SCALE, 0x3: VCLIBS, 0x2c: MINER,
                  0x2d: CUT_THE_ROPE, 0x31: COVER}
CACHE_REGISTRATIONS = [  # (PackageUser row, package row, user)
    (0x10, 0x9, USER_LOGGED_ON), (0x11, 0x1a, USER_LOGGED_ON), (0x12, 0x1b, USER_LOGGED_ON),
    (0x13, 0x3, USER_LOGGED_ON), (0x14, 0xa, USER_LOGGED_ON), (0x2f, 0x2c, USER_ENTRA),
    (0x30, 0x3, SYSTEM), (0x32, 0x2d, USER_LOGGED_ON), (0x33, 0x31, SYSTEM)]


def reg_string(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def reg_file_text(keys):
    """A regedit file from [(key, {value name: str or int})]: texts as REG_SZ, ints as REG_DWORD."""
    lines = ["Windows Registry Editor Version 5.00", ""]
    for key, values in keys:
        lines.append("[%s]" % key)
        for name, value in values.items():
            if isinstance(value, int):
                lines.append('%s=dword:%08x' % (reg_string(name), value))
            else:
                lines.append("%s=%s" % (reg_string(name), reg_string(value)))
        lines.append("")
    return "\r\n".join(lines) + "\r\n"


def package_row(package):
    return {"PackageFullName": package.full_name, "PackageType": package.package_type,
            "PackageOrigin": package.origin, "InstalledLocation": package.location, "Flags": 0}


def machine_keys():
    """The 64-bit view: the cache, the all-user store."""
    keys = []
    for row, package in CACHE_PACKAGES.items():
        keys.append((CACHE + "Package\\Data\\%x" % row, package_row(package)))
    for row, package, user in CACHE_REGISTRATIONS:
        keys.append((CACHE + "PackageUser\\Data\\%x" % row, {"Package": package, "User": USER_IDS[user]}))
    for sid, user in USER_IDS.items():
        keys.append((CACHE + "User\\Index\\UserSid\\%s\\%x" % (sid, user), {}))
    keys += [
        (STORE + USER_LOGGED_OFF + "\\" + AETHER.full_name, {"Path": AETHER.manifest_path()}),
        (STORE + USER_LOGGED_OFF + "\\" + CUT_THE_ROPE.full_name, {"Path": CUT_THE_ROPE.manifest_path()}),
        # Retired for the one user who has it.
        (STORE + USER_LOGGED_OFF + "\\" + SMART_IPTV.full_name, {"Path": SMART_IPTV.manifest_path()}),
        (STORE + "EndOfLife\\" + USER_LOGGED_OFF + "\\" + SMART_IPTV.full_name, {}),
        (STORE + USER_LOGGED_ON + "\\" + CLOUD_HOST.full_name, {"Path": CLOUD_HOST.manifest_path()}),
        (STORE + "InboxApplications\\" + CLOUD_HOST.full_name, {"Path": CLOUD_HOST.manifest_path()}),
        # Provisioned for new users: installed for nobody by that alone.
        (STORE + "Applications\\" + STORE_HOST.full_name, {"Path": STORE_HOST.manifest_path()}),
        (STORE + SYSTEM + "\\" + COVER.full_name, {"Path": COVER.manifest_path()}),
    ]
    return keys


def decoy_keys():
    """Only the 32-bit view (a 32-bit program's default): Notepad registered for the logged-on
    user in every HKLM source."""
    return [
        (CACHE + "Package\\Data\\40", package_row(NOTEPAD)),
        (CACHE + "PackageUser\\Data\\41", {"Package": 0x40, "User": USER_IDS[USER_LOGGED_ON]}),
        (CACHE + "User\\Index\\UserSid\\%s\\%x" % (USER_LOGGED_ON, USER_IDS[USER_LOGGED_ON]), {}),
        (STORE + USER_LOGGED_ON + "\\" + NOTEPAD.full_name, {"Path": NOTEPAD.manifest_path()}),
    ]


def classes_keys():
    """The logged-on user's Classes hive, as the holder's scratch key."""
    return [(SCRATCH + CLASSES_PACKAGES + WINDBG.full_name,
             {"DisplayName": "WinDbg", "PackageRootFolder": WINDBG.location, "PackageID": WINDBG.full_name})]


class StoreAppsTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.assertTrue(HOLDER, "run through ctest: ASSETSCAN_USER_HIVE_HOLDER is not set")
        self.holder = None
        self.second_drive = os.path.abspath(os.path.join(PREFIX, "..", "store-apps-second-drive"))
        # Keys an earlier, killed run left are imported over; its files are not.
        self.remove_layout(registry=False)
        self.lay_out_machine()

    def tearDown(self):
        if self.holder and self.holder.poll() is None:
            self.install.write("release", b"")
            self.holder.wait(timeout=120)
        self.remove_layout()

    # --- the machine ---------------------------------------------------------------------------

    def host_path(self, windows_path):
        drive, rest = windows_path[:2].lower(), windows_path[3:].split("\\")
        root = os.path.join(PREFIX, "drive_c") if drive == "c:" else self.second_drive
        return os.path.join(root, *rest)

    def import_reg(self, name, keys, view):
        self.install.write(name, b"\xff\xfe" + reg_file_text(keys).encode("utf-16-le"))
        result = run_wine("reg", "import", self.install.windows_file(name), view)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))

    def lay_out_machine(self):
        # A second drive letter of the prefix, as a package moved to another volume has.
        os.makedirs(self.second_drive, exist_ok=True)
        os.symlink(self.second_drive, os.path.join(PREFIX, "dosdevices", SECOND_DRIVE))
        for package in ALL_PACKAGES:
            target = self.host_path(package.location)
            shutil.copytree(package.source, target)
        self.import_reg("machine.reg", machine_keys() + classes_keys(), "/reg:64")
        self.import_reg("decoy.reg", decoy_keys(), "/reg:32")

    def remove_layout(self, registry=True):
        # The cases share the prefix: nothing of this machine may stay for the others. One reg
        # delete per key and view: Wine's reg import /reg:64 leaves a "[-key]" of that view in place.
        if registry:
            for key, view in ((CACHE, "/reg:64"), (STORE, "/reg:64"), (PROFILE_KEY, "/reg:64"), (SCRATCH, "/reg:64"),
                              (CACHE, "/reg:32"), (STORE, "/reg:32")):
                run_wine("reg", "delete", key.rstrip("\\"), "/f", view)
        for package in ALL_PACKAGES:
            if package.location.startswith("C:"):
                shutil.rmtree(self.host_path(package.location), ignore_errors=True)
        for folder in (WINDOWS_APPS, "C:\\windows\\SystemApps\\"):
            if os.path.isdir(self.host_path(folder)) and not os.listdir(self.host_path(folder)):
                os.rmdir(self.host_path(folder))
        link = os.path.join(PREFIX, "dosdevices", SECOND_DRIVE)
        if os.path.islink(link):
            os.remove(link)
        shutil.rmtree(self.second_drive, ignore_errors=True)

    def log_on(self):
        """Loads the Classes hive of USER_LOGGED_ON and holds it, as that user's logon does."""
        self.holder = subprocess.Popen(
            [WINE_RUN, PREFIX, HOLDER, "--classes", USER_LOGGED_ON, self.install.windows_file("classes.hive"),
             self.install.windows_file("ready"), self.install.windows_file("release")],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 300
        while not self.install.exists("ready"):
            if self.holder.poll() is not None:
                self.fail("the helper ended: " + self.holder.stderr.read().decode(errors="replace"))
            self.assertLess(time.monotonic(), deadline, "the helper did not load the hive")
            time.sleep(0.5)
        loaded = run_wine("reg", "query", "HKU\\%s_Classes\\%s%s" % (USER_LOGGED_ON, CLASSES_PACKAGES, WINDBG.full_name))
        self.assertEqual(loaded.returncode, 0, "the Classes hive is not loaded with the package")

    # --- the scan ------------------------------------------------------------------------------

    def software(self):
        """[(name, Version)] of the document's software items."""
        machine = ElementTree.fromstring(self.install.read("assetscan.xml")).find("machine")
        return [(item.text, item.get("Version")) for item in machine.find("software").findall("item")]

    def assert_left_out(self, software):
        for name, _version in software:
            for text in LEFT_OUT:
                self.assertNotIn(text.lower(), (name or "").lower(), software)
            self.assertNotIn(name, LEFT_OUT_NAMES, software)

    def step_lines(self):
        return [m[len(STEP):] for m in self.install.log_messages() if m.startswith(STEP)]

    def test_apps_of_every_user_are_listed_once_and_a_second_run_uploads_nothing(self):
        self.log_on()
        self.run_scan()

        software = self.software()
        for name, version in LISTED.items():
            self.assertEqual([v for n, v in software if n == name], [version], (name, software))
        self.assert_left_out(software)
        self.assertIn(UPLOADED, self.install.log_messages())
        # Registrations of any account count as the sources hold them; the system account's and
        # the 32-bit view's do not reach the list. (VERBOSE is on by default.)
        self.assertEqual(self.step_lines(), [
            "StateRepository cache: 8 packages, 3 users",
            "AppxAllUserStore: 5 packages, 3 users",
            "loaded Classes hives: 1 package, 1 user",
            "listed 5 apps",
            "left out: 1 frameworks, 1 resource packages, 2 system apps, 1 provisioned only"])

        os.remove(self.install.file("debug.log"))
        self.run_scan()
        messages = self.install.log_messages()
        self.assertIn(NO_CHANGE, messages)
        self.assertNotIn(UPLOADED, messages)
        self.assertEqual(self.software(), software)

    def test_setting_turns_the_step_off(self):
        self.install.write_settings({"GENERAL": {"ASSETSCAN_STORE_APPS": "0"}})
        self.log_on()
        self.run_scan()

        names = [name for name, _version in self.software()]
        for name in LISTED:
            self.assertNotIn(name, names)
        self.assert_left_out(self.software())
        self.assertEqual(self.step_lines(), ["turned off (GENERAL / ASSETSCAN_STORE_APPS)"])
