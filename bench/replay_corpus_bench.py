"""Replay of every recorded machine of tests/data/machines, each 100 times over, in one
assetscan-replay process (--each over a directory of links to the machines): machines per second
and the process's peak memory (maximum resident set), which stays flat when nothing one machine
leaves behind accumulates. Measured, never asserted.

    replay_corpus_bench.py ASSETSCAN_REPLAY [ROUNDS]      (default: 100 rounds)
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.normpath(os.path.join(HERE, "..", "tests", "data", "machines"))


def main():
    program = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    machines = sorted(name for name in os.listdir(CORPUS) if os.path.isdir(os.path.join(CORPUS, name)))
    with tempfile.TemporaryDirectory() as work:
        each, output = os.path.join(work, "each"), os.path.join(work, "out")
        os.makedirs(each)
        os.makedirs(output)
        for round_ in range(rounds):
            for name in machines:
                os.symlink(os.path.join(CORPUS, name), os.path.join(each, f"{round_:03d}-{name}"))
        start = time.perf_counter()
        child = subprocess.Popen([program, "--each", each, "-o", output, "--time", "202001010000", "--always-print"],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        summary = child.stdout.read().decode("utf-8", "replace").splitlines()
        _, status, usage = os.wait4(child.pid, 0)
        elapsed = time.perf_counter() - start
    count = len(machines) * rounds
    failed = [line for line in summary if ": exit 0," not in line]
    print(f"{'machines':>9} {'rounds':>7} {'time s':>8} {'machines/s':>11} {'cpu s':>7} {'peak MiB':>9} {'not exit 0':>11}")
    print(f"{count:>9} {rounds:>7} {elapsed:>8.2f} {count / elapsed:>11.1f} {usage.ru_utime + usage.ru_stime:>7.2f} "
          f"{usage.ru_maxrss / 1024:>9.1f} {len(failed):>11}")
    if len(summary) != count:
        sys.exit(f"assetscan-replay summarised {len(summary)} machines of {count} "
                 f"(exit {os.waitstatus_to_exitcode(status)})")


if __name__ == "__main__":
    main()
