// The product-key chain on the real registry, WMI and version information, under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "document/CMachine.h"
#include "inventory/CLocalMachine.h"
#include "inventory/CMachineIdentity.h"
#include "platform/COperatingSystemInfo.h"
#include "platform/CRegistry.h"
#include "platform/CWMI.h"
#include "platform/ProcessHooks.h"
#include "support/HexFixture.h"

namespace {

constexpr wchar_t kDefaultProductKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\DefaultProductKey";

std::unique_ptr<CMachine> LocalMachine()
{
    HD_GetLocalMachine().LoadNetworkIdentity();
    return std::make_unique<CMachine>(CWString("127.0.0.1"), CWString(), CWString(), CMachine::kDocumentCodePage,
                                      new CRegistry(HKEY_LOCAL_MACHINE), new CWMI(), nullptr,
                                      new COperatingSystemInfo());
}

std::string Attribute(const CMachine& machine, const char* name)
{
    const char* value = machine.GetMachineAttribute(name);
    return value ? value : "<none>";
}

// A key of the registry's 64-bit view that the test creates and removes again.
class SixtyFourBitKey {
public:
    explicit SixtyFourBitKey(const wchar_t* path) : m_path(path)
    {
        m_created = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                                    nullptr, &m_key, nullptr) == ERROR_SUCCESS;
    }
    ~SixtyFourBitKey()
    {
        if (!m_created)
            return;
        RegCloseKey(m_key);
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, m_path, KEY_WOW64_64KEY, 0);
    }
    bool Created() const { return m_created; }
    bool SetBinary(const wchar_t* name, const std::vector<std::uint8_t>& bytes)
    {
        return RegSetValueExW(m_key, name, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())) ==
               ERROR_SUCCESS;
    }

private:
    const wchar_t* m_path;
    HKEY m_key = nullptr;
    bool m_created = false;
};

bool InThirtyTwoBitView(const wchar_t* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Wine's prefix (Windows 7) holds an all-zero DigitalProductId, which is no key; a value that
// only the 64-bit view holds is found by the second read.
TEST(WinProductKey, SixtyFourBitViewFoundThroughTheRetry)
{
    SixtyFourBitKey key(kDefaultProductKey);
    ASSERT_TRUE(key.Created());
    ASSERT_TRUE(key.SetBinary(L"DigitalProductId", LoadHexFixture("product_keys/win7_pro_gvlk.dpid")));
    ASSERT_FALSE(InThirtyTwoBitView(kDefaultProductKey));

    CComGuard com;
    auto machine = LocalMachine();
    ASSERT_FALSE(machine->GetOsInfo()->IsWindows8OrGreater());
    CMachineIdentity identity;
    EXPECT_TRUE(identity.RetrieveProductKey(*machine));
    EXPECT_EQ(Attribute(*machine, "ProductKey"), "FJ82H-XT6CR-J8D7P-XQJJ2-GPDD4");
}

}  // namespace
