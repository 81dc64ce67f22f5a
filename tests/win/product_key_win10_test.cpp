// The Windows product key in a prefix switched to Windows 10 with "winecfg /v win10".
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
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

constexpr wchar_t kCurrentVersion[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// A value the test writes into the CurrentVersion key of the process's view and removes again.
class ScopedBinaryValue {
public:
    ScopedBinaryValue(const wchar_t* name, const std::vector<std::uint8_t>& bytes) : m_name(name)
    {
        m_written = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCurrentVersion, 0, KEY_SET_VALUE, &m_key) == ERROR_SUCCESS &&
                    RegSetValueExW(m_key, name, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())) ==
                        ERROR_SUCCESS;
    }
    ~ScopedBinaryValue()
    {
        if (m_key) {
            RegDeleteValueW(m_key, m_name);
            RegCloseKey(m_key);
        }
    }
    bool Written() const { return m_written; }

private:
    const wchar_t* m_name;
    HKEY m_key = nullptr;
    bool m_written = false;
};

// Wine's DigitalProductId is all zeros, which is no key in the Windows 8 decoding either: the
// search goes on to DigitalProductId4.
TEST(WineProductKey, Windows10ZeroDigitalProductIdGoesOnToDigitalProductId4)
{
    ScopedBinaryValue value(L"DigitalProductId4", LoadHexFixture("product_keys/win10_enterprise_gvlk.dpid4"));
    ASSERT_TRUE(value.Written());
    CComGuard com;
    HD_GetLocalMachine().LoadNetworkIdentity();
    CMachine machine(CWString("127.0.0.1"), CWString(), CWString(), CMachine::kDocumentCodePage,
                     new CRegistry(HKEY_LOCAL_MACHINE), new CWMI(), nullptr, new COperatingSystemInfo());
    ASSERT_TRUE(machine.GetOsInfo()->IsWindows10OrGreater());
    CMachineIdentity identity;
    EXPECT_TRUE(identity.RetrieveProductKey(machine));
    const char* key = machine.GetMachineAttribute("ProductKey");
    EXPECT_STREQ(key ? key : "<none>", "NPPR9-FWDCX-D2C8J-H872K-2YT43");
}

}  // namespace
