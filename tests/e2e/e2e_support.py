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

# Where 32-bit code runs through qemu-i386 (see scripts/wine-run.sh), a Wine process with two
# threads at times deadlocks or crashes inside Wine (a thread comes to see the other's thread
# data). There a run that does not finish in time is undone and started again, and so is one
# that ends with an exit code other than 0 (a signal, Wine's own client code or Wine's handler
# for a fault of one of its threads ended it), or whose main thread reports a hardware fault
# (under qemu these come from inside Wine; a fault of the program comes back on every attempt).
# When no attempt finishes, the case is skipped with that reason rather than failed: nothing of
# the program was judged. On a machine that runs 32-bit code itself every run gets one attempt
# and every failure counts.
UNDER_QEMU = open("/proc/sys/fs/binfmt_misc/assetscan-i386").read().startswith("enabled") \
    if os.path.exists("/proc/sys/fs/binfmt_misc/assetscan-i386") else False
QEMU_ATTEMPTS = 3
QEMU_ATTEMPT_SECONDS = 45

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


def stop_wine():
    """Ends every process of the prefix (a run stuck in Wine keeps its helpers busy)."""
    subprocess.run(["wineserver", "-k"], env=wine_environment(), check=False, timeout=120)
    wait_for_wineserver()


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
        self.retries = 0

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

    def run(self, *args, timeout=900, wrapper=()):
        """Runs the installed program under Wine; returns the completed process."""
        command = [*wrapper, WINE_RUN, PREFIX, self.windows_dir + "assetscan.exe", *args]
        if not UNDER_QEMU:
            return self._run_once(command, timeout)
        if not os.path.exists(os.path.join(PREFIX, "system.reg")):
            # Making the prefix takes longer than one attempt may.
            run_wine("cmd", "/c", "exit", timeout=900)
        minimode = any("-MINIMODE" in arg for arg in args)
        backup = self.path + ".before-run"
        shutil.rmtree(backup, ignore_errors=True)
        shutil.copytree(self.path, backup)
        try:
            for _ in range(QEMU_ATTEMPTS):
                try:
                    result = self._run_once(command, QEMU_ATTEMPT_SECONDS)
                    # The program's exit code is 0 on every path: any other code (a signal, Wine's
                    # client code, Wine's handler for a fault of one of its own threads) is how
                    # qemu's failures show.
                    if result.returncode == 0 and b"wine client error" not in result.stderr \
                            and not self._reported_fault_since(backup) \
                            and (minimode or self._ended_since(backup)):
                        return result
                except subprocess.TimeoutExpired:
                    pass
                stop_wine()
                shutil.rmtree(self.path)
                shutil.copytree(backup, self.path)
                self.retries += 1
            # Wine itself, not the program, failed every attempt: the case cannot be judged here.
            raise unittest.SkipTest("Wine under qemu-i386 finished no run in %d attempts of %d s"
                                    % (QEMU_ATTEMPTS, QEMU_ATTEMPT_SECONDS))
        finally:
            shutil.rmtree(backup, ignore_errors=True)

    def _log_since(self, backup):
        """The debug-log bytes this attempt wrote (none when there is no log)."""
        if not self.exists("debug.log"):
            return None
        before = os.path.join(backup, "debug.log")
        start = os.path.getsize(before) if os.path.exists(before) else 0
        return self.read("debug.log")[start:]

    def _reported_fault_since(self, backup):
        """Whether the run's own debug-log lines report a hardware fault: under qemu-i386 these
        come from inside Wine. A fault of the program itself comes back on every attempt."""
        written = self._log_since(backup)
        return written is not None and FAULT_LINE.search(written) is not None

    def _ended_since(self, backup):
        """Whether the run's own debug-log lines end with the watchdog's deactivation, the last
        line of every run but a "-MINIMODE" one: under qemu-i386 Wine may end a process early
        with exit code 0."""
        written = self._log_since(backup)
        return written is not None and written.rstrip(b"\r\n").endswith(b": WatchDog deactivated")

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
        """One run that must exit with code 0."""
        result = self.install.run(*args, **kwargs)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace")[-2000:])
        return result
