#!/usr/bin/env python3
"""Lays out a Wine prefix as a Windows machine with Store apps for the footprint benchmark:
COUNT packages registered for USERS users in the package database's registry cache and the
all-user store, each in its folder under C:\\Program Files\\WindowsApps with a real published
manifest (tests/e2e/data/store_apps): half of them 3D Builder's (a plain name) under names of
their own, half the Store Experience Host's with its resources.pri (a name resolved from it)
under versions of their own. Every user has most packages, as on a shared machine; one package in
ten is a framework, one in ten a resource package.

Usage: store_apps_machine.py PREFIX COUNT USERS   writes PREFIX/drive_c/store-apps-bench.reg and
the folders, and prints the .reg file's Windows path for `reg import ... /reg:64` (after the keys
of an earlier layout are deleted: the cache and AppxAllUserStore under
HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion)."""

import os
import re
import shutil
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(TOP, "tests", "data", "packages")
HKLM = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
CACHE = HKLM + "AppModel\\StateRepository\\Cache\\"
STORE = HKLM + "Appx\\AppxAllUserStore\\"


def reg_string(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def main():
    prefix, count, users = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    apps = os.path.join(prefix, "drive_c", "Program Files", "WindowsApps")
    shutil.rmtree(apps, ignore_errors=True)
    with open(os.path.join(DATA, "3dbuilder", "AppxManifest.xml"), "rb") as f:
        builder = f.read()
    with open(os.path.join(DATA, "bitcoinminer", "AppxManifest.xml"), "rb") as f:
        miner = f.read()
    sids = ["S-1-5-21-2718281828-459045235-360287471-%d" % (1001 + i) for i in range(users)]

    lines = ["Windows Registry Editor Version 5.00", ""]

    def key(path, values=()):
        lines.append("[%s]" % path)
        for name, value in values:
            if isinstance(value, int):
                lines.append("%s=dword:%08x" % (reg_string(name), value))
            else:
                lines.append("%s=%s" % (reg_string(name), reg_string(value)))
        lines.append("")

    for user, sid in enumerate(sids, start=1):
        key(CACHE + "User\\Index\\UserSid\\%s\\%x" % (sid, user))
    registration = 0
    for n in range(count):
        kind = 2 if n % 10 == 3 else 4 if n % 10 == 7 else 1
        if n % 2 == 0:
            name, version, publisher_id = "Bench.Builder%03d" % n, "20.0.4.%d" % n, "8wekyb3d8bbwe"
            manifest = builder.replace(b'Name="Microsoft.3DBuilder"', b'Name="%s"' % name.encode())
            manifest = manifest.replace(b'Version="20.0.4.0"', b'Version="%s"' % version.encode(), 1)
            source, files = "3dbuilder", []
        else:
            name, version, publisher_id = "7475BEDA.BitcoinMiner", "1.64.%d.0" % n, "sqvyq0qkrgzzj"
            manifest = miner.replace(b'Version="1.64.2.0"', b'Version="%s"' % version.encode(), 1)
            source, files = "bitcoinminer", ["resources.pri"]
        if kind == 2:
            manifest = manifest.replace(b"<Properties>", b"<Properties>\r\n    <Framework>true</Framework>", 1)
        elif kind == 4:
            manifest = manifest.replace(b"<Properties>", b"<Properties>\r\n    <ResourcePackage>true</ResourcePackage>", 1)
            manifest = re.sub(rb'ProcessorArchitecture="x64"', b'ProcessorArchitecture="neutral" ResourceId="split.scale-100"', manifest, count=1)
        architecture, resource = ("neutral", "split.scale-100") if kind == 4 else ("x64", "")
        full_name = "%s_%s_%s_%s_%s" % (name, version, architecture, resource, publisher_id)
        folder = os.path.join(apps, full_name)
        os.makedirs(folder)
        with open(os.path.join(folder, "AppxManifest.xml"), "wb") as f:
            f.write(manifest)
        for file_name in files:
            shutil.copy(os.path.join(DATA, source, file_name), folder)
        location = "C:\\Program Files\\WindowsApps\\" + full_name
        row = 0x100 + n
        key(CACHE + "Package\\Data\\%x" % row, [("PackageFullName", full_name), ("PackageType", kind),
                                                ("PackageOrigin", 3), ("InstalledLocation", location), ("Flags", 0)])
        # Most packages for every user, some for a few.
        for user, sid in enumerate(sids, start=1):
            if n % 5 == 4 and user > 2:
                continue
            registration += 1
            key(CACHE + "PackageUser\\Data\\%x" % (0x1000 + registration), [("Package", row), ("User", user)])
            key(STORE + sid + "\\" + full_name, [("Path", location + "\\AppxManifest.xml")])

    path = os.path.join(prefix, "drive_c", "store-apps-bench.reg")
    with open(path, "wb") as f:
        f.write(b"\xff\xfe" + ("\r\n".join(lines) + "\r\n").encode("utf-16-le"))
    print("C:\\store-apps-bench.reg")


if __name__ == "__main__":
    main()
