"""The Linux program on hostile hosts. Each case shows the real program this host's own /etc,
/proc, /sys and package database with a few entries replaced, in a mount namespace of the run's
own, by what real hosts present: a FIFO, a directory, a looping or dangling link, a read error,
an unreadable, empty, huge or binary file, a missing release file. Each run must exit 0 within
its hang time-out and write a well-formed document (expat) that holds every fact of the
unchanged host but the ones the case takes away; the good previous document and its upload
copy are never lost. Needs root (mounts) and unshare; skipped otherwise."""

import json
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree
import xml.parsers.expat

PROGRAM = os.environ.get("ASSETSCAN_PROGRAM", "")
HANG_TIMEOUT_MS = 20000
# A line of debug.log: "dd-mm-yyyy HH:MM:SS: <program>(<thread>): <message>".
LOG_LINE = re.compile(r"^\d\d-\d\d-\d{4} \d\d:\d\d:\d\d: [^(]*\(\d+\): (.*)$")

# What a case does to the host (changes), applied inside the namespace before the program starts,
# and what it costs: the facts of the good host it must lose and the ones it must gain (patterns
# over facts(); {os} is the good host's OS), the ones it may change, and the log lines it must
# write. Each change is (operation, path, argument):
#   file     the path holds these bytes              fifo      the path is a FIFO without writer
#   sparse   the path holds its own bytes, then zeros up to a size (nothing written to disk)
#   dir      the path is an empty directory           link      the path is a link to the argument
#   absent   the path does not exist                  read-error  every read of it fails (EIO)
#   unreadable  the path is mode 000 and the program runs without root's right to read anything
#   tree     the path is a directory holding the argument's entries ({relative path: bytes, or
#            ("link", target), or ("fifo",)}); made with the run's own root when its parents are
#            missing up to /
# Every run, the good host's too: a machine ID, which containers often lack.
GOOD_HOST = [("file", "/etc/machine-id", b"5f3c1e0a9b8d4c7e6f2a1b0c9d8e7f6a\n")]

APPS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "hosts", "apps")


def app_file(*parts):
    with open(os.path.join(APPS, *parts), "rb") as f:
        return f.read()


def passwd_with(line):
    with open("/etc/passwd", "rb") as f:
        return f.read() + line


def flatpak(app_id, group=b"Application", metainfo=None, where="metainfo"):
    """The entries of one deployed app of an installation, `active` naming its deployment."""
    base = "app/%s/x86_64/stable/" % app_id
    entries = {base + "active": ("link", "5e1a0c3b"),
               base + "5e1a0c3b/metadata": b"[" + group + b"]\nname=" + app_id.encode() + b"\n"}
    if metainfo is not None:
        entries[base + "5e1a0c3b/files/share/%s/%s.metainfo.xml" % (where, app_id)] = metainfo
    return entries


def snap(name, revision, yaml, current=True):
    entries = {"%s/%s/meta/snap.yaml" % (name, revision): yaml}
    if current:
        entries[name + "/current"] = ("link", revision)
    return entries


SNAPS = {**snap("firefox", "5000", app_file("snap", "firefox.yaml"), current=False),
         **snap("firefox", "4848", app_file("snap", "firefox-older.yaml")),
         **snap("code", "181", app_file("snap", "code.yaml")),
         **snap("hello-classic", "x1", app_file("snap", "hello-classic.yaml")),
         **snap("gtk-common-themes", "1535", app_file("snap", "gtk-common-themes.yaml")),
         **snap("core22", "1663", app_file("snap", "core22.yaml")),
         **snap("core", "17200", app_file("snap", "core.yaml")),
         **snap("snapd", "23258", app_file("snap", "snapd.yaml")),
         **snap("broken", "3", app_file("snap", "broken.yaml")),
         "looping/current": ("link", "current"),
         "bin/firefox": ("link", "/usr/bin/snap"),
         "README": b"This directory presents installed snap packages.\n"}
