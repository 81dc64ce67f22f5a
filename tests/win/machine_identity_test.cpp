// The identity steps of the machine record on the real platform layer, under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "document/CMachine.h"
#include "inventory/CLocalMachine.h"
#include "inventory/CMachineIdentity.h"

namespace {

// The record of this computer, with the process-wide local machine loaded from the platform.
std::unique_ptr<CMachine> LocalMachine()
{
    HD_GetLocalMachine().LoadNetworkIdentity();
    return std::make_unique<CMachine>(CWString("127.0.0.1"), CWString(), CWString(), CMachine::kDocumentCodePage,
                                      nullptr, nullptr, nullptr, nullptr);
}

std::string Attribute(const CMachine& machine, const char* name)
{
    const char* value = machine.GetMachineAttribute(name);
    return value ? value : "<none>";
}

// Wine's server information is that of an NT workstation: platform 500, type 0x1000.
TEST(WinMachineIdentity, ServerInformationGivesTypeAndRole)
{
    auto machine = LocalMachine();
    ASSERT_TRUE(machine->IsLocal());
    CMachineIdentity identity;
    identity.LookupName(*machine);
    identity.GetDomainRoleAndOSVersion(*machine);
    EXPECT_EQ(Attribute(*machine, "OSType"), "18");
    EXPECT_EQ(Attribute(*machine, "DomainRole"), "1");
    EXPECT_NE(Attribute(*machine, "Version"), "<none>");
    EXPECT_NE(Attribute(*machine, "UserName"), "<none>");
    EXPECT_EQ(Attribute(*machine, "Name"), HD_GetLocalMachine().GetComputerName().GetNarrowString());
}

TEST(WinMachineIdentity, NoAgentServiceUnderWine)
{
    auto machine = LocalMachine();
    machine->agentInstalled = true;
    CMachineIdentity identity;
    identity.CheckAgentService(*machine);
    EXPECT_FALSE(machine->agentInstalled);
    identity.CheckAgentKey(*machine, HKEY_LOCAL_MACHINE, KEY_READ | KEY_WOW64_32KEY);
    EXPECT_FALSE(machine->agentInstalled);
}

TEST(WinMachineIdentity, RegistryPassReadsTheOperatingSystem)
{
    auto machine = LocalMachine();
    CMachineIdentity identity;
    identity.AddDeviceOSDetails(*machine, HKEY_LOCAL_MACHINE, KEY_READ | KEY_WOW64_32KEY);
    EXPECT_NE(Attribute(*machine, "OS"), "<none>");
    EXPECT_NE(Attribute(*machine, "Version"), "<none>");
}

// Values come through the wide query: characters outside the ANSI code page survive.
TEST(WinMachineIdentity, RegistryValuesReadInWideForm)
{
    const wchar_t* path = L"Software\\AssetScanTest\\Identity";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string text = u"Pr\u00fcfung \u2713 \u65e5\u672c";
    RegSetValueExW(key, L"text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    const std::u16string longText(300, u'\u00e9');
    RegSetValueExW(key, L"long", 0, REG_SZ, reinterpret_cast<const BYTE*>(longText.c_str()),
                   static_cast<DWORD>((longText.size() + 1) * sizeof(char16_t)));
    const DWORD number = 3000000000u;
    RegSetValueExW(key, L"number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));

    CMachineIdentity identity;
    CWString out;
    EXPECT_TRUE(identity.GetRegistryValue(key, CWString("text"), out));
    EXPECT_EQ(out.GetWideString(), text);
    EXPECT_TRUE(identity.GetRegistryValue(key, CWString("long"), out));
    EXPECT_EQ(out.GetWideString(), longText);
    EXPECT_TRUE(identity.GetRegistryValue(key, CWString("number"), out));
    EXPECT_EQ(out.GetNarrowString(), "3000000000");
    EXPECT_FALSE(identity.GetRegistryValue(key, CWString("missing"), out));

    RegCloseKey(key);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\AssetScanTest");
}

}  // namespace
