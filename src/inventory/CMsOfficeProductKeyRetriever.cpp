#include "inventory/CMsOfficeProductKeyRetriever.h"

#include <cstring>

#include "foundation/SecureZero.h"
#include "inventory/InventoryLog.h"
#include "inventory/LicensingAnswers.h"
#include "inventory/ProductKeyDecoding.h"
#include "platform/CByteBuffer.h"
#include "platform/COperatingSystemInfo.h"
#include "platform/CRegistry.h"
#include "platform/CWMI.h"

namespace {

struct OfficeVersion {
    const char* version;
    const char16_t* applicationId;  // empty: the licensing service knows no such product
    std::size_t blockOffset;
    // Where Click-to-Run keeps the installation, which has no key block in the registry: the
    // licensed record's partial key is then the key.
    const char* clickToRunInstallRoot;
};

const OfficeVersion kOfficeVersions[] = {
    {"16.0", kOffice15ApplicationId, kDigitalProductId4BlockOffset,
     "SOFTWARE\\Microsoft\\Office\\ClickToRun\\REGISTRY\\MACHINE\\Software\\Microsoft\\Office\\16.0\\Common\\InstallRoot"},
    {"15.0", kOffice15ApplicationId, kDigitalProductId4BlockOffset, nullptr},
    {"14.0", kOffice14ApplicationId, kDigitalProductId4BlockOffset, nullptr},
    {"12.0", u"", kDigitalProductIdBlockOffset, nullptr},
    {"11.0", u"", kDigitalProductIdBlockOffset, nullptr},
};

CWString OfficeKeyPath(const CWString& version, const char* below)
{
    CWString path("SOFTWARE\\Microsoft\\Office\\");
    path.Append(version);
    path.AppendNarrowText(below);
    return path;
}

}  // namespace

CMsOfficeProductKeyRetriever::CMsOfficeProductKeyRetriever(CRegistry& registry, CWMI& wmi,
                                                           COperatingSystemInfo& osInfo, CLicensingAnswers* licensing)
    : m_registry(registry),
      m_wmi(wmi),
      m_osInfo(osInfo),
      m_ownLicensing(licensing ? nullptr : new CLicensingAnswers()),
      m_licensing(licensing ? *licensing : *m_ownLicensing)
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
        if (version != CWString(office.version))
            continue;
        const CWString applicationId(office.applicationId);
        CWString key = RetrieveMsOfficeKeyFromRegistration(version, office.blockOffset, applicationId);
        std::vector<LicensingRecord> records;
        if (key.IsEmpty() && office.clickToRunInstallRoot && GetPartialKeyFromWMI(applicationId, records)) {
            const CWString partial = LicensedPartialKey(records);
            if (!partial.IsEmpty())
                key = MaskedProductKey(partial);
        }
        return key;
    }
    return CWString();
}

CWString CMsOfficeProductKeyRetriever::FindInstalledVersion()
{
    const CWString pathName("Path");
    for (const OfficeVersion& office : kOfficeVersions) {
        const CWString version(office.version);
        CWString path;
        if (m_registry.GetStringValue(OfficeKeyPath(version, "\\Common\\InstallRoot"), pathName, path) &&
            !path.IsEmpty())
            return version;
        if (!office.clickToRunInstallRoot)
            continue;
        // Click-to-Run keeps its key in the 64-bit view whatever Office's bitness, where a 32-bit
        // program does not look by default.
        const CWString clickToRun(office.clickToRunInstallRoot);
        const REGSAM access = m_registry.GetAccess();
        bool found = m_registry.GetStringValue(clickToRun, pathName, path) && !path.IsEmpty();
        if (!found) {
            m_registry.SetAccess(access | KEY_WOW64_64KEY);
            found = m_registry.GetStringValue(clickToRun, pathName, path) && !path.IsEmpty();
            m_registry.SetAccess(access);
        }
        if (found)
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

    std::vector<LicensingRecord> records;
    const bool found = !applicationId.IsEmpty() && GetPartialKeyFromWMI(applicationId, records);
    bool confirmed = false;
    if (found) {
        const CWString checked = ConfirmWithLicensingRecords(key, records);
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

bool CMsOfficeProductKeyRetriever::GetPartialKeyFromWMI(const CWString& applicationId,
                                                        std::vector<LicensingRecord>& records)
{
    records = m_licensing.ProductRecords(m_wmi, applicationId);
    return !records.empty();
}
