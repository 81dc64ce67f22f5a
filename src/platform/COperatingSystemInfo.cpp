#include "platform/COperatingSystemInfo.h"

#include <cstring>
#include <string>

#include "diagnostics/CDebugger.h"
#include "platform/CLateBoundProc.h"
#include "platform/CRegistry.h"
#include "platform/CVersionContainer.h"
#include "platform/CVersionHelper.h"
#include "platform/CWMI.h"
#include "platform/CWinBaseWrapper.h"

namespace {

enum FlagIndex {
    k2000, k2000SP1, k2000SP2, k2000SP3, k2000SP4,
    kXP, kXPSP1, kXPSP2, kXPSP3,
    k2000Server, k2000ServerSP1, k2000ServerSP2, k2000ServerSP3, k2000ServerSP4,
    k2003, k2003SP1, k2003SP2,
    kVista, kVistaSP1, kVistaSP2,
    k2008, k2008SP1, k2008SP2,
    k7, k7SP1,
    k2008R2, k2008R2SP1,
    k8, k2012, k81, k2012R2,
    k10, kServer10,
    kFlagCount
};
static_assert(kFlagCount == 33);

// The version each cached flag needs, and whether it is the client or the server flag. The two
// flags for 10 and later are not in here: they come from the registry's version. Those for 6.3
// take the registry's version as well, since the version check stops at 6.2 for this process.
struct FlagRule {
    FlagIndex flag;
    bool server;
    std::uint16_t major, minor, servicePack;
};
constexpr FlagRule kRules[] = {
    {k2000, false, 5, 0, 0},        {k2000SP1, false, 5, 0, 1},       {k2000SP2, false, 5, 0, 2},
    {k2000SP3, false, 5, 0, 3},     {k2000SP4, false, 5, 0, 4},       {kXP, false, 5, 1, 0},
    {kXPSP1, false, 5, 1, 1},       {kXPSP2, false, 5, 1, 2},         {kXPSP3, false, 5, 1, 3},
    {k2000Server, true, 5, 0, 0},   {k2000ServerSP1, true, 5, 0, 1},  {k2000ServerSP2, true, 5, 0, 2},
    {k2000ServerSP3, true, 5, 0, 3}, {k2000ServerSP4, true, 5, 0, 4}, {k2003, true, 5, 2, 0},
    {k2003SP1, true, 5, 2, 1},      {k2003SP2, true, 5, 2, 2},        {kVista, false, 6, 0, 0},
    {kVistaSP1, false, 6, 0, 1},    {kVistaSP2, false, 6, 0, 2},      {k2008, true, 6, 0, 0},
    {k2008SP1, true, 6, 0, 1},      {k2008SP2, true, 6, 0, 2},        {k7, false, 6, 1, 0},
    {k7SP1, false, 6, 1, 1},        {k2008R2, true, 6, 1, 0},         {k2008R2SP1, true, 6, 1, 1},
    {k8, false, 6, 2, 0},           {k2012, true, 6, 2, 0},           {k81, false, 6, 3, 0},
    {k2012R2, true, 6, 3, 0},
};

struct ProcessState {
    OSVERSIONINFOEXA versionInfo{};
    bool versionRead = false;
    bool isNT = false;
    bool isServer = false;
    bool flags[kFlagCount] = {};
    bool flagsComputed = false;
    CWString name;
    bool nameWithDetails = false;
    CWString wmiCaption;
};

ProcessState& State()
{
    static ProcessState state;
    return state;
}

// The version information, read once it can be: first in the extended form, else the basic one.
OSVERSIONINFOEXA VersionInfo(CWinBaseWrapper& winBase)
{
    ProcessState& state = State();
    if (state.versionRead)
        return state.versionInfo;
    OSVERSIONINFOEXA info{};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    bool read = winBase.GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&info)) != FALSE;
    if (!read) {
        info = OSVERSIONINFOEXA{};
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        read = winBase.GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&info)) != FALSE;
    }
    if (!read)
        return OSVERSIONINFOEXA{};
    state.versionInfo = info;
    state.versionRead = true;
    return info;
}

FARPROC Kernel32Function(CWinBaseWrapper& winBase, const char* name)
{
    HMODULE kernel32 = winBase.GetModuleHandleA("kernel32.dll");
    return kernel32 ? winBase.GetProcAddress(kernel32, name) : nullptr;
}

std::u16string Ascii(const char* text)
{
    std::u16string out;
    for (; *text; ++text)
        out += static_cast<char16_t>(static_cast<unsigned char>(*text));
    return out;
}

