#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/CWMI.h"
#include "platform/CWinBaseWrapper.h"
#include "platform/CWinRegWrapper.h"
#include "platform/CWinSvcWrapper.h"
#include "support/CapturingDebugger.h"

namespace {

// The POSIX layer's service manager opens but has no services.
TEST(PosixServices, ServiceManagerWithoutServices)
{
    CWinSvcWrapper svc;
    CWinBaseWrapper api;
    SC_HANDLE manager = svc.OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(svc.OpenServiceA(manager, "Corvane Agent", SERVICE_QUERY_STATUS), nullptr);
    EXPECT_EQ(api.GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
    EXPECT_TRUE(svc.CloseServiceHandle(manager));
    EXPECT_EQ(svc.OpenSCManagerA("\\\\OTHERHOST", nullptr, SC_MANAGER_CONNECT), nullptr);
}

TEST(PosixRegistry, RootsOpenButHoldNothing)
{
    CWinRegWrapper reg;
    HKEY key = nullptr;
    ASSERT_EQ(reg.RegOpenKeyExA(HKEY_LOCAL_MACHINE, "", 0, KEY_READ, &key), LONG(ERROR_SUCCESS));
    EXPECT_EQ(key, HKEY_LOCAL_MACHINE);
    DWORD subKeys = 99, values = 99;
    EXPECT_EQ(reg.RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                                   nullptr, nullptr, nullptr),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(values, 0u);
    char name[16];
    DWORD length = sizeof(name);
    EXPECT_EQ(reg.RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              LONG(ERROR_NO_MORE_ITEMS));
    EXPECT_EQ(reg.RegQueryValueExA(key, "ProductName", nullptr, nullptr, nullptr, nullptr),
              LONG(ERROR_FILE_NOT_FOUND));
    HKEY created = nullptr;
    EXPECT_EQ(reg.RegCreateKeyExA(key, "Software\\AssetScanTest", 0, nullptr, 0, KEY_WRITE, nullptr, &created,
                                  nullptr),
              LONG(ERROR_CALL_NOT_IMPLEMENTED));
    EXPECT_EQ(created, nullptr);
    EXPECT_EQ(reg.RegCloseKey(key), LONG(ERROR_SUCCESS));
    // A handle that was never opened.
    EXPECT_EQ(reg.RegCloseKey(reinterpret_cast<HKEY>(std::intptr_t(0x1234))), LONG(ERROR_INVALID_HANDLE));
}

TEST(PosixWmi, ConnectsToNothing)
{
    CCapturingDebugger log;
    CWMI wmi(new CWbemApi(), log);
    EXPECT_FALSE(wmi.Open(u"root\\CIMV2", nullptr, nullptr, true));
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"CWMI::Open ConnectServer failed: transport failure"});
    HRESULT status = 7;
    EXPECT_FALSE(wmi.OpenQuery(CWString("SELECT Caption FROM Win32_OperatingSystem"), 30000, &status));
    EXPECT_EQ(status, 7);
}

TEST(PosixSystem, NoWindowsVersionToReport)
{
    CWinBaseWrapper api;
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    EXPECT_FALSE(api.GetVersionExA(&version));
    EXPECT_EQ(api.GetLastError(), ERROR_CALL_NOT_IMPLEMENTED);
}

TEST(PosixSystem, ComputerNameIsTheHostNameInCapitals)
{
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof(host) - 1), 0);
    std::string expected(host);
    expected = expected.substr(0, expected.find('.')).substr(0, MAX_COMPUTERNAME_LENGTH);
    for (char& c : expected)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    CWinBaseWrapper api;
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof(name);
    ASSERT_TRUE(api.GetComputerNameA(name, &size));
    EXPECT_EQ(std::string(name), expected);
}

TEST(PosixSystem, ShortPathIsTheLongPath)
{
    CWinBaseWrapper api;
    char buffer[64] = {};
    EXPECT_EQ(api.GetShortPathNameA("/opt/Agent Dir/", buffer, sizeof(buffer)), 15u);
    EXPECT_STREQ(buffer, "/opt/Agent Dir/");
}

} // namespace
