#include "platform/CVersionContainer.h"

#include <cmath>
#include <cstring>

#include "platform/CRegistry.h"

namespace {
const CWString kCurrentVersionKey("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\");
}

CVersionContainer::CVersionContainer(OSVERSIONINFOEXA versionInfo, SYSTEM_INFO systemInfo, std::uint32_t productType,
                                     CRegistry& registry)
{
    SetVersionInfo(versionInfo);
    SetSystemInfo(systemInfo);
    SetProductType(productType);
    LoadFromRegistry(registry);
}

CVersionContainer::~CVersionContainer() = default;

void CVersionContainer::SetVersionInfo(OSVERSIONINFOEXA versionInfo)
{
    m_platformId = versionInfo.dwPlatformId;
    m_servicePackMajor = versionInfo.wServicePackMajor;
    m_suiteMask = versionInfo.wSuiteMask;
    char servicePack[sizeof(versionInfo.szCSDVersion) + 1] = {};
    std::memcpy(servicePack, versionInfo.szCSDVersion, sizeof(versionInfo.szCSDVersion));
    m_versionInfoServicePack = CWString(servicePack);
}

void CVersionContainer::SetSystemInfo(SYSTEM_INFO systemInfo)
{
    m_processorArchitecture = systemInfo.wProcessorArchitecture;
}

void CVersionContainer::SetProductType(std::uint32_t productType) { m_productType = productType; }

void CVersionContainer::LoadFromRegistry(CRegistry& registry)
{
    const REGSAM saved = registry.GetAccess();
    registry.SetAccess(KEY_QUERY_VALUE | KEY_WOW64_64KEY);

    DWORD major = 0, minor = 0;
    if (registry.GetDWORDValue(kCurrentVersionKey, CWString("CurrentMajorVersionNumber"), major) &&
        registry.GetDWORDValue(kCurrentVersionKey, CWString("CurrentMinorVersionNumber"), minor)) {
        m_majorVersion = major;
        m_minorVersion = minor;
    } else {
        // Before Windows 10 only the text "6.3" and the like; one digit of minor version.
        CWString text;
        registry.GetStringValue(kCurrentVersionKey, CWString("CurrentVersion"), text);
        const double version = text.ToDouble();
        // Rounded to a double before it is cut: 6.1 * 10 is 61 in double precision but just
        // under it in the x87's extended precision, which would make Windows 7 version 6.0.
        volatile double scaled = version * 10.0;
        m_majorVersion = static_cast<std::uint32_t>(std::trunc(version));
        m_minorVersion = static_cast<std::uint32_t>(std::fmod(std::trunc(scaled), 10.0));
    }

    CWString build;
    if (registry.GetStringValue(kCurrentVersionKey, CWString("CurrentBuildNumber"), build) && !build.IsEmpty())
        m_buildNumber = static_cast<std::uint32_t>(build.ToLong());

    if (!registry.GetStringValue(kCurrentVersionKey, CWString("ProductName"), m_productName))
        m_productName = CWString("Windows");
    registry.GetStringValue(kCurrentVersionKey, CWString("CSDVersion"), m_registryServicePack);
    registry.GetStringValue(kCurrentVersionKey, CWString("EditionID"), m_editionId);

    registry.SetAccess(saved);
}

void CVersionContainer::UpdateProductType(std::uint32_t productType) { SetProductType(productType); }
std::uint32_t CVersionContainer::GetMajorVersion() { return m_majorVersion; }
std::uint32_t CVersionContainer::GetMinorVersion() { return m_minorVersion; }
std::uint32_t CVersionContainer::GetServicePackMajor() { return m_servicePackMajor; }
void CVersionContainer::GetCSDVersion(CWString& text) { text = m_registryServicePack; }
std::uint32_t CVersionContainer::GetProcessorArchitecture() { return m_processorArchitecture; }
std::uint32_t CVersionContainer::GetBuildNumber() { return m_buildNumber; }
std::uint32_t CVersionContainer::GetProductType() { return m_productType; }
void CVersionContainer::GetProductName(CWString& text) { text = m_productName; }
void CVersionContainer::GetEditionID(CWString& text) { text = m_editionId; }
void CVersionContainer::GetVersionInfoCSDVersion(CWString& text) { text = m_versionInfoServicePack; }
std::uint32_t CVersionContainer::GetPlatformId() { return m_platformId; }
bool CVersionContainer::IsItanium() { return m_processorArchitecture == PROCESSOR_ARCHITECTURE_IA64; }
bool CVersionContainer::IsX64() { return m_processorArchitecture == PROCESSOR_ARCHITECTURE_AMD64; }
bool CVersionContainer::IsX86() { return m_processorArchitecture == PROCESSOR_ARCHITECTURE_INTEL; }
bool CVersionContainer::HasSuite(std::uint32_t mask) { return (m_suiteMask & mask) != 0; }
bool CVersionContainer::IsVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t servicePackMajor)
{
    return m_majorVersion == major && m_minorVersion == minor && m_servicePackMajor == servicePackMajor;
}
bool CVersionContainer::IsVersion(std::uint32_t major, std::uint32_t minor)
{
    return m_majorVersion == major && m_minorVersion == minor;
}
bool CVersionContainer::IsMajorVersion(std::uint32_t major) { return m_majorVersion == major; }