std::u16string Number(std::uint32_t value) { return Ascii(std::to_string(value).c_str()); }

bool EqualsIgnoringAsciiCase(const std::u16string& a, const char* b)
{
    std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char16_t x = a[i], y = static_cast<unsigned char>(b[i]);
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// Edition texts by GetProductInfo product type.
const char* EditionText(std::uint32_t productType)
{
    switch (productType) {
    case 1: return " Ultimate Edition";
    case 2: return " Home Basic Edition";
    case 3: return " Home Premium Edition";
    case 4: return " Enterprise Edition";
    case 6: return " Business Edition";
    case 7: return " Standard Edition";
    case 8: return " Datacenter Edition";
    case 10: return " Enterprise Edition";
    case 11: return " Starter Edition";
    case 12: return " Datacenter Edition (core installation)";
    case 13: return " Standard Edition (core installation)";
    case 14: return " Enterprise Edition (core installation)";
    case 15: return " Enterprise Edition for Itanium-based Systems";
    case 17: return " Web Server Edition";
    case 18: return " Cluster Server Edition";
    case 21: return " Storage Server Edition";
    case 22: return " Storage Server Edition";
    case 33: return " Foundation Edition";
    case 48: return " Professional Edition";
    default: return nullptr;
    }
}

constexpr std::uint32_t kSuiteEnterprise = 0x0002;
constexpr std::uint32_t kSuiteDatacenter = 0x0080;
constexpr std::uint32_t kSuitePersonal = 0x0200;
constexpr std::uint32_t kSuiteBlade = 0x0400;
constexpr std::uint32_t kSuiteStorageServer = 0x2000;
constexpr std::uint32_t kSuiteComputeServer = 0x4000;
constexpr std::uint32_t kSuiteHomeServer = 0x8000;
constexpr int kServerR2Metric = 89;

} // namespace

COperatingSystemInfo::COperatingSystemInfo()
    : COperatingSystemInfo(new CRegistry(HKEY_LOCAL_MACHINE), new CWinBaseWrapper(), new CWMI(), new CVersionHelper(),
                           nullptr)
{
}

COperatingSystemInfo::COperatingSystemInfo(CRegistry* registry, CWinBaseWrapper* winBase, CWMI* wmi,
                                           CVersionHelper* versionHelper, CVersionContainer* versionContainer)
    : m_registry(registry),
      m_winBase(winBase),
      m_wmi(wmi),
      m_versionHelper(versionHelper),
      m_versionContainer(versionContainer)
{
    Initialise();
}

COperatingSystemInfo::~COperatingSystemInfo()
{
    delete m_versionContainer;
    delete m_versionHelper;
    delete m_wmi;
    delete m_winBase;
    delete m_registry;
}

void COperatingSystemInfo::ResetProcessState() { State() = ProcessState(); }

void COperatingSystemInfo::Initialise()
{
    ProcessState& state = State();
    OSVERSIONINFOEXA info = VersionInfo(*m_winBase);
    state.isNT = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
    state.isServer = info.wProductType != VER_NT_WORKSTATION;

    if (!m_versionContainer) {
        info = VersionInfo(*m_winBase);
        SYSTEM_INFO system{};
        if (FARPROC native = Kernel32Function(*m_winBase, "GetNativeSystemInfo"))
            ProcAs<void(WINAPI*)(LPSYSTEM_INFO)>(native)(&system);
        else
            m_winBase->GetSystemInfo(&system);
        m_versionContainer = new CVersionContainer(info, system, 0, *m_registry);

        DWORD productType = 0;
        if (IsWindowsVistaOrGreater() || IsWindowsServer2008OrGreater()) {
            if (FARPROC getProductInfo = Kernel32Function(*m_winBase, "GetProductInfo")) {
                ProcAs<BOOL(WINAPI*)(DWORD, DWORD, DWORD, DWORD, PDWORD)>(getProductInfo)(
                    info.dwMajorVersion, info.dwMinorVersion, info.wServicePackMajor, info.wServicePackMinor,
                    &productType);
            }
        }
        m_versionContainer->UpdateProductType(productType);
    }
    ComputeFlags();
}

