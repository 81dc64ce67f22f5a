#include <cstdio>
#include <cstring>
#include <string>

#include "document/CScanDB.h"
#include "inventory/CLocalMachine.h"
#include "platform/CVersionHelper.h"
#include "platform/CWinBaseWrapper.h"
#include "platform/posix/host/HostMachine.h"
#include "platform/posix/host/HostNetwork.h"
#include "scan/AssetScanMain.h"
#include "scan/ProcessObjects.h"

namespace {

const char kUsage[] =
    "usage: assetscan [--help | --version]\n"
    "Inventories this Linux host (its hardware from /etc, /proc and /sys, its installed packages)\n"
    "and writes assetscan.xml, the upload copy in scans/ when the inventory changed, scans/scan.log\n"
    "and debug.log beside the program. Run as root to include what only root may read (memory\n"
    "modules, serial numbers, the machine's UUID). Always exits with 0. Other arguments have the\n"
    "Windows program's meaning (-MINIMODE: exit at once).\n"
    "  --help     print this text and exit, writing nothing\n"
    "  --version  print the version and exit, writing nothing\n";

}  // namespace

// The Windows program receives one command line; rebuild it from the arguments.
int main(int argc, char** argv)
{
    // A Linux user's two questions are answered before anything is read or written.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("assetscan %s\n", CScanDB::kAgentVersion);
        return 0;
    }
    CScanDB::SetDefaultMachineFactory([](const CWString& ip, const CWString& name, const CWString& domain) {
        return NewHostMachine("/", ip, name, domain);
    });
    // See winmain.cpp; the local machine's adapters and addresses are the host's, in the order
    // a Windows host lists them.
    CProcessObjects processObjects(
        new CLocalMachine(new CHostNetworkSource("/"), new CWinBaseWrapper(), new CVersionHelper()));
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return AssetScanMain(commandLine.c_str());
}
