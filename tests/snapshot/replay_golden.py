"""Replays one recorded machine and compares the document with the golden one beside it.

    replay_golden.py ASSETSCAN_REPLAY MACHINE_DIR
    replay_golden.py ASSETSCAN_REPLAY --each MACHINES_DIR

The second form replays every machine in one process, as assetscan-replay --each does, and
compares each document with its golden one: one machine must leave nothing behind for the next.
With ASSETSCAN_UPDATE_GOLDEN=1 in the environment the golden document is rewritten instead
(scripts/regenerate-goldens.sh does that for every machine). The run time is fixed and the machine
is printed even when the recording is too partial for the scanner to print it.
"""
import difflib
import os
import subprocess
import sys
import tempfile

RUN_TIME = "202001010000"


def replay(program, machine, output):
    result = subprocess.run([program, machine, "-o", output, "--time", RUN_TIME, "--always-print"],
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"assetscan-replay failed with {result.returncode}:\n{result.stderr}")
    with open(output, "rb") as document:
        return document.read()


def each(program, machines):
    names = sorted(name for name in os.listdir(machines) if os.path.isdir(os.path.join(machines, name)))
    with tempfile.TemporaryDirectory() as work:
        result = subprocess.run([program, "--each", machines, "-o", work, "--time", RUN_TIME, "--always-print"],
                                capture_output=True, text=True)
        summary = result.stdout.splitlines()
        if result.returncode != 0 or len(summary) != len(names):
            sys.exit(f"assetscan-replay --each failed with {result.returncode}:\n{result.stdout}{result.stderr}")
        differing = []
        for name in names:
            with open(os.path.join(work, name + ".xml"), "rb") as actual, \
                    open(os.path.join(machines, name, "golden.xml"), "rb") as golden:
                if actual.read() != golden.read():
                    differing.append(name)
    if differing:
        sys.exit("replayed in one process, these differ from their golden documents: " + ", ".join(differing))


def main():
    program, machine = sys.argv[1], sys.argv[2]
    if machine == "--each":
        each(program, sys.argv[3])
        return
    golden_path = os.path.join(machine, "golden.xml")
    with tempfile.TemporaryDirectory() as work:
        actual = replay(program, machine, os.path.join(work, "assetscan.xml"))
    if os.environ.get("ASSETSCAN_UPDATE_GOLDEN") == "1":
        with open(golden_path, "wb") as golden:
            golden.write(actual)
        print(f"rewrote {golden_path}")
        return
    with open(golden_path, "rb") as golden:
        expected = golden.read()
    if actual != expected:
        diff = difflib.unified_diff(expected.decode("latin-1").splitlines(), actual.decode("latin-1").splitlines(),
                                    golden_path, "replayed", lineterm="")
        sys.exit("\n".join(diff) + "\n(after a reviewed change: scripts/regenerate-goldens.sh)")


if __name__ == "__main__":
    main()
