// The start-up of the fuzz targets that need nothing else: the code under test logs as it goes,
// and a fuzz run keeps no debug.log.
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InstallSilentDebugger();
    return 0;
}
