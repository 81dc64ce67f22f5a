#include "inventory/CMachineIdentity.h"

#include <memory>
#include <string>
#include <vector>

#include "config/CAppPath.h"
#include "config/CSettings.h"
#include "document/CMachine.h"
#include "foundation/LittleEndian.h"
#include "inventory/AgentService.h"
#include "inventory/CLocalMachine.h"
#include "inventory/InventoryLog.h"
#include "inventory/MachineIdentityText.h"
#include "platform/CNetworkSource.h"
#include "platform/COperatingSystemInfo.h"
#include "platform/CRegistry.h"
#include "platform/CServerInfoSource.h"
#include "platform/CWinBaseWrapper.h"
#include "platform/CWinRegWrapper.h"
#include "platform/CWinSvcWrapper.h"
#include "platform/CWMI.h"

namespace {

constexpr char kCurrentVersionPath[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr char kWinlogonPath[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr DWORD kFirstQuerySize = 256;

CWString Formatted(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    CWString text;
    text.FormatV(format, args);
    va_end(args);
    return text;
}

}  // namespace

CMachineIdentity::CMachineIdentity() : CMachineIdentity(nullptr, nullptr, nullptr, nullptr, nullptr)
{
    CAppPath appPath;
    const std::string directory = HD_GetApplicationDirectory(appPath, *m_winBase);
    if (!directory.empty()) {
        CSettings settings(CWString(directory + "settings.ini"));
        m_genericProductKey = ReadGenericProductKey(settings);
    }
}

CMachineIdentity::CMachineIdentity(CNetworkSource* network, CServerInfoSource* serverInfo,
                                   CWinSvcWrapper* services, CWinBaseWrapper* winBase, CWinRegWrapper* registry)
    : m_network(network ? network : new CNetworkSource()),
      m_serverInfo(serverInfo ? serverInfo : new CServerInfoSource()),
      m_services(services ? services : new CWinSvcWrapper()),
      m_winBase(winBase ? winBase : new CWinBaseWrapper()),
      m_registry(registry ? registry : new CWinRegWrapper())
{
}

CMachineIdentity::~CMachineIdentity()
{
    delete m_network;
    delete m_serverInfo;
    delete m_services;
    delete m_winBase;
    delete m_registry;
}

void CMachineIdentity::LookupName(CMachine& machine)
{
    if (machine.IsLocal()) {
        machine.SetMachineAttribute(CWString("Name"), HD_GetLocalMachine().GetComputerName());
        return;
    }
    const CWString& address = machine.GetAddress();
    if (address.IsEmpty())
        return;
    const std::uint32_t packed = m_network->inet_addr(address.GetNarrowString().c_str());
    if (packed == CNetworkSource::kInaddrNone) {
        HD_InventoryWriteW(u"CMachine::LookupName inet_addr failed");
        return;
    }
    std::string host;
    int socketError = 0;
    if (!m_network->gethostbyaddr(packed, host, socketError)) {
        const CWString code = Formatted(u"WSAError: 0x%08hx", socketError);
        HD_InventoryWrite("CMachine::LookupName gethostbyaddr failed", code.GetNarrowString().c_str());
        return;
    }
    const std::size_t first = host.find_first_not_of('\\');
    host.erase(0, first == std::string::npos ? host.size() : first);
    machine.SetMachineAttribute(CWString("Name"), CWString(host));
}

void CMachineIdentity::GetDomainRoleAndOSVersion(CMachine& machine)
{
    COperatingSystemInfo* osInfo = machine.GetOsInfo();
    if (machine.IsLocal() && osInfo) {
        machine.SetMachineAttribute(CWString("Version"),
                                    Formatted(u"%li.%li.%li", std::int32_t(osInfo->GetMajorVersion()),
                                              std::int32_t(osInfo->GetMinorVersion()),
                                              std::int32_t(osInfo->GetBuildNumber())));
        CWString servicePack;
        osInfo->GetServicePack(servicePack);
        machine.SetMachineAttribute(CWString("ServicePackMajorVersion"), ServicePackMajorText(servicePack));
        SYSTEM_INFO system{};
        m_winBase->GetSystemInfo(&system);
        machine.SetMachineAttribute(CWString("NumberOfProcessors"),
                                    Formatted(u"%lu", std::uint32_t(system.dwNumberOfProcessors)));
        CWString name;
        osInfo->GetWindowsVersionName(false, name, false);
        machine.SetMachineAttribute(CWString("OS"), name);
    }

    CServerInfoSource::ServerInfo server;
    DWORD status;
    if (machine.IsLocal()) {
        status = m_serverInfo->NetServerGetInfo(u"", server);
    } else {
        status = m_serverInfo->NetServerGetInfo(u"\\\\" + machine.GetAddress().GetWideString(), server);
        const CWString name = machine.GetName();
        if (status != CServerInfoSource::kNerrSuccess && !name.IsEmpty())
            status = m_serverInfo->NetServerGetInfo(u"\\\\" + name.GetWideString(), server);
    }
    if (status != CServerInfoSource::kNerrSuccess) {
        const CWString line =
            Formatted(u"CMachine::GetDomainRoleAndOSVersion NetServerGetInfo failed error=%li", std::int32_t(status));
        HD_InventoryWriteW(line.GetWideText());
    } else {
        machine.SetMachineAttribute(CWString("OSType"), OSTypeFromPlatformId(server.platformId));
        machine.SetMachineAttribute(CWString("Version"), Formatted(u"%li.%li", std::int32_t(server.versionMajor),
                                                                   std::int32_t(server.versionMinor)));
        machine.SetMachineAttribute(CWString("DomainRole"), DomainRoleFromServerType(server.type));
    }

    if (!machine.IsLocal())
        return;
    CServerInfoSource::UserInfo user;
    status = m_serverInfo->NetWkstaUserGetInfo(user);
    if (status != CServerInfoSource::kNerrSuccess) {
        const CWString line = Formatted(u"CMachine::GetDomainRoleAndOSVersion NetWkstaUserGetInfo failed error=%li",
                                        std::int32_t(status));
        HD_InventoryWriteW(line.GetWideText());
        return;
    }
    machine.SetMachineAttribute(CWString("Domain"), CWString(user.logonDomain));
    machine.SetMachineAttribute(CWString("UserName"), CWString(user.userName));
}

void CMachineIdentity::AddDeviceOSDetails(CMachine& machine, HKEY root, REGSAM access)
{
    HKEY key = nullptr;
    LONG result = OpenKey(root, kCurrentVersionPath, access, key);
    if (result != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(result));
        HD_InventoryWriteLastError("CMachine::AddDeviceOSDetails HD_RegOpenKeyEx failed, CurrentVersion");
    } else {
        CWString productName;
        if (GetRegistryValue(key, CWString("ProductName"), productName) && !productName.IsEmpty()) {
            // Windows 11 still calls itself Windows 10 here; its build number tells them apart.
            CWString build;
            if (productName.StartsWith(u"Windows 10"))
                GetRegistryValue(key, CWString("CurrentBuildNumber"), build);
            machine.SetMachineAttribute(
                CWString("OS"),
                COperatingSystemInfo::ProductNameOfBuild(productName, static_cast<std::uint32_t>(build.ToLong())));
        }
        SetFromValue(machine, key, "CurrentVersion", "Version");
        SetFromValue(machine, key, "ProductID", "SerialNumber");
        m_registry->RegCloseKey(key);
    }

    if (!RetrieveProductKey(machine))
        HD_InventoryWrite("CMachine::AddDeviceOSDetails - Failed to obtain product key");

    result = OpenKey(root, kWinlogonPath, access, key);
    if (result != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(result));
        HD_InventoryWriteLastError("CMachine::AddDeviceOSDetails HD_RegOpenKeyEx failed, Winlogon");
        return;
    }
    SetFromValue(machine, key, "DefaultUserName", "UserName");
    m_registry->RegCloseKey(key);
}

