#include <string>

#include "scan/AssetScanMain.h"
#include "scan/ProcessObjects.h"

// The Windows program receives one command line; rebuild it from the arguments.
int main(int argc, char** argv)
{
    CProcessObjects processObjects;  // see winmain.cpp
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return AssetScanMain(commandLine.c_str());
}