SYSTEM_FLATPAKS = {**flatpak("com.spotify.Client", metainfo=app_file("flatpak", "com.spotify.Client.appdata.xml")),
                   **flatpak("org.kde.kcalc", metainfo=app_file("flatpak", "org.kde.kcalc.appdata.xml"),
                             where="appdata"),
                   **flatpak("org.freedesktop.Platform.GL.default", group=b"Runtime"),
                   **flatpak("org.example.Deep", metainfo=b"<component>" + b"<p>" * 100000),
                   **flatpak("org.example.Fifo"),
                   "app/org.example.Fifo/x86_64/stable/5e1a0c3b/metadata": ("fifo",),
                   "app/org.gnome.Gone/x86_64/stable/active": ("link", "0123abcd")}
USER_FLATPAKS = {**flatpak("com.visualstudio.code", metainfo=app_file("flatpak", "com.visualstudio.code.metainfo.xml")),
                 **flatpak("com.spotify.Client", metainfo=app_file("flatpak", "com.spotify.Client.appdata.xml"))}

HOSTILE_CASES = {
    "symlink loop in /sys/class/net": dict(
        changes=[("link", "/sys/class/net/loop9", "loop9")],
        log=[r"cannot read /sys/class/net/loop9: Too many levels of symbolic links"]),
    "looping and dangling entries in /sys/block": dict(
        changes=[("link", "/sys/block/sdz", "sdz"), ("link", "/sys/block/sdy", "../devices/gone/block/sdy")],
        log=[r"cannot read /sys/block/sdz: Too many levels", r"cannot read /sys/block/sdy: No such file"]),
    "directory in place of the package database": dict(
        changes=[("dir", "/var/lib/dpkg/status", None)],
        lost=[r"^software/.*InstallState="],
        log=[r"CHostInstaller cannot read /var/lib/dpkg/status: is a directory"]),
    "read error on the package database": dict(
        changes=[("read-error", "/var/lib/dpkg/status", None)],
        lost=[r"^software/.*InstallState="],
        log=[r"CHostInstaller cannot read /var/lib/dpkg/status: Input/output error"]),
    "directory in place of a firmware field": dict(
        changes=[("file", "/sys/class/dmi/id/sys_vendor", b"Acme Computers\n"),
                 ("dir", "/sys/class/dmi/id/product_name", None)],
        gained=[r"^machine@Manufacturer=Acme Computers$"],
        # The firmware's items come and go with the directory (a host may have none of its own).
        may_change=[r"^machine@(Manufacturer|Model)=", r"^hardware/<item[^>]* type=\"[24]\""],
        log=[r"cannot read /sys/class/dmi/id/product_name: is a directory"]),
    "FIFO in place of the machine ID": dict(
        changes=[("fifo", "/etc/machine-id", None)],
        lost=[r"^machine@SerialNumber="],
        log=[r"cannot read /etc/machine-id: is a FIFO"]),
    "unreadable machine ID": dict(
        changes=[("unreadable", "/etc/machine-id", None)],
        lost=[r"^machine@SerialNumber="],
        log=[r"cannot read /etc/machine-id: Permission denied"]),
    "dangling link as the machine ID": dict(
        changes=[("link", "/etc/machine-id", "/nonexistent/machine-id")],
        lost=[r"^machine@SerialNumber="],
        log=[r"cannot read /etc/machine-id: No such file"]),
    "empty machine ID and processor list": dict(
        changes=[("file", "/etc/machine-id", b""), ("file", "/proc/cpuinfo", b"")],
        lost=[r"^machine@SerialNumber=", r"^hardware/.*type=\"13\""],
        # The number of processors then comes from the system's count of logical ones.
        may_change=[r"^machine@NumberOfProcessors="]),
    "binary garbage in the machine ID and a firmware field": dict(
        changes=[("file", "/etc/machine-id", bytes(range(256)) * 4),
                 ("file", "/sys/class/dmi/id/sys_vendor", b"\x01\x02Ac\xffme\x00\x1b[31m\x7f\xc3\x28\n")],
        lost=[r"^machine@SerialNumber="],
        gained=[r"^machine@Manufacturer=\?\?Ac\?me$"],
        may_change=[r"^machine@(Manufacturer|Model)=", r"^hardware/<item[^>]* type=\"[24]\""]),
    "huge release file and package database": dict(
        changes=[("sparse", "/etc/os-release", 3 << 30), ("sparse", "/var/lib/dpkg/status", 1 << 30)],
        log=[r"CHostWmi::Read read only the first \d+ bytes of /etc/os-release",
             r"CHostInstaller read only the first \d+ bytes of /var/lib/dpkg/status"]),
    "no os-release: Debian's version file": dict(
        changes=[("absent", "/etc/os-release", None), ("absent", "/usr/lib/os-release", None),
                 ("file", "/etc/debian_version", b"12.7\n")],
        lost=[r"^machine@OS=", r"^machine@Version=", r"^software/<item>{os}<"],
        gained=[r"^machine@OS=Debian GNU/Linux 12\.7$", r"^machine@Version=12\.7$", r"^software/<item[^>]*>Debian GNU/Linux 12\.7<"],
        log=[r"cannot read /etc/os-release: No such file", r"cannot read /usr/lib/os-release: No such file"]),
    "no os-release: Red Hat's release file": dict(
        changes=[("absent", "/etc/os-release", None), ("absent", "/usr/lib/os-release", None),
                 ("absent", "/etc/debian_version", None),
                 ("file", "/etc/redhat-release", b"Rocky Linux release 9.3 (Blue Onyx)\n")],
        lost=[r"^machine@OS=", r"^machine@Version=", r"^software/<item>{os}<"],
        gained=[r"^machine@OS=Rocky Linux release 9\.3 \(Blue Onyx\)$", r"^machine@Version=9\.3$", r"^software/<item[^>]*>Rocky Linux release"]),
    "no release file at all: the kernel's name": dict(
        changes=[("absent", "/etc/os-release", None), ("absent", "/usr/lib/os-release", None),
                 ("absent", "/etc/debian_version", None)],
        lost=[r"^machine@OS=", r"^machine@Version=", r"^software/<item>{os}<"],
        gained=[r"^machine@OS=Linux$", r"^software/<item[^>]*>Linux<"]),
    "snaps and flatpaks, some broken": dict(
        changes=[("tree", "/snap", SNAPS),
                 ("tree", "/var/lib/snapd", {"sequence/offline.json":
                     b'{"sequence":[{"name":"offline","snap-id":"","revision":"33"}],"current":"33",'
                     b'"migrated-hidden":false,"migrated-exposed-home":false}'}),
                 ("tree", "/var/lib/flatpak", SYSTEM_FLATPAKS),
                 ("tree", "/home/assetscan-alice/.local/share/flatpak", USER_FLATPAKS),
                 ("file", "/etc/passwd", passwd_with(b"assetscan-alice:x:4242:4242::/home/assetscan-alice:/bin/sh\n"))],
        gained=[r'^software/<item InstallState="5" Version="132\.0\.2-1">firefox<',
                r'^software/<item InstallState="5" Version="1\.96\.2\+fabd6a6b30b49f79a7aba0f2ad9df9b399473380~ubuntu22\.04">code<',
                r'^software/<item InstallState="5" Version="0\.1">hello-classic<',
                r'^software/<item InstallState="5" Version="0\.1-81-g442e511">gtk-common-themes<',
                r'^software/<item InstallState="5">broken<', r'^software/<item InstallState="5">looping<',
                r'^software/<item InstallState="5">offline<',
                r'^software/<item InstallState="5" Manufacturer="Spotify" Version="1\.2\.92\.147\.g5b8f9367">Spotify<',
                r'^software/<item InstallState="5" Manufacturer="KDE" Version="26\.08\.0">KCalc<',
                r'^software/<item InstallState="5" Manufacturer="Microsoft Corporation" Version="1\.127\.0">Visual Studio Code<',
                r'^software/<item InstallState="5">org\.example\.Deep<'],
        log=[r"CHostInstaller cannot read /snap/broken/current/meta/snap\.yaml: line 2: an unterminated quote",
             r"CHostInstaller cannot read /snap/looping/current/meta/snap\.yaml: Too many levels of symbolic links",
             r"CHostInstaller cannot read /snap/offline/33/meta/snap\.yaml: No such file",
             r"CHostInstaller cannot read /var/lib/flatpak/app/org\.example\.Deep/.*: elements nested deeper",
             r"CHostInstaller cannot read /var/lib/flatpak/app/org\.example\.Fifo/x86_64/stable/active/metadata: is a FIFO",
             r"CHostInstaller cannot read /var/lib/flatpak/app/org\.gnome\.Gone/x86_64/stable/active: No such file"]),
}


