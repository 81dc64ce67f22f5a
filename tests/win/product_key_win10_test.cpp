// The Windows product key in a prefix switched to Windows 10 with "winecfg /v win10".
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "document/CMachine.h"
#include "inventory/CLocalMachine.h"
#include "inventory/CMachineIdentity.h"
#include "platform/COperatingSystemInfo.h"
#include "platform/CRegistry.h"
#include "platform/CWMI.h"
#include "platform/ProcessHooks.h"

namespace {

// Wine's DigitalProductId is all zeros: before Windows 8 that is no key, from Windows 8 on the
// "N" insertion makes it a key of "N" and 24 "B"s, which is written.
TEST(WineProductKey, Windows10UsesTheWindows8Decoding)
{
    CComGuard com;
    HD_GetLocalMachine().LoadNetworkIdentity();
    CMachine machine(CWString("127.0.0.1"), CWString(), CWString(), CMachine::kDocumentCodePage,
                     new CRegistry(HKEY_LOCAL_MACHINE), new CWMI(), nullptr, new COperatingSystemInfo());
    ASSERT_TRUE(machine.GetOsInfo()->IsWindows8OrGreater());
    CMachineIdentity identity;
    EXPECT_TRUE(identity.RetrieveProductKey(machine));
    const char* key = machine.GetMachineAttribute("ProductKey");
    EXPECT_STREQ(key ? key : "<none>", "NBBBB-BBBBB-BBBBB-BBBBB-BBBBB");
}

}  // namespace
