#include <windows.h>

#include "scan/AssetScanMain.h"
#include "scan/ProcessObjects.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    // Built here rather than as a global: every library's own globals are ready by now, and
    // the teardown still follows the run in reverse order.
    CProcessObjects processObjects;
    return AssetScanMain(commandLine);
}