def parse_strict(data):
    """Checks the document with expat (strict XML 1.0), then reads it."""
    xml.parsers.expat.ParserCreate().Parse(data, True)
    return ElementTree.fromstring(data)


def canonical(element):
    attributes = "".join(' %s="%s"' % item for item in sorted(element.attrib.items()))
    inner = (element.text or "").strip() + "".join(canonical(child) for child in element)
    return "<%s%s>%s</%s>" % (element.tag, attributes, inner, element.tag)


def facts(document):
    """The facts of the one machine element: each attribute, and each item of each list."""
    root = parse_strict(document)
    machines = root.findall("machine")
    if len(machines) != 1:
        raise AssertionError("%d machine elements" % len(machines))
    machine = machines[0]
    found = {"machine@%s=%s" % item for item in machine.attrib.items()}
    for part in machine:
        if len(part):
            found.update("%s/%s" % (part.tag, canonical(item)) for item in part)
        else:
            found.add(canonical(part))
    return found


def log_messages(directory):
    path = os.path.join(directory, "debug.log")
    if not os.path.exists(path):
        return []
    with open(path, "rb") as f:
        lines = f.read().decode("latin-1").split("\r\n")
    return [match.group(1) for match in map(LOG_LINE.match, lines) if match]


# ---- inside the namespace --------------------------------------------------------------------