void COperatingSystemInfo::ComputeFlags()
{
    ProcessState& state = State();
    const std::uint32_t major = m_versionContainer ? m_versionContainer->GetMajorVersion() : 0;
    const std::uint32_t minor = m_versionContainer ? m_versionContainer->GetMinorVersion() : 0;
    const bool registry63 = major > 6 || (major == 6 && minor >= 3);
    for (const FlagRule& rule : kRules) {
        bool reached = m_versionHelper->IsWindowsVersionOrGreater(rule.major, rule.minor, rule.servicePack);
        if (rule.flag == k81 || rule.flag == k2012R2)
            reached = reached || registry63;
        state.flags[rule.flag] = reached && rule.server == state.isServer;
    }
    const bool ten = m_versionContainer && m_versionContainer->GetMajorVersion() >= 10;
    state.flags[k10] = ten && !state.isServer;
    state.flags[kServer10] = ten && state.isServer;
    state.flagsComputed = true;
}

bool COperatingSystemInfo::Flag(int index)
{
    if (!State().flagsComputed)
        ComputeFlags();
    return State().flags[index];
}

bool COperatingSystemInfo::IsWindowsNT4()
{
    return State().isNT && !IsWindows2000OrGreater() && !IsWindows2000ServerOrGreater();
}
bool COperatingSystemInfo::IsWindowsNT() { return State().isNT; }
bool COperatingSystemInfo::IsWindows2000() { return IsWindows2000OrGreater() && !IsWindowsXPOrGreater(); }
bool COperatingSystemInfo::IsWindows2000OrGreater() { return Flag(k2000); }
bool COperatingSystemInfo::IsWindows2000SP1OrGreater() { return Flag(k2000SP1); }
bool COperatingSystemInfo::IsWindows2000SP2OrGreater() { return Flag(k2000SP2); }
bool COperatingSystemInfo::IsWindows2000SP3OrGreater() { return Flag(k2000SP3); }
bool COperatingSystemInfo::IsWindows2000SP4OrGreater() { return Flag(k2000SP4); }
bool COperatingSystemInfo::IsWindowsXP() { return IsWindowsXPOrGreater() && !IsWindowsVistaOrGreater(); }
bool COperatingSystemInfo::IsWindowsXPOrGreater() { return Flag(kXP); }
bool COperatingSystemInfo::IsWindowsXPSP1OrGreater() { return Flag(kXPSP1); }
bool COperatingSystemInfo::IsWindowsXPSP2OrGreater() { return Flag(kXPSP2); }
bool COperatingSystemInfo::IsWindowsXPSP3OrGreater() { return Flag(kXPSP3); }
bool COperatingSystemInfo::IsWindows2000Server()
{
    return IsWindows2000ServerOrGreater() && !IsWindowsServer2003OrGreater();
}
bool COperatingSystemInfo::IsWindows2000ServerOrGreater() { return Flag(k2000Server); }
bool COperatingSystemInfo::IsWindows2000ServerSP1OrGreater() { return Flag(k2000ServerSP1); }
bool COperatingSystemInfo::IsWindows2000ServerSP2OrGreater() { return Flag(k2000ServerSP2); }
bool COperatingSystemInfo::IsWindows2000ServerSP3OrGreater() { return Flag(k2000ServerSP3); }
bool COperatingSystemInfo::IsWindows2000ServerSP4OrGreater() { return Flag(k2000ServerSP4); }
bool COperatingSystemInfo::IsWindowsServer2003()
{
    return IsWindowsServer2003OrGreater() && !IsWindowsServer2008OrGreater();
}
bool COperatingSystemInfo::IsWindowsServer2003OrGreater() { return Flag(k2003); }
bool COperatingSystemInfo::IsWindowsServer2003SP1OrGreater() { return Flag(k2003SP1); }
bool COperatingSystemInfo::IsWindowsServer2003SP2OrGreater() { return Flag(k2003SP2); }
bool COperatingSystemInfo::IsWindowsVista() { return IsWindowsVistaOrGreater() && !IsWindows7OrGreater(); }
bool COperatingSystemInfo::IsWindowsVistaOrGreater() { return Flag(kVista); }
bool COperatingSystemInfo::IsWindowsVistaSP1OrGreater() { return Flag(kVistaSP1); }
bool COperatingSystemInfo::IsWindowsVistaSP2OrGreater() { return Flag(kVistaSP2); }
bool COperatingSystemInfo::IsWindowsServer2008()
{
    return IsWindowsServer2008OrGreater() && !IsWindowsServer2008R2OrGreater();
}
bool COperatingSystemInfo::IsWindowsServer2008OrGreater() { return Flag(k2008); }
bool COperatingSystemInfo::IsWindowsServer2008SP1OrGreater() { return Flag(k2008SP1); }
bool COperatingSystemInfo::IsWindowsServer2008SP2OrGreater() { return Flag(k2008SP2); }
bool COperatingSystemInfo::IsWindows7() { return IsWindows7OrGreater() && !IsWindows8OrGreater(); }
bool COperatingSystemInfo::IsWindows7OrGreater() { return Flag(k7); }
bool COperatingSystemInfo::IsWindows7SP1OrGreater() { return Flag(k7SP1); }
bool COperatingSystemInfo::IsWindowsServer2008R2()
{
    return IsWindowsServer2008R2OrGreater() && !IsWindowsServer2012OrGreater();
}
bool COperatingSystemInfo::IsWindowsServer2008R2OrGreater() { return Flag(k2008R2); }
bool COperatingSystemInfo::IsWindowsServer2008R2SP1OrGreater() { return Flag(k2008R2SP1); }
bool COperatingSystemInfo::IsWindows8() { return IsWindows8OrGreater() && !IsWindows8Point1OrGreater(); }
bool COperatingSystemInfo::IsWindows8OrGreater() { return Flag(k8); }
bool COperatingSystemInfo::IsWindowsServer2012()
{
    return IsWindowsServer2012OrGreater() && !IsWindowsServer2012R2OrGreater();
}
bool COperatingSystemInfo::IsWindowsServer2012OrGreater() { return Flag(k2012); }
bool COperatingSystemInfo::IsWindows8Point1() { return IsWindows8Point1OrGreater() && !IsWindows10OrGreater(); }
bool COperatingSystemInfo::IsWindows8Point1OrGreater() { return Flag(k81); }
bool COperatingSystemInfo::IsWindowsServer2012R2()
{
    return IsWindowsServer2012R2OrGreater() && !IsWindowsServer10OrGreater();
}
bool COperatingSystemInfo::IsWindowsServer2012R2OrGreater() { return Flag(k2012R2); }
bool COperatingSystemInfo::IsWindows10()
{
    return IsWindows10OrGreater() && m_versionContainer && m_versionContainer->IsVersion(10, 0);
}
bool COperatingSystemInfo::IsWindows10OrGreater() { return Flag(k10); }
bool COperatingSystemInfo::IsWindowsServer10()
{
    return IsWindowsServer10OrGreater() && m_versionContainer && m_versionContainer->IsVersion(10, 0);
}
bool COperatingSystemInfo::IsWindowsServer10OrGreater() { return Flag(kServer10); }