bool CMachineIdentity::GetRegistryValue(HKEY key, const CWString& name, CWString& out)
{
    out.Clear();
    if (!key || name.IsEmpty())
        return false;
    std::vector<BYTE> buffer(kFirstQuerySize);
    DWORD type = REG_NONE;
    DWORD size = static_cast<DWORD>(buffer.size());
    LONG result = m_registry->RegQueryValueExW(key, reinterpret_cast<LPCWSTR>(name.GetWideText()), nullptr, &type, buffer.data(), &size);
    if (result == ERROR_MORE_DATA && size != 0) {
        buffer.assign(size, 0);
        result = m_registry->RegQueryValueExW(key, reinterpret_cast<LPCWSTR>(name.GetWideText()), nullptr, &type, buffer.data(), &size);
    }
    if (result != ERROR_SUCCESS)
        return false;
    if (size > buffer.size())
        size = static_cast<DWORD>(buffer.size());
    if (type == REG_SZ) {
        // The data need not be terminated; it ends at its size or its first NUL.
        std::u16string text;
        for (DWORD i = 0; i + 1 < size; i += 2) {
            const char16_t unit = static_cast<char16_t>(buffer[i] | (buffer[i + 1] << 8));
            if (unit == 0)
                break;
            text += unit;
        }
        out = CWString(text);
        return true;
    }
    if (type == REG_DWORD) {
        out = Formatted(u"%lu", HD_LoadLittleEndian32(buffer.data(), size));
        return true;
    }
    HD_InventoryWrite("CMachine::GetRegistryValue - registry value was not of the correct types (REG_SZ or REG_DWORD)");
    return false;
}

void CMachineIdentity::CheckAgentKey(CMachine& machine, HKEY root, REGSAM access)
{
    HKEY key = nullptr;
    if (OpenKey(root, kAgentServiceKeyPath, access, key) == ERROR_SUCCESS) {
        machine.agentInstalled = true;
        m_registry->RegCloseKey(key);
    }
}

void CMachineIdentity::CheckAgentService(CMachine& machine)
{
    if (machine.IsLocal()) {
        machine.agentInstalled = IsAgentServiceInstalled(*m_services);
        return;
    }
    CWMI* wmi = machine.GetWmi();
    if (!wmi)
        return;
    if (wmi->OpenQuery(CWString(kAgentServiceQuery), kAgentServiceQueryTimeout, nullptr))
        machine.agentInstalled = true;
    wmi->CloseQuery();
}

CWString CMachineIdentity::ReadGenericProductKey(CSettings& settings)
{
    CWString key = settings.ReadString(CWString("GENERAL"), CWString("ASSETSCAN_GENERIC_PRODUCT_KEY"), CWString());
    key.TrimBlanks(CWString::kTrimBoth);
    return key;
}


LONG CMachineIdentity::OpenKey(HKEY root, const char* path, REGSAM access, HKEY& key)
{
    key = nullptr;
    return HD_RegOpenKeyEx(*m_registry, root, path, 0, access, &key);
}

void CMachineIdentity::SetFromValue(CMachine& machine, HKEY key, const char* valueName, const char* attribute)
{
    CWString value;
    if (GetRegistryValue(key, CWString(valueName), value) && !value.IsEmpty())
        machine.SetMachineAttribute(CWString(attribute), value);
}
