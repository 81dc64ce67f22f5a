#include "inventory/CMsOfficeProductKeyRetriever.h"

#include <cstring>

#include "foundation/SecureZero.h"
#include "inventory/InventoryLog.h"
#include "inventory/ProductKeyDecoding.h"
#include "platform/CByteBuffer.h"
#include "platform/COperatingSystemInfo.h"
#include "platform/CRegistry.h"
#include "platform/CWMI.h"

namespace {

struct OfficeVersion {
    const char* version;
    const char* applicationId;  // empty: the licensing service knows no such product
    std::size_t blockOffset;
};

const OfficeVersion kOfficeVersions[] = {
    {"15.0", "0ff1ce15-a989-479d-af46-f275c6370663", kDigitalProductId4BlockOffset},
    {"14.0", "59a52881-a989-479d-af46-f275c6370663", kDigitalProductId4BlockOffset},
    {"12.0", "", kDigitalProductIdBlockOffset},
    {"11.0", "", kDigitalProductIdBlockOffset},
};

constexpr unsigned kPartialKeyQueryTimeout = 30000;

CWString OfficeKeyPath(const CWString& version, const char* below)
{
    CWString path("SOFTWARE\\Microsoft\\Office\\");
    path.Append(version);
    path.AppendNarrowText(below);
    return path;
}

}  // namespace

CMsOfficeProductKeyRetriever::CMsOfficeProductKeyRetriever(CRegistry& registry, CWMI& wmi,
                                                           COperatingSystemInfo& osInfo)
    : m_registry(registry), m_wmi(wmi), m_osInfo(osInfo)
{
}

CMsOfficeProductKeyRetriever::~CMsOfficeProductKeyRetriever() = default;

CWString CMsOfficeProductKeyRetriever::GetKey()
{
    m_registry.SetAccess(KEY_READ);
    const CWString version = FindInstalledVersion();
    if (version.IsEmpty())
        return CWString();
    for (const OfficeVersion& office : kOfficeVersions) {
        if (version == CWString(office.version))
            return RetrieveMsOfficeKeyFromRegistration(version, office.blockOffset, CWString(office.applicationId));
    }
    return CWString();
}

CWString CMsOfficeProductKeyRetriever::FindInstalledVersion()
{
    for (const OfficeVersion& office : kOfficeVersions) {
        const CWString version(office.version);
        CWString path;
        if (m_registry.GetStringValue(OfficeKeyPath(version, "\\Common\\InstallRoot"), CWString("Path"), path) &&
            !path.IsEmpty())
            return version;
    }
    return CWString();
}

CWString CMsOfficeProductKeyRetriever::RetrieveMsOfficeKeyFromRegistration(const CWString& version,
                                                                           std::size_t blockOffset,
                                                                           const CWString& applicationId)
{
    const CWString base = OfficeKeyPath(version, "\\Registration");
    CWString key;
    CWString name;
    for (DWORD index = 0; key.IsEmpty() && m_registry.GetNameOfKeyWithIndex(base, index, name); ++index) {
        CWString path = base;
        path.AppendChar(u'\\');
        path.Append(name);
        key = RetrieveMsOfficeKeyByProductHKeyPath(path, blockOffset, applicationId);
    }
    return key;
}

CWString CMsOfficeProductKeyRetriever::RetrieveMsOfficeKeyByProductHKeyPath(const CWString& keyPath,
                                                                           std::size_t blockOffset,
                                                                           const CWString& applicationId)
{
    CByteBuffer bytes;
    if (!m_registry.GetBinaryValue(keyPath, CWString("DigitalProductId"), bytes))
        return CWString();
    CWString key = DecodeProductKey(bytes, blockOffset);
    // What an all-zero block decodes to is no key; the licensing service may still know one.
    if (IsNoProductKey(key, CWString()))
        key.Clear();

    CWString partial;
    const bool found =
        !applicationId.IsEmpty() && GetPartialKeyFromWMI(applicationId, partial) && !partial.IsEmpty();
    bool confirmed = false;
    if (found) {
        const CWString checked = ConfirmWithPartialKey(key, partial);
        confirmed = checked == key;
        key = checked;
    }

    // Only whether the licensing service confirmed the key is logged, never a key's text.
    CWString parts(u"registry path: ");
    parts.Append(keyPath);
    if (found) {
        parts.AppendText(u"; partial key (last part) from WMI: ");
        parts.AppendText(confirmed ? u"confirms the registry key; " : u"differs from the registry key; ");
    }
    HD_InventoryWriteVerboseW(u"CMsOfficeProductKeyRetriever::RetrieveMsOfficeKeyByProductHKeyPath ",
                              parts.GetWideText());
    return key;
}

CWString CMsOfficeProductKeyRetriever::DecodeProductKey(const CByteBuffer& bytes, std::size_t blockOffset)
{
    KeyBlock block;
    if (!ExtractKeyBlock(bytes.GetData(), bytes.GetLength(), blockOffset, block)) {
        HD_InventoryWriteVerboseW(u"CMsOfficeProductKeyRetriever::DecodeProductKey ",
                                  u"the value is too short for its key block");
        return CWString();
    }
    CWString key = DecodeOfficeKey(block);
    SecureZero(block.data(), block.size());
    HD_InventoryWriteVerboseW(u"CMsOfficeProductKeyRetriever::DecodeProductKey ", u"decoded the key block");
    return key;
}

bool CMsOfficeProductKeyRetriever::GetPartialKeyFromWMI(const CWString& applicationId, CWString& partialKey)
{
    partialKey.Clear();
    if (!m_wmi.Open(u"ROOT\\CIMV2", nullptr, nullptr, true))
        return false;
    CWString query(u"SELECT PartialProductKey FROM OfficeSoftwareProtectionProduct ");
    query.AppendText(u"WHERE ApplicationId = '");
    query.Append(applicationId);
    query.AppendText(u"'");
    bool current = m_wmi.OpenQuery(query, kPartialKeyQueryTimeout, nullptr);
    if (!current) {
        query = CWString(u"SELECT PartialProductKey FROM SoftwareLicensingProduct ");
        query.AppendText(u"WHERE ApplicationId = '");
        query.Append(applicationId);
        query.AppendText(u"'");
        current = m_wmi.OpenQuery(query, kPartialKeyQueryTimeout, nullptr);
    }
    if (!current)
        return false;
    return ReadPartialKeyAndCloseQuery(m_wmi, partialKey);
}