def copy_of_directory(directory, staging):
    """Puts a writable tmpfs over a directory that overlayfs cannot stack on (sysfs), holding
    its links as they were and bind mounts of its other entries; a relative link still resolves
    from the same place."""
    original = os.path.join(staging, "original" + directory.replace("/", "_"))
    copy = os.path.join(staging, "copy" + directory.replace("/", "_"))
    os.makedirs(original)
    os.makedirs(copy)
    subprocess.run(["mount", "--bind", directory, original], check=True)
    for name in os.listdir(original):
        path, entry = os.path.join(original, name), os.path.join(copy, name)
        if os.path.islink(path):
            os.symlink(os.readlink(path), entry)
            continue
        if os.path.isdir(path):
            os.mkdir(entry)
        else:
            open(entry, "wb").close()
        subprocess.run(["mount", "--bind", path, entry], check=True)
    return copy


def apply_changes(changes, staging):
    """Applies a case's changes: a file over a file by a bind mount; entries of a directory by a
    read-only overlay above it (a whiteout for an absent one) or, on sysfs, by a copy of it."""
    by_directory, over_files = {}, []
    for change in changes:
        operation, path, _ = change
        if operation in ("file", "fifo", "sparse", "read-error", "unreadable") and os.path.isfile(path) \
                and not path.startswith("/sys/"):
            over_files.append(change)
        else:
            by_directory.setdefault(os.path.dirname(path), []).append(change)
    # Directories first: an overlay shows its lower directory without the mounts inside it.
    for directory, entries in by_directory.items():
        change_directory(directory, entries, staging)
    for operation, path, argument in over_files:
        source = os.path.join(staging, "file" + path.replace("/", "_"))
        if operation == "fifo":
            os.mkfifo(source)
        elif operation == "read-error":
            source = "/proc/%d/mem" % os.getpid()  # the program's own memory at address 0: EIO
        elif operation == "sparse":
            with open(path, "rb") as real, open(source, "wb") as f:
                f.write(real.read())
                f.truncate(argument)
        else:
            with open(source, "wb") as f:
                f.write(argument or b"")
            if operation == "unreadable":
                os.chmod(source, 0)
        subprocess.run(["mount", "--bind", source, path], check=True)