std::uint32_t COperatingSystemInfo::GetMajorVersion()
{
    return m_versionContainer ? m_versionContainer->GetMajorVersion() : 0;
}
std::uint32_t COperatingSystemInfo::GetMinorVersion()
{
    return m_versionContainer ? m_versionContainer->GetMinorVersion() : 0;
}
std::uint32_t COperatingSystemInfo::GetBuildNumber()
{
    return m_versionContainer ? m_versionContainer->GetBuildNumber() : 0;
}
void COperatingSystemInfo::GetServicePack(CWString& servicePack)
{
    servicePack.Clear();
    if (m_versionContainer)
        m_versionContainer->GetCSDVersion(servicePack);
}

bool COperatingSystemInfo::FetchWindowsVersionWmi()
{
    CWString& caption = State().wmiCaption;
    caption.Clear();
    if (m_wmi->Open(u"root\\CIMV2", nullptr, nullptr, true) &&
        m_wmi->OpenQuery(CWString("SELECT Caption FROM Win32_OperatingSystem"), 30000)) {
        if (!m_wmi->GetProperty(caption, CWString("Caption")))
            HD_GetDebugger().WriteW(u"COperatingSystemInfo::FetchWindowsVersionWmi GetProperty failed");
        m_wmi->CloseQuery();
    }
    return !caption.IsEmpty();
}

bool COperatingSystemInfo::GetWindowsVersionWmi(CWString& caption)
{
    if (State().wmiCaption.IsEmpty() && !FetchWindowsVersionWmi())
        return false;
    caption = State().wmiCaption;
    return true;
}

bool COperatingSystemInfo::GetWindowsVersionName(bool withDetails, CWString& name, bool rebuild)
{
    ProcessState& state = State();
    if (state.name.IsEmpty() || rebuild || withDetails != state.nameWithDetails) {
        state.name = BuildName(withDetails);
        state.nameWithDetails = withDetails;
    }
    if (state.name.IsEmpty())
        return false;
    name = state.name;
    return true;
}

