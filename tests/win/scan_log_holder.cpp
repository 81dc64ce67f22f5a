// Helper of the scan-log tests: holds a file open without sharing until told to let go.
// scan_log_holder <path> <ready event> <release event>; exit code 0 after a hold, 1 otherwise.
#include <windows.h>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 1;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, argv[3]);
    if (!ready || !release)
        return 1;
    HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    SetEvent(ready);
    // The test releases within seconds; the limit only keeps a failed test from leaving this behind.
    WaitForSingleObject(release, 120000);
    CloseHandle(file);
    return 0;
}