def change_directory(directory, entries, staging):
    parent, missing = directory, []
    while not os.path.isdir(parent):  # /sys/class/dmi/id on a host without firmware tables
        missing.insert(0, os.path.basename(parent))
        parent = os.path.dirname(parent)
    on_sysfs = directory.startswith("/sys/")
    layer = copy_of_directory(parent, staging) if on_sysfs else tempfile.mkdtemp(prefix="layer.", dir=staging)
    inner = os.path.join(layer, *missing)
    os.makedirs(inner, exist_ok=True)
    for operation, path, argument in entries:
        entry = os.path.join(inner, os.path.basename(path))
        if os.path.ismount(entry):
            subprocess.run(["umount", entry], check=True)
        if os.path.isdir(entry) and not os.path.islink(entry):
            os.rmdir(entry)
        elif os.path.lexists(entry):
            os.remove(entry)
        if operation == "absent":
            if not on_sysfs:
                os.mknod(entry, stat.S_IFCHR, os.makedev(0, 0))  # overlayfs' whiteout
        elif operation == "dir":
            os.mkdir(entry)
        elif operation == "link":
            os.symlink(argument, entry)
        elif operation == "fifo":
            os.mkfifo(entry)
        else:
            with open(entry, "wb") as f:
                f.write(argument or b"")
    if on_sysfs:
        subprocess.run(["mount", "--rbind", layer, parent], check=True)  # with the entries' mounts
    else:
        subprocess.run(["mount", "-t", "overlay", "overlay", "-o", "lowerdir=%s:%s" % (layer, parent), parent],
                       check=True)


