// Helper of the end-to-end per-user software case: loads a second user's hive under
// HKEY_USERS\<SID>, as Windows does while that user is logged on, lists the user in ProfileList
// and holds the hive until told to let go; then unloads it, as a log-off does.
//
//   user_hive_holder <sid> <hive file> <product name> <ready marker> <release marker>
//   user_hive_holder --classes <sid> <hive file> <ready marker> <release marker>
//
// The hive file is made first from a scratch key of this process's own hive (RegSaveKey), with
// one uninstall entry named <product name>. With --classes the scratch key is saved as the test
// filled it (HKEY_CURRENT_USER\Software\AssetScanTestHive, e.g. by reg import) and loaded as the
// user's Classes hive, HKEY_USERS\<SID>_Classes. The ready marker is created once the hive is
// loaded; the hive is unloaded when the release marker appears (or after two minutes). Exit code
// 0 after a load, hold and unload; 2 to 6 tell the step that failed, with the system's error on
// stderr.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

const char kScratch[] = "Software\\AssetScanTestHive";
const char kUninstall[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\PerUserTool";
const char kProfileList[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";

int Failed(int step, const char* what, LONG error)
{
    std::fprintf(stderr, "user_hive_holder: %s failed with %ld\n", what, static_cast<long>(error));
    return step;
}

bool EnablePrivilege(HANDLE token, const char* name)
{
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueA(nullptr, name, &privileges.Privileges[0].Luid))
        return false;
    // Succeeds with ERROR_NOT_ALL_ASSIGNED when the token lacks the privilege.
    return AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) && GetLastError() == ERROR_SUCCESS;
}

bool Exists(const char* path)
{
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int main(int argc, char** argv)
{
    // --classes <sid> <hive file> <ready> <release>, or <sid> <hive file> <product> <ready> <release>.
    const bool classes = argc == 6 && std::string(argv[1]) == "--classes";
    if (argc != 6)
        return 1;
    if (classes)
        ++argv;
    const char* sid = argv[1];
    const char* hiveFile = argv[2];
    const std::string product = classes ? std::string() : argv[3];
    const char* readyMarker = classes ? argv[3] : argv[4];
    const char* releaseMarker = classes ? argv[4] : argv[5];
    const std::string loadedName = classes ? std::string(sid) + "_Classes" : std::string(sid);

    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token) ||
        !EnablePrivilege(token, "SeBackupPrivilege") || !EnablePrivilege(token, "SeRestorePrivilege"))
        return Failed(2, "enabling the backup and restore privileges", static_cast<LONG>(GetLastError()));

    // The user's hive: a scratch key with the user's uninstall entry (or what the test put there),
    // saved to a file.
    if (!classes)
        RegDeleteTreeA(HKEY_CURRENT_USER, kScratch);
    HKEY scratch = nullptr;
    LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, kScratch, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &scratch, nullptr);
    if (result != ERROR_SUCCESS)
        return Failed(3, "creating the scratch key", result);
    HKEY entry = nullptr;
    if (!classes)
        result = RegCreateKeyExA(scratch, kUninstall, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &entry, nullptr);
    if (entry) {
        RegSetValueExA(entry, "DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(product.c_str()),
                       static_cast<DWORD>(product.size() + 1));
        const char version[] = "2.4.1";
        RegSetValueExA(entry, "DisplayVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>(version), sizeof(version));
        const char date[] = "20240301";
        RegSetValueExA(entry, "InstallDate", 0, REG_SZ, reinterpret_cast<const BYTE*>(date), sizeof(date));
        RegCloseKey(entry);
    }
    DeleteFileA(hiveFile);
    if (result == ERROR_SUCCESS)
        result = RegSaveKeyA(scratch, hiveFile, nullptr);
    RegCloseKey(scratch);
    RegDeleteTreeA(HKEY_CURRENT_USER, kScratch);
    if (result != ERROR_SUCCESS)
        return Failed(3, "saving the hive file", result);

    // The profile, as Windows lists every user who ever logged on.
    HKEY profile = nullptr;
    result = RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(kProfileList) + sid).c_str(), 0, nullptr, 0,
                             KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &profile, nullptr);
    if (result != ERROR_SUCCESS)
        return Failed(4, "creating the ProfileList entry", result);
    const std::string image = std::string("C:\\users\\") + sid;
    RegSetValueExA(profile, "ProfileImagePath", 0, REG_SZ, reinterpret_cast<const BYTE*>(image.c_str()),
                   static_cast<DWORD>(image.size() + 1));
    RegCloseKey(profile);

    result = RegLoadKeyA(HKEY_USERS, loadedName.c_str(), hiveFile);
    if (result != ERROR_SUCCESS)
        return Failed(5, "RegLoadKey", result);
    HANDLE ready = CreateFileA(readyMarker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready != INVALID_HANDLE_VALUE)
        CloseHandle(ready);
    // The test releases within minutes; the limit only keeps a failed test from leaving this behind.
    for (int waited = 0; waited < 1200 && !Exists(releaseMarker); ++waited)
        Sleep(100);
    result = RegUnLoadKeyA(HKEY_USERS, loadedName.c_str());
    if (result != ERROR_SUCCESS)
        return Failed(6, "RegUnLoadKey", result);
    return 0;
}