CWString COperatingSystemInfo::BuildName(bool withDetails)
{
    std::u16string name;
    if (!State().isNT)
        name = Windows9xName();
    else if (IsWindowsNT4())
        name = WindowsNT4Name(withDetails);
    else if (IsWindows2000OrGreater() || IsWindows2000ServerOrGreater())
        name = Windows2000AndLaterName(withDetails);
    else
        name = u"Microsoft Windows (Unknown edition)";
    return CWString(name);
}

std::u16string COperatingSystemInfo::Windows9xName()
{
    CVersionContainer& c = *m_versionContainer;
    CWString servicePack;
    c.GetVersionInfoCSDVersion(servicePack);
    const char16_t second = servicePack.GetLength() > 1 ? servicePack.GetAt(1) : u'\0';
    if (c.GetPlatformId() == 0)
        return u"Microsoft Win32";
    if (c.GetPlatformId() != 1)
        return {};
    if (c.IsVersion(4, 0))
        return std::u16string(u"Microsoft Windows 95") + (second == u'C' || second == u'B' ? u" OSR2" : u"");
    if (c.IsVersion(4, 10))
        return std::u16string(u"Microsoft Windows 98") + (second == u'A' || second == u'B' ? u" SE " : u"");
    if (c.IsVersion(4, 90))
        return u"Microsoft Windows Millennium Edition";
    return {};
}

std::u16string COperatingSystemInfo::WindowsNT4Name(bool withDetails)
{
    CVersionContainer& c = *m_versionContainer;
    std::u16string name;
    if (c.GetMajorVersion() <= 4)
        name = u"Microsoft Windows NT";
    // Workstation and server told apart by the product type, as everywhere else.
    if (!State().isServer) {
        if (c.IsVersion(4, 0))
            name += u" Workstation 4.0";
        else if (c.HasSuite(kSuitePersonal))
            name += u" Home Edition";
        else
            name += u" Professional";
    } else {
        name += c.HasSuite(kSuiteEnterprise) ? u" Server 4.0, Enterprise Edition" : u" Server 4.0";
    }
    if (withDetails) {
        CWString servicePack;
        c.GetVersionInfoCSDVersion(servicePack);
        const std::u16string pack = servicePack.GetWideString();
        if (c.GetMajorVersion() == 4 && EqualsIgnoringAsciiCase(pack, "Service Pack 6")) {
            HKEY key = nullptr;
            if (m_registry->OpenKey(CWString("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009"), key,
                                    false)) {
                m_registry->CloseKey(key);
                name += u" Service Pack 6a";
            } else {
                name += u" " + pack;
            }
        } else if (!pack.empty()) {
            name += u" " + pack;
        }
        name += u" (Build " + Number(c.GetBuildNumber()) + u")";
    }
    return name;
}