def write_tree(top, entries):
    for relative, content in entries.items():
        path = os.path.join(top, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if isinstance(content, bytes):
            with open(path, "wb") as f:
                f.write(content)
        elif content[0] == "link":
            os.symlink(content[1], path)
        else:
            os.mkfifo(path)


def enter_root_with_trees(trees, staging):
    """Becomes a root of the run's own: a tmpfs holding this root's entries (bind mounts of them),
    so that a tree may stand where / has nothing (/snap); a tree below an existing directory
    joins an overlay of that directory."""
    root = os.path.join(staging, "root")
    os.makedirs(root)
    subprocess.run(["mount", "-t", "tmpfs", "tmpfs", root], check=True)
    # /tmp first: its copy then holds the staging area before the other entries are mounted in it.
    for name in sorted(os.listdir("/"), key=lambda n: n != "tmp"):
        path, entry = os.path.join("/", name), os.path.join(root, name)
        if os.path.islink(path):
            os.symlink(os.readlink(path), entry)
        elif os.path.isdir(path):
            os.mkdir(entry)
            subprocess.run(["mount", "--rbind", path, entry], check=True)
        else:
            open(entry, "wb").close()
            subprocess.run(["mount", "--bind", path, entry], check=True)
    layers = {}
    for _, path, entries in trees:
        existing = path
        while not os.path.isdir(existing):
            existing = os.path.dirname(existing)
        if existing == "/":
            write_tree(root + path, entries)
            continue
        if existing not in layers:
            layers[existing] = tempfile.mkdtemp(prefix="tree.", dir=staging)
        write_tree(os.path.join(layers[existing], os.path.relpath(path, existing)), entries)
    for existing, layer in layers.items():
        subprocess.run(["mount", "-t", "overlay", "overlay", "-o", "lowerdir=%s:%s" % (layer, existing),
                        root + existing], check=True)
    os.chroot(root)


def run_inside(case_name, directory):
    """Inside the namespace: applies the case, then becomes the program (same process id)."""
    staging = directory + ".staging"
    os.makedirs(staging, exist_ok=True)
    subprocess.run(["mount", "-t", "tmpfs", "tmpfs", staging], check=True)
    by_path = {}
    for change in GOOD_HOST + (HOSTILE_CASES[case_name]["changes"] if case_name else []):
        by_path[change[1]] = change  # a case's change of a path replaces the good host's
    changes = list(by_path.values())
    trees = [change for change in changes if change[0] == "tree"]
    changes = [change for change in changes if change[0] != "tree"]
    if trees:
        enter_root_with_trees(trees, staging)
    apply_changes(changes, staging)
    os.chdir(directory)
    program = os.path.join(directory, "assetscan")
    if any(operation == "unreadable" for operation, _, _ in changes):
        # Root reads any file; a host's unreadable file shows only without that right.
        os.execvp("setpriv", ["setpriv", "--bounding-set", "-dac_override,-dac_read_search", "--", program])
    os.execv(program, [program])


# ---- the tests -------------------------------------------------------------------------------

class HostileHostTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0 or not shutil.which("unshare") or not PROGRAM:
            raise unittest.SkipTest("needs root, unshare and ASSETSCAN_PROGRAM (run through ctest)")
        cls.work = tempfile.mkdtemp(prefix="assetscan-hostile-hosts.")
        cls.addClassCleanup(shutil.rmtree, cls.work, ignore_errors=True)
        # The unchanged host, twice: a good previous document and its upload copy to keep.
        cls.good = cls.install("good host")
        cls.run_program(cls.good, None)
        cls.run_program(cls.good, None)
        cls.good_document = cls.read(cls.good, "assetscan.xml")
        if ElementTree.fromstring(cls.good_document).find("machine") is None:
            raise unittest.SkipTest("this host has no network adapter the scanner records")
        cls.good_upload = cls.read(cls.good, "scans", "localhost.xml")
        cls.good_facts = facts(cls.good_document)
        cls.good_os = ElementTree.fromstring(cls.good_document).find("machine").get("OS")

    @classmethod
    def install(cls, name):
        directory = os.path.join(cls.work, re.sub(r"[^A-Za-z0-9]+", "-", name))
        os.makedirs(directory)
        shutil.copy2(PROGRAM, os.path.join(directory, "assetscan"))
        with open(os.path.join(directory, "settings.ini"), "wb") as f:
            f.write(b"[GENERAL]\r\nASSETSCAN_HANG_TIMEOUT=%d\r\n" % HANG_TIMEOUT_MS)
        return directory

    @classmethod
    def run_program(cls, directory, case_name):
        started = time.monotonic()
        result = subprocess.run(
            ["unshare", "--mount", "--propagation", "private", "--", sys.executable, os.path.abspath(__file__),
             "--inside", json.dumps([case_name, directory])],
            capture_output=True, timeout=HANG_TIMEOUT_MS / 1000 * 3)
        elapsed = time.monotonic() - started
        if result.returncode != 0:
            raise AssertionError("exit code %d: %s" % (result.returncode, result.stderr[-2000:].decode("latin-1")))
        if elapsed >= HANG_TIMEOUT_MS / 1000:
            raise AssertionError("the run took %.1f s, beyond its hang time-out" % elapsed)
        if "WatchDog deactivated" not in log_messages(directory):
            raise AssertionError("the run did not end by itself: %s" % log_messages(directory)[-3:])

    @staticmethod
    def read(directory, *parts):
        with open(os.path.join(directory, *parts), "rb") as f:
            return f.read()

    def test_the_unchanged_host_uploads_nothing_new(self):
        self.assertEqual(facts(self.good_upload), self.good_facts)
        self.assertIn("CScan::Process ProcessMachine localhost assetscan no change", log_messages(self.good))

    def test_hostile_hosts(self):
        for name, case in HOSTILE_CASES.items():
            with self.subTest(name):
                directory = self.install(name)
                # The good run's files as the previous document and its upload copy.
                shutil.copytree(os.path.join(self.good, "scans"), os.path.join(directory, "scans"))
                shutil.copy2(os.path.join(self.good, "assetscan.xml"), directory)
                self.run_program(directory, name)

                document = self.read(directory, "assetscan.xml")
                got = facts(document)
                lost, gained = self.good_facts - got, got - self.good_facts
                optional = case.get("may_change", [])
                for kind, changed, required in (("lost", lost, case.get("lost", [])),
                                                ("gained", gained, case.get("gained", []))):
                    required = [p.format(os=re.escape(self.good_os)) for p in required]
                    unexpected = sorted(f for f in changed if not any(re.search(p, f) for p in required + optional))
                    self.assertEqual(unexpected, [], "facts %s beyond what the case changes" % kind)
                    for pattern in required:
                        self.assertTrue(any(re.search(pattern, f) for f in changed), "not %s: %s" % (kind, pattern))

                # The upload copy is the new document when it changed, else the good one, whole.
                upload = self.read(directory, "scans", "localhost.xml")
                self.assertEqual(upload, document if lost or gained else self.good_upload)

                messages = log_messages(directory)
                self.assertNotIn("Unknown exception.", messages)
                for pattern in case.get("log", []):
                    self.assertTrue(any(re.search(pattern, m) for m in messages), "no log line %r" % pattern)


if __name__ == "__main__":
    if sys.argv[1:2] == ["--inside"]:
        run_inside(*json.loads(sys.argv[2]))
    else:
        unittest.main(argv=[sys.argv[0], "-v"])
