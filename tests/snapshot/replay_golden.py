"""Replays one recorded machine and compares the document with the golden one beside it.

    replay_golden.py ASSETSCAN_REPLAY MACHINE_DIR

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


def main():
    program, machine = sys.argv[1], sys.argv[2]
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
