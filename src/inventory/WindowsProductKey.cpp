// The product-key steps of the machine record: the Windows key in every registry pass and the
// Office key once per scan.
#include <memory>

#include "document/CMachine.h"
#include "foundation/SecureZero.h"
#include "inventory/CMachineIdentity.h"
#include "inventory/CMsOfficeProductKeyRetriever.h"
#include "inventory/InventoryLog.h"
#include "inventory/LicensingAnswers.h"
#include "inventory/ProductKeyDecoding.h"
#include "platform/CByteBuffer.h"
#include "platform/COperatingSystemInfo.h"
#include "platform/CRegistry.h"
#include "platform/CWMI.h"

namespace {

constexpr char kCurrentVersionPath[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr char kDefaultProductKeyPath[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\DefaultProductKey";
constexpr char kDigitalProductId[] = "DigitalProductId";
constexpr char kDigitalProductId4[] = "DigitalProductId4";

}  // namespace

bool CMachineIdentity::RetrieveProductKey(CMachine& machine)
{
    if (machine.HasProductKey())
        return true;
    struct Source {
        const char* valueName;
        const char* keyPath;
        std::size_t blockOffset;
    };
    const Source sources[] = {
        {kDigitalProductId, kCurrentVersionPath, kDigitalProductIdBlockOffset},
        {kDigitalProductId4, kCurrentVersionPath, kDigitalProductId4BlockOffset},
        {kDigitalProductId, kDefaultProductKeyPath, kDigitalProductIdBlockOffset},
        {kDigitalProductId4, kDefaultProductKeyPath, kDigitalProductId4BlockOffset},
    };
    for (const Source& source : sources) {
        if (DecodeProductKeyFromRegistry(machine, source.valueName, source.keyPath, source.blockOffset))
            return true;
    }
    return RetrieveProductKeyFromRegistry(machine);
}

bool CMachineIdentity::DecodeProductKeyFromRegistry(CMachine& machine, const char* valueName, const char* keyPath,
                                                    std::size_t blockOffset)
{
    CRegistry* registry = machine.GetRegistry();
    COperatingSystemInfo* osInfo = machine.GetOsInfo();
    if (!registry || !osInfo)
        return false;
    CByteBuffer bytes;
    if (!ReadDigitalProductId(*registry, valueName, keyPath, bytes))
        return false;
    KeyBlock block;
    if (!ExtractKeyBlock(bytes.GetData(), bytes.GetLength(), blockOffset, block))
        return false;
    const bool windows8 = osInfo->IsWindows8OrGreater() || osInfo->IsWindowsServer2012OrGreater();
    const CWString key = windows8 ? DecodeKeyWin8(block) : DecodeKeyBase24(block);
    SecureZero(block.data(), block.size());
    if (IsNoProductKey(key, m_genericProductKey))
        return false;
    machine.SetMachineAttribute(CWString("ProductKey"), key);
    return true;
}

bool CMachineIdentity::ReadDigitalProductId(CRegistry& registry, const char* valueName, const char* keyPath,
                                            CByteBuffer& bytes)
{
    registry.SetAccess(KEY_READ | KEY_WOW64_32KEY);
    if (registry.GetBinaryValue(CWString(keyPath), CWString(valueName), bytes))
        return true;
    registry.SetAccess(KEY_READ | KEY_WOW64_64KEY);
    return registry.GetBinaryValue(CWString(keyPath), CWString(valueName), bytes);
}

bool CMachineIdentity::RetrieveProductKeyFromRegistry(CMachine& machine)
{
    CWMI* wmi = machine.GetWmi();
    CWString partial;
    if (!wmi || !GetPartialProductKeyFromWMI(*wmi, partial) || partial.IsEmpty())
        return false;
    const CWString key = MaskedProductKey(partial);
    HD_InventoryWriteW(u"CMachine::RetrieveProductKeyFromRegistry - Found partial product key: ", key.GetWideText());
    machine.SetMachineAttribute(CWString("ProductKey"), key);
    return true;
}

bool CMachineIdentity::GetPartialProductKeyFromWMI(CWMI& wmi, CWString& partialKey)
{
    return m_licensing.WindowsPartialKey(wmi, partialKey);
}

bool CMachineIdentity::RetrieveMsOfficeKey(CMachine& machine)
{
    CRegistry* registry = machine.GetRegistry();
    CWMI* wmi = machine.GetWmi();
    COperatingSystemInfo* osInfo = machine.GetOsInfo();
    if (!registry || !wmi || !osInfo)
        return false;
    CMsOfficeProductKeyRetriever office(*registry, *wmi, *osInfo, &m_licensing);
    const CWString key = office.GetKey();
    if (key.IsEmpty())
        return false;
    machine.SetMachineAttribute(CWString("MSOfficeKey"), key);
    return true;
}
