#include "platform/posix/snapshot/SnapshotSources.h"

#include <cstring>

#include "foundation/TextPlatform.h"
#include "inventory/AgentService.h"
#include "platform/posix/DirectoryPackageFiles.h"
#include "platform/posix/snapshot/ExportText.h"

namespace {

constexpr DWORD kNoSuchLogonSession = 1312;
constexpr std::uint32_t kServerTypeWorkstation = 0x1, kServerTypeServer = 0x2, kServerTypeDomainController = 0x8,
                        kServerTypeNt = 0x1000, kServerTypeServerNt = 0x8000;
constexpr DWORD kPlatformNt = 500;
constexpr int kServerR2Metric = 89;

// GetNativeSystemInfo and GetProductInfo are looked up by address; they answer for the machine
// whose wrapper was made last (one recorded machine per process).
const CMachineFacts* g_facts = nullptr;

void FillSystemInfo(const CMachineFacts& facts, bool native, LPSYSTEM_INFO info)
{
    *info = SYSTEM_INFO{};
    info->wProcessorArchitecture = native && facts.x64 ? PROCESSOR_ARCHITECTURE_AMD64 : PROCESSOR_ARCHITECTURE_INTEL;
    info->dwPageSize = 4096;
    info->dwNumberOfProcessors = facts.processors;
    info->dwAllocationGranularity = 65536;
}

void WINAPI SnapshotGetNativeSystemInfo(LPSYSTEM_INFO info)
{
    if (g_facts && info)
        FillSystemInfo(*g_facts, true, info);
}

BOOL WINAPI SnapshotGetProductInfo(DWORD, DWORD, DWORD, DWORD, PDWORD productType)
{
    if (!g_facts || !productType)
        return FALSE;
    *productType = g_facts->edition;
    return TRUE;
}

char g_kernel32;

template <typename Function>
FARPROC AsProc(Function function)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

} // namespace

void ReportedVersion(const CMachineFacts& facts, std::uint32_t& major, std::uint32_t& minor, std::uint32_t& build)
{
    major = facts.major;
    minor = facts.minor;
    build = facts.build;
    if (major > 6 || (major == 6 && minor > 2)) {
        major = 6;
        minor = 2;
        build = 9200;
    }
}

CSnapshotWinBase::CSnapshotWinBase(CMachineFactsPtr facts) : m_facts(std::move(facts)) { g_facts = m_facts.get(); }

BOOL CSnapshotWinBase::GetVersionExA(LPOSVERSIONINFOA versionInformation)
{
    if (!versionInformation || (versionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                                versionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA)))
        return FALSE;
    std::uint32_t major = 0, minor = 0, build = 0;
    ReportedVersion(*m_facts, major, minor, build);
    versionInformation->dwMajorVersion = major;
    versionInformation->dwMinorVersion = minor;
    versionInformation->dwBuildNumber = build;
    versionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(versionInformation->szCSDVersion, 0, sizeof(versionInformation->szCSDVersion));
    std::strncpy(versionInformation->szCSDVersion, m_facts->csdVersion.c_str(),
                 sizeof(versionInformation->szCSDVersion) - 1);
    if (versionInformation->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA)) {
        auto* extended = reinterpret_cast<LPOSVERSIONINFOEXA>(versionInformation);
        extended->wServicePackMajor = WORD(m_facts->servicePackMajor);
        extended->wServicePackMinor = WORD(m_facts->servicePackMinor);
        extended->wSuiteMask = WORD(m_facts->suiteMask);
        extended->wProductType = BYTE(m_facts->productType);
        extended->wReserved = 0;
    }
    return TRUE;
}

void CSnapshotWinBase::GetSystemInfo(LPSYSTEM_INFO systemInfo)
{
    if (systemInfo)
        FillSystemInfo(*m_facts, false, systemInfo);
}

HMODULE CSnapshotWinBase::GetModuleHandleA(LPCSTR moduleName)
{
    if (moduleName && (!strcasecmp(moduleName, "kernel32.dll") || !strcasecmp(moduleName, "kernel32")))
        return reinterpret_cast<HMODULE>(&g_kernel32);
    return CWinBaseWrapper::GetModuleHandleA(moduleName);
}

FARPROC CSnapshotWinBase::GetProcAddress(HMODULE module, LPCSTR procName)
{
    if (module != reinterpret_cast<HMODULE>(&g_kernel32))
        return CWinBaseWrapper::GetProcAddress(module, procName);
    if (procName && !std::strcmp(procName, "GetNativeSystemInfo"))
        return AsProc(&SnapshotGetNativeSystemInfo);
    // GetProductInfo came with Windows Vista.
    if (procName && !std::strcmp(procName, "GetProductInfo") && m_facts->major >= 6)
        return AsProc(&SnapshotGetProductInfo);
    return nullptr;
}

