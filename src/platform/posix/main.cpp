#include <string>

#include "document/CScanDB.h"
#include "platform/posix/host/HostMachine.h"
#include "scan/AssetScanMain.h"
#include "scan/ProcessObjects.h"

// The Windows program receives one command line; rebuild it from the arguments.
int main(int argc, char** argv)
{
    CScanDB::SetDefaultMachineFactory([](const CWString& ip, const CWString& name, const CWString& domain) {
        return NewHostMachine("/", ip, name, domain);
    });
    CProcessObjects processObjects;  // see winmain.cpp
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return AssetScanMain(commandLine.c_str());
}