std::u16string COperatingSystemInfo::Windows2000AndLaterName(bool withDetails)
{
    if (IsWindows10OrGreater() || IsWindowsServer10OrGreater())
        return Windows10AndLaterName(withDetails);

    CVersionContainer& c = *m_versionContainer;
    const bool server = State().isServer;
    const std::uint32_t productType = c.GetProductType();
    bool architectureNamed = false;
    std::u16string name = u"Microsoft ";

    if (c.IsVersion(5, 0)) {
        name += u"Windows 2000";
        if (!server)
            name += u" Professional";
        else if (c.HasSuite(kSuiteDatacenter))
            name += u" Datacenter Server";
        else if (c.HasSuite(kSuiteEnterprise))
            name += u" Advanced Server";
        else
            name += u" Server";
    } else if (c.IsVersion(5, 1)) {
        name += u"Windows XP";
        name += c.HasSuite(kSuitePersonal) ? u" Home Edition" : u" Professional";
    } else if (c.IsVersion(5, 2)) {
        if (m_winBase->GetSystemMetrics(kServerR2Metric) != 0) {
            name += u"Windows Server 2003 R2";
        } else if (c.HasSuite(kSuiteStorageServer)) {
            name += u"Windows Storage Server 2003";
        } else if (c.HasSuite(kSuiteHomeServer)) {
            name += u"Windows Home Server";
        } else if (!server && c.IsX64()) {
            name += u"Windows XP Professional x64 Edition";
            architectureNamed = true;
        } else {
            name += u"Windows Server 2003";
        }
        if (server) {
            if (c.IsItanium()) {
                if (c.HasSuite(kSuiteDatacenter))
                    name += u" Datacenter Edition for Itanium-based Systems";
                else if (c.HasSuite(kSuiteEnterprise))
                    name += u" Enterprise Edition for Itanium-based Systems";
                architectureNamed = true;
            } else if (c.IsX64()) {
                if (c.HasSuite(kSuiteDatacenter))
                    name += u" Datacenter x64 Edition";
                else if (c.HasSuite(kSuiteEnterprise))
                    name += u" Enterprise x64 Edition";
                else
                    name += u" Standard x64 Edition";
                architectureNamed = true;
            } else if (c.HasSuite(kSuiteComputeServer)) {
                name += u" Compute Cluster Edition";
            } else if (c.HasSuite(kSuiteDatacenter)) {
                name += u" Datacenter Edition";
            } else if (c.HasSuite(kSuiteEnterprise)) {
                name += u" Enterprise Edition";
            } else if (c.HasSuite(kSuiteBlade)) {
                name += u" Web Edition";
            } else {
                name += u" Standard Edition";
            }
        }
    } else if (c.IsMajorVersion(6)) {
        if (c.IsVersion(6, 0)) {
            if (IsWindowsVista())
                name += u"Windows Vista";
            else if (IsWindowsServer2008())
                name += u"Windows Server 2008";
        } else if (c.IsVersion(6, 1)) {
            if (server)
                name += (productType == 9 || productType == 25) ? u"Windows Server 2011" : u"Windows Server 2008 R2";
            else
                name += u"Windows 7";
        }
        if (IsWindows8())
            name += u"Windows 8";
        else if (IsWindowsServer2012())
            name += u"Windows Server 2012";
        else if (IsWindows8Point1())
            name += u"Windows 8.1";
        else if (IsWindowsServer2012R2())
            name += u"Windows Server 2012 R2";
    }

    if (productType == 9) {
        name += IsWindowsServer2012OrGreater() ? u" Essentials" : u" Small Business Server";
    } else if (const char* edition = EditionText(productType)) {
        name += Ascii(edition);
    } else {
        CWString editionId;
        c.GetEditionID(editionId);
        if (name.find(editionId.GetWideString()) == std::u16string::npos)
            name += u" " + editionId.GetWideString();
    }

    if (!architectureNamed) {
        if (c.IsX64())
            name += u", 64-bit";
        else if (c.IsX86())
            name += u", 32-bit";
    }
    if (withDetails) {
        CWString servicePack;
        c.GetVersionInfoCSDVersion(servicePack);
        if (!servicePack.IsEmpty())
            name += u" " + servicePack.GetWideString();
        name += u" (build " + Number(c.GetBuildNumber()) + u")";
    }
    return name;
}

CWString COperatingSystemInfo::ProductNameOfBuild(const CWString& productName, std::uint32_t buildNumber)
{
    constexpr std::uint32_t kFirstWindows11Build = 22000;
    static const std::u16string windows10 = u"Windows 10";
    const std::u16string& name = productName.GetWideString();
    if (buildNumber < kFirstWindows11Build || name.compare(0, windows10.size(), windows10) != 0 ||
        (name.size() > windows10.size() && name[windows10.size()] != u' '))
        return productName;
    return CWString(u"Windows 11" + name.substr(windows10.size()));
}

std::u16string COperatingSystemInfo::Windows10AndLaterName(bool withDetails)
{
    CVersionContainer& c = *m_versionContainer;
    CWString caption;
    if (!GetWindowsVersionWmi(caption)) {
        // The registry's ProductName lacks the vendor that the caption carries.
        CWString productName;
        c.GetProductName(productName);
        caption = CWString(u"Microsoft ");
        caption.Append(ProductNameOfBuild(productName, c.GetBuildNumber()));
    }
    std::u16string name = caption.GetWideString();
    switch (c.GetProcessorArchitecture()) {
    case PROCESSOR_ARCHITECTURE_INTEL:
        name += u", 32-bit";
        break;
    case PROCESSOR_ARCHITECTURE_IA64:
        name += u", Itanium";
        break;
    case PROCESSOR_ARCHITECTURE_AMD64:
        name += u", 64-bit";
        break;
    default:
        break;
    }
    if (withDetails) {
        CWString servicePack;
        c.GetCSDVersion(servicePack);
        if (!servicePack.IsEmpty())
            name += u" " + servicePack.GetWideString();
        if (c.GetBuildNumber() != 0)
            name += u" (build " + Number(c.GetBuildNumber()) + u")";
    }
    return name;
}
