"""Harness of the end-to-end tests: installs assetscan.exe into a fresh directory of the Wine
prefix (a long name with a blank, as "C:\\Program Files\\..." on a real machine) and runs it."""

import os
import re
import shutil
import subprocess
import time
import unittest

EXE = os.environ.get("ASSETSCAN_EXE", "")
WINE_RUN = os.environ.get("ASSETSCAN_WINE_RUN", "")
PREFIX = os.environ.get("ASSETSCAN_WINEPREFIX", "")

# The fault report's line: "Exception ILLEGAL_INSTRUCTION (0xc000001d) at address 0x7bc57f86."
FAULT_LINE = re.compile(rb": Exception [A-Z_]+ \(0x[0-9a-f]{8}\) at address ")

# "dd-mm-yyyy HH:MM:SS: <program>(<thread>): <message>" and CR LF.
LOG_LINE = re.compile(rb"^\d\d-\d\d-\d{4} \d\d:\d\d:\d\d: [^(]*\(\d+\): (.*)$")


def wine_environment():
    env = dict(os.environ)
    env["WINEPREFIX"] = PREFIX
    env.setdefault("WINEDEBUG", "-all")
    return env


def wait_for_wineserver():
    """Waits until the prefix's wineserver has ended (it lingers a few seconds after its last
    process), so that the next Wine process starts a fresh one in its own environment."""
    subprocess.run(["wineserver", "-w"], env=wine_environment(), check=False, timeout=120)


def run_wine(*args, timeout=300, wrapper=()):
    """Runs a Windows command of the prefix (e.g. "reg", "import", ...) through wine-run.sh."""
    return subprocess.run([*wrapper, WINE_RUN, PREFIX, *args], capture_output=True, timeout=timeout)


class Installation:
    """One installation directory of the program inside the Wine prefix."""

    def __init__(self, name):
        safe = re.sub(r"[^A-Za-z0-9]+", " ", name).strip()
        self.windows_dir = "C:\\Program Files\\Asset Scan " + safe + "\\"
        self.path = os.path.join(PREFIX, "drive_c", "Program Files", "Asset Scan " + safe)
        shutil.rmtree(self.path, ignore_errors=True)
        os.makedirs(self.path)
        shutil.copy2(EXE, os.path.join(self.path, "assetscan.exe"))
        self.last_run_seconds = None

    def file(self, *parts):
        return os.path.join(self.path, *parts)

    def windows_file(self, *parts):
        return self.windows_dir + "\\".join(parts)

    def exists(self, *parts):
        return os.path.exists(self.file(*parts))

    def read(self, *parts):
        with open(self.file(*parts), "rb") as f:
            return f.read()

    def write(self, name, data):
        with open(self.file(name), "wb") as f:
            f.write(data)

    def write_settings(self, sections):
        """settings.ini from {section: {key: value}}, with CR LF as Windows writes it."""
        lines = []
        for section, keys in sections.items():
            lines.append("[%s]" % section)
            lines.extend("%s=%s" % (key, value) for key, value in keys.items())
        self.write("settings.ini", ("\r\n".join(lines) + "\r\n").encode("ascii"))

    def log_messages(self):
        """The messages of debug.log, without date stamp, program name and thread."""
        if not self.exists("debug.log"):
            return []
        messages = []
        for line in self.read("debug.log").split(b"\r\n"):
            match = LOG_LINE.match(line)
            if match:
                messages.append(match.group(1).decode("latin-1"))
        return messages

    def run(self, *args, timeout=300, wrapper=()):
        """Runs the installed program under Wine; returns the completed process."""
        if not os.path.exists(os.path.join(PREFIX, "system.reg")):
            # Made once, before the first run is timed.
            run_wine("cmd", "/c", "exit", timeout=900)
        command = [*wrapper, WINE_RUN, PREFIX, self.windows_dir + "assetscan.exe", *args]
        return self._run_once(command, timeout)

    def _run_once(self, command, timeout):
        started = time.monotonic()
        result = subprocess.run(command, cwd=self.path, capture_output=True, timeout=timeout)
        self.last_run_seconds = time.monotonic() - started
        return result


class E2ETestCase(unittest.TestCase):
    def setUp(self):
        if not (EXE and WINE_RUN and PREFIX):
            self.fail("run through ctest: ASSETSCAN_EXE, ASSETSCAN_WINE_RUN and ASSETSCAN_WINEPREFIX are not set")
        self.install = Installation(self.id())

    def run_scan(self, *args, **kwargs):
        """One run that must exit with code 0 and report no fault (a reported fault ends the
        run with code 0 too)."""
        result = self.install.run(*args, **kwargs)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace")[-2000:])
        if self.install.exists("debug.log"):
            fault = FAULT_LINE.search(self.install.read("debug.log"))
            self.assertIsNone(fault, fault and fault.group(0))
        return result
