"""A whole run of the Linux assetscan on this machine: wall time, processor time and peak memory
(maximum resident set) of the process, with the number of hardware and software items it found.
Measured, never asserted.

    linux_run_bench.py ASSETSCAN [RUNS]      (default: 5 runs; the best time and the largest peak)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time


def main():
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as work:
        # The program writes beside itself: run a copy in a directory of its own.
        copy = os.path.join(work, "assetscan")
        shutil.copy2(program, copy)
        results = []
        for _ in range(runs):
            start = time.perf_counter()
            child = subprocess.Popen([copy], cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            _, status, usage = os.wait4(child.pid, 0)
            elapsed = time.perf_counter() - start
            if os.waitstatus_to_exitcode(status) != 0:
                sys.exit("assetscan failed")
            results.append((elapsed, usage.ru_utime + usage.ru_stime, usage.ru_maxrss))
        with open(os.path.join(work, "assetscan.xml"), encoding="iso-8859-1") as document:
            text = document.read()
        hardware = text[text.find("<hardware>"):text.find("</hardware>")].count("<item")
        software = text[text.find("<software>"):text.find("</software>")].count("<item")
    best = min(r[0] for r in results)
    cpu = min(r[1] for r in results)
    peak = max(r[2] for r in results) / 1024
    print(f"{'runs':>5} {'time s':>8} {'cpu s':>7} {'peak MiB':>9} {'hardware':>9} {'software':>9}")
    print(f"{runs:>5} {best:>8.3f} {cpu:>7.3f} {peak:>9.1f} {hardware:>9} {software:>9}")


if __name__ == "__main__":
    main()