BOOL CSnapshotWinBase::GetComputerNameA(LPSTR buffer, LPDWORD size)
{
    std::string name;
    HD_WideToMultiByte(HD_CP_ACP, m_facts->computerName.data(), m_facts->computerName.size(), '?', name);
    if (!size)
        return FALSE;
    if (!buffer || *size < name.size() + 1) {
        *size = DWORD(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = DWORD(name.size());
    return TRUE;
}

BOOL CSnapshotWinBase::GetComputerNameW(LPWSTR buffer, LPDWORD size)
{
    const std::u16string& name = m_facts->computerName;
    if (!size)
        return FALSE;
    if (!buffer || *size < name.size() + 1) {
        *size = DWORD(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(char16_t));
    *size = DWORD(name.size());
    return TRUE;
}

int CSnapshotWinBase::GetSystemMetrics(int index)
{
    // Windows Server 2003 R2 is not told apart from Server 2003 by a recording.
    return index == kServerR2Metric ? 0 : CWinBaseWrapper::GetSystemMetrics(index);
}

bool CSnapshotVersionHelper::IsWindowsVersionOrGreater(std::uint16_t major, std::uint16_t minor,
                                                       std::uint16_t servicePackMajor)
{
    std::uint32_t reportedMajor = 0, reportedMinor = 0, build = 0;
    ReportedVersion(*m_facts, reportedMajor, reportedMinor, build);
    if (reportedMajor != major)
        return reportedMajor > major;
    if (reportedMinor != minor)
        return reportedMinor > minor;
    return m_facts->servicePackMajor >= servicePackMajor;
}

bool CSnapshotVersionHelper::IsWindowsServer() { return m_facts->productType != VER_NT_WORKSTATION; }

bool CSnapshotNetworkSource::GetIpAddrTable(std::vector<std::uint32_t>& addresses)
{
    addresses.clear();
    for (const CMachineFacts::Adapter& adapter : m_facts->adapters)
        addresses.push_back(adapter.address);
    addresses.push_back(0x0100007F);  // 127.0.0.1, the loopback's row
    return true;
}

DWORD CSnapshotNetworkSource::GetAdaptersInfo(std::vector<AdapterAddress>& macs)
{
    macs.clear();
    for (const CMachineFacts::Adapter& adapter : m_facts->adapters)
        macs.push_back(adapter.mac);
    return ERROR_SUCCESS;
}

DWORD CSnapshotNetworkSource::NetWkstaTransportEnum(const std::u16string&, std::vector<std::u16string>& addresses)
{
    addresses.clear();
    return ERROR_NOT_SUPPORTED;
}

DWORD CSnapshotNetworkSource::SendARP(std::uint32_t, MacBytes&, ULONG& length)
{
    length = 0;
    return ERROR_NOT_SUPPORTED;
}

bool CSnapshotNetworkSource::gethostbyaddr(std::uint32_t, std::string& hostName, int& socketError)
{
    hostName.clear();
    socketError = 11001;  // WSAHOST_NOT_FOUND
    return false;
}

int CSnapshotNetworkSource::WSAStartup(WORD) { return 0; }
int CSnapshotNetworkSource::WSACleanup() { return 0; }
const char* CSnapshotNetworkSource::IcmpLibraryName() { return nullptr; }

DWORD CSnapshotServerInfo::NetServerGetInfo(const std::u16string&, ServerInfo& info)
{
    info.platformId = kPlatformNt;
    info.versionMajor = m_facts->major;
    info.versionMinor = m_facts->minor;
    info.type = kServerTypeWorkstation | kServerTypeServer | kServerTypeNt;
    if (m_facts->productType != VER_NT_WORKSTATION)
        info.type |= kServerTypeServerNt;
    if (m_facts->productType == 2)
        info.type |= kServerTypeDomainController;
    return kNerrSuccess;
}

DWORD CSnapshotServerInfo::NetWkstaUserGetInfo(UserInfo& info)
{
    if (!m_facts->userName)
        return kNoSuchLogonSession;
    info.userName = *m_facts->userName;
    info.logonDomain = m_facts->domain.value_or(u"");
    return kNerrSuccess;
}

bool CSnapshotMemory::GetTotalPhysicalMemory(std::uint64_t& bytes)
{
    bytes = m_facts->totalMemory.value_or(0);
    return m_facts->totalMemory.has_value();
}

namespace {
char g_manager, g_service;
}

SC_HANDLE CSnapshotServices::OpenSCManagerA(LPCSTR, LPCSTR, DWORD) { return reinterpret_cast<SC_HANDLE>(&g_manager); }

SC_HANDLE CSnapshotServices::OpenServiceA(SC_HANDLE manager, LPCSTR serviceName, DWORD)
{
    const bool agent = serviceName && (!strcasecmp(serviceName, kAgentServiceName) ||
                                       !strcasecmp(serviceName, kAgentServiceOtherName));
    if (manager != reinterpret_cast<SC_HANDLE>(&g_manager) || !agent || !m_facts->agentService) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return nullptr;
    }
    return reinterpret_cast<SC_HANDLE>(&g_service);
}

BOOL CSnapshotServices::CloseServiceHandle(SC_HANDLE handle)
{
    return handle == reinterpret_cast<SC_HANDLE>(&g_manager) || handle == reinterpret_cast<SC_HANDLE>(&g_service);
}

CSnapshotInstaller::CSnapshotInstaller(std::shared_ptr<const CSnapshotRegistry> registry)
    : m_registry(std::move(registry))
{
    const CSnapshotRegistry::Key* users =
        m_registry->Find(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData");
    if (!users)
        return;
    for (const CSnapshotRegistry::Key* user : users->Ordered()) {
        const CSnapshotRegistry::Key* products = user->Child(u"Products");
        if (!products)
            continue;
        for (const CSnapshotRegistry::Key* product : products->Ordered()) {
            const std::u16string code = UnpackProductCode(product->name);
            const CSnapshotRegistry::Key* properties = product->Child(u"InstallProperties");
            if (!code.empty() && properties)
                m_products.emplace_back(code, properties);
        }
    }
}

std::u16string CSnapshotInstaller::UnpackProductCode(const std::u16string& packed)
{
    if (packed.size() != 32)
        return {};
    for (char16_t c : packed) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return {};
    }
    // The first three groups are written backwards, the other bytes with their two digits swapped.
    std::u16string code = u"{";
    auto reversed = [&](std::size_t from, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            code += packed[from + count - 1 - i];
    };
    reversed(0, 8);
    code += u'-';
    reversed(8, 4);
    code += u'-';
    reversed(12, 4);
    for (std::size_t i = 16; i < 32; i += 2) {
        if (i == 16 || i == 20)
            code += u'-';
        code += packed[i + 1];
        code += packed[i];
    }
    code += u'}';
    for (char16_t& c : code) {
        if (c >= u'a' && c <= u'f')
            c = char16_t(c - 32);
    }
    return code;
}

const CSnapshotRegistry::Key* CSnapshotInstaller::Find(LPCWSTR product) const
{
    if (!product)
        return nullptr;
    const std::u16string wanted(product);
    for (const auto& [code, properties] : m_products) {
        if (SameName(code, wanted))
            return properties;
    }
    return nullptr;
}

UINT CSnapshotInstaller::MsiEnumProductsW(DWORD index, LPWSTR productBuffer)
{
    if (!productBuffer)
        return ERROR_INVALID_PARAMETER;
    if (index >= m_products.size())
        return ERROR_NO_MORE_ITEMS;
    const std::u16string& code = m_products[index].first;
    std::memcpy(productBuffer, code.c_str(), (code.size() + 1) * sizeof(char16_t));
    return ERROR_SUCCESS;
}

UINT CSnapshotInstaller::MsiGetProductInfoW(LPCWSTR product, LPCWSTR property, LPWSTR value, LPDWORD valueLength)
{
    static const std::pair<const char16_t*, const char16_t*> kProperties[] = {
        {u"InstalledProductName", u"DisplayName"},
        {u"VersionString", u"DisplayVersion"},
        {u"Publisher", u"Publisher"},
        {u"InstallDate", u"InstallDate"},
    };
    const CSnapshotRegistry::Key* properties = Find(product);
    if (!properties)
        return ERROR_UNKNOWN_PRODUCT;
    const char16_t* valueName = nullptr;
    for (const auto& [name, registryName] : kProperties) {
        if (property && SameName(name, property))
            valueName = registryName;
    }
    if (!valueName)
        return ERROR_UNKNOWN_PROPERTY;
    std::u16string text;
    for (const auto& [name, data] : properties->values) {
        if (!SameName(name, valueName) || (data.type != REG_SZ && data.type != REG_EXPAND_SZ))
            continue;
        for (std::size_t i = 0; i + 1 < data.data.size(); i += 2) {
            const char16_t c = char16_t(std::uint8_t(data.data[i]) | std::uint8_t(data.data[i + 1]) << 8);
            if (!c)
                break;
            text += c;
        }
    }
    if (!valueLength)
        return ERROR_INVALID_PARAMETER;
    if (!value || *valueLength <= text.size()) {
        *valueLength = DWORD(text.size());
        return value ? UINT(ERROR_MORE_DATA) : UINT(ERROR_SUCCESS);
    }
    std::memcpy(value, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    *valueLength = DWORD(text.size());
    return ERROR_SUCCESS;
}

INSTALLSTATE CSnapshotInstaller::MsiQueryProductStateW(LPCWSTR product)
{
    return Find(product) ? INSTALLSTATE_DEFAULT : INSTALLSTATE_UNKNOWN;
}

std::unique_ptr<package::PackageFiles> CSnapshotPackageFolders::Open(const std::u16string& path)
{
    if (m_root.empty())
        return nullptr;
    const std::string directory = MirroredDirectory(m_root, path);
    if (directory.empty())
        return nullptr;
    return std::make_unique<CDirectoryPackageFiles>(directory);
}
