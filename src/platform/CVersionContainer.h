#pragma once

#include <cstdint>

#include "foundation/CWString.h"
#include "platform/win_types.h"

class CRegistry;

// The version numbers and texts of the running system, gathered once: the version information
// (platform id, service pack, suite mask), the native processor architecture, the product type
// and, from the registry, the true version numbers that the version functions no longer report.
class CVersionContainer {
public:
    // Applies SetVersionInfo, SetSystemInfo, SetProductType and LoadFromRegistry in that order.
    CVersionContainer(OSVERSIONINFOEXA versionInfo, SYSTEM_INFO systemInfo, std::uint32_t productType,
                      CRegistry& registry);

    virtual void SetVersionInfo(OSVERSIONINFOEXA versionInfo);
    virtual void SetSystemInfo(SYSTEM_INFO systemInfo);
    virtual void SetProductType(std::uint32_t productType);
    // From HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion in the 64-bit view: the version from
    // CurrentMajorVersionNumber and CurrentMinorVersionNumber, or else from the text
    // CurrentVersion; CurrentBuildNumber, ProductName ("Windows" when missing), CSDVersion,
    // EditionID. The registry's access mask is restored afterwards.
    virtual void LoadFromRegistry(CRegistry& registry);
    virtual ~CVersionContainer();
    virtual void UpdateProductType(std::uint32_t productType);
    virtual std::uint32_t GetMajorVersion();
    virtual std::uint32_t GetMinorVersion();
    virtual std::uint32_t GetServicePackMajor();
    virtual void GetCSDVersion(CWString& text);  // the registry's CSDVersion
    virtual std::uint32_t GetProcessorArchitecture();
    virtual std::uint32_t GetBuildNumber();
    virtual std::uint32_t GetProductType();
    virtual void GetProductName(CWString& text);
    virtual void GetEditionID(CWString& text);
    virtual void GetVersionInfoCSDVersion(CWString& text);  // the version information's service pack text
    virtual std::uint32_t GetPlatformId();
    virtual bool IsItanium();
    virtual bool IsX64();
    virtual bool IsX86();
    virtual bool HasSuite(std::uint32_t mask);
    virtual bool IsVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t servicePackMajor);
    virtual bool IsVersion(std::uint32_t major, std::uint32_t minor);
    virtual bool IsMajorVersion(std::uint32_t major);

private:
    std::uint32_t m_majorVersion = 0;
    std::uint32_t m_minorVersion = 0;
    std::uint32_t m_buildNumber = 0;
    CWString m_productName = CWString("Windows");
    CWString m_versionInfoServicePack;
    CWString m_editionId;
    std::uint32_t m_platformId = 0;
    std::uint32_t m_processorArchitecture = 0;
    std::uint32_t m_servicePackMajor = 0;
    CWString m_registryServicePack;
    std::uint32_t m_productType = 0;
    std::uint16_t m_suiteMask = 0;
};
