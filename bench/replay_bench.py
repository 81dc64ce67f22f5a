"""Replay cost of a recorded machine by its number of uninstall entries: wall time, processor time
(user + system; the wall time also waits for the watchdog thread each entry's heartbeat wakes) and
peak memory (maximum resident set) of assetscan-replay, total and per entry. Measured, never asserted.

    replay_bench.py ASSETSCAN_REPLAY [COUNT ...]      (default counts: 1000 20000)

Each count is replayed three times in a fresh process; the best time and the largest peak are shown.
A second table replays one binary value of 50,000 and 500,000 bytes, which regedit writes over
tens of thousands of continued lines: its time per byte stays flat when lines are joined in
linear time.
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "..", "tests", "snapshot", "make_uninstall_snapshot.py")


def run(program, machine, output):
    start = time.perf_counter()
    child = subprocess.Popen([program, machine, "-o", output, "--time", "202001010000", "--always-print"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"assetscan-replay failed on {machine}")
    return elapsed, usage.ru_utime + usage.ru_stime, usage.ru_maxrss  # KiB on Linux


def write_binary_value(size, machine):
    os.makedirs(machine)
    data = "hex:" + ",".join("%02x" % (i & 0xFF) for i in range(size))
    # regedit's own layout: 25 bytes a line, continued with a backslash and two blanks.
    step = 25 * 3
    lines = ['"Blob"=' + data[:step]] + ["  " + data[i:i + step] for i in range(step, len(data), step)]
    text = ("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Blob]\r\n"
            + "\\\r\n".join(lines) + "\r\n")
    with open(os.path.join(machine, "blob.reg"), "wb") as out:
        out.write(text.encode("utf-16"))


def binary_values(program, work):
    print(f"\n{'bytes':>8} {'time s':>9} {'ns/byte':>9}")
    for size in (50_000, 500_000):
        machine = os.path.join(work, f"blob-{size}")
        write_binary_value(size, machine)
        best = min(run(program, machine, os.path.join(work, "out.xml"))[0] for _ in range(3))
        print(f"{size:>8} {best:>9.3f} {best / size * 1e9:>9.1f}")


def main():
    program = sys.argv[1]
    counts = [int(n) for n in sys.argv[2:]] or [1000, 20000]
    with tempfile.TemporaryDirectory() as work:
        print(f"{'entries':>8} {'time s':>9} {'us/entry':>9} {'cpu s':>7} {'peak MiB':>9} {'KiB/entry':>10}")
        baseline = None
        for count in counts:
            machine = os.path.join(work, f"uninstall-{count}")
            subprocess.run([sys.executable, GENERATOR, str(count), machine], check=True)
            runs = [run(program, machine, os.path.join(work, "out.xml")) for _ in range(3)]
            best = min(elapsed for elapsed, _, _ in runs)
            cpu = min(processor for _, processor, _ in runs)
            peak = max(rss for _, _, rss in runs)
            line = (f"{count:>8} {best:>9.3f} {best / count * 1e6:>9.1f} {cpu:>7.2f} {peak / 1024:>9.1f} "
                    f"{peak / count:>10.2f}")
            if baseline:
                # Growth beyond the first count: what each further entry costs.
                extra = count - baseline[0]
                line += f"   marginal: {(best - baseline[1]) / extra * 1e6:.1f} us, {(peak - baseline[2]) / extra:.2f} KiB"
            else:
                baseline = (count, best, peak)
            print(line)
        binary_values(program, work)


if __name__ == "__main__":
    main()
