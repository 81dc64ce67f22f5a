"""Replays a generated machine with COUNT uninstall entries and checks that every one is listed.

    check_many_uninstall.py ASSETSCAN_REPLAY COUNT WORK_DIR
"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    program, count, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    machine = os.path.join(work, f"uninstall-{count}")
    subprocess.run([sys.executable, os.path.join(HERE, "make_uninstall_snapshot.py"), str(count), machine], check=True)
    output = os.path.join(work, f"uninstall-{count}.xml")
    subprocess.run([program, machine, "-o", output, "--time", "202001010000", "--always-print"], check=True)
    with open(output, "rb") as document:
        text = document.read().decode("latin-1")
    names = re.findall(r">Generated Application (\d{5})</item>", text)
    if sorted(int(n) for n in names) != list(range(count)):
        sys.exit(f"{len(names)} of {count} entries listed")
    # Entry 0 has neither version nor install date: the date of the key's last write stands in.
    if 'InstallDate="20200101000000.000000-000">Generated Application 00000<' not in text:
        sys.exit("entry 0 lacks the last-write date")
    if '<item Version="0.1.1" InstallDate="20190202000000.000000-000">Generated Application 00001<' not in text:
        sys.exit("entry 1 is not as recorded")


if __name__ == "__main__":
    main()
