"""Writes a recorded machine with many uninstall entries (too large to keep in the repository).

    make_uninstall_snapshot.py COUNT DIRECTORY

A 32-bit Windows 10 machine whose HKLM Uninstall key holds COUNT entries, as regedit exports them
(UTF-16 LE): every third one without DisplayVersion, every fifth one without InstallDate (its date
then comes from the key's last write).
"""
import os
import sys


def main():
    count, directory = int(sys.argv[1]), sys.argv[2]
    os.makedirs(directory, exist_ok=True)
    lines = ["Windows Registry Editor Version 5.00", ""]
    base = r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall"
    lines += [f"[{base}]", ""]
    for n in range(count):
        lines.append(f"[{base}\\{{{n:08X}-5A1E-4C0D-9C1B-{n:012X}}}]")
        lines.append(f'"DisplayName"="Generated Application {n:05d}"')
        if n % 3:
            lines.append(f'"DisplayVersion"="{n // 1000}.{n % 1000}.{n % 7}"')
        if n % 5:
            lines.append(f'"InstallDate"="2019{1 + n % 12:02d}{1 + n % 28:02d}"')
        lines.append('"Publisher"="Generated"')
        lines.append("")
    text = "\r\n".join(lines) + "\r\n"
    with open(os.path.join(directory, "uninstall.reg"), "wb") as export:
        export.write(b"\xff\xfe" + text.encode("utf-16-le"))
    with open(os.path.join(directory, "machine.ini"), "w", newline="\r\n") as ini:
        ini.write("[Machine]\nComputerName=GENERATED\nArchitecture=x86\nUserName=user\nDomain=WORKGROUP\n"
                  "TotalPhysicalMemory=8589934592\nProcessors=4\n"
                  "[OperatingSystem]\nVersion=10.0.19045\nProductType=1\nEdition=48\n"
                  "[Adapter1]\nIP=192.168.10.20\nMAC=00:1B:21:3A:4C:5D\n")


if __name__ == "__main__":
    main()
