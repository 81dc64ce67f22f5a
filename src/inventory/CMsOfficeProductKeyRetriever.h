#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "foundation/CWString.h"
#include "inventory/ProductKeyDecoding.h"

class CByteBuffer;
class CLicensingAnswers;
class COperatingSystemInfo;
class CRegistry;
class CWMI;

// The product key of the installed Microsoft Office: the newest installed version's first
// Registration subkey whose DigitalProductId holds a key. From Office 2010 on the licensing
// service's partial keys overrule a registry key that none of them confirms; an Office 16.0
// without a key block in the registry (Click-to-Run) gets the licensed record's partial key.
// Works on the machine record's registry, WMI and operating-system objects, which the machine
// owns. Keys never reach the debug log.
class CMsOfficeProductKeyRetriever {
public:
    // `licensing`: the run's licensing answers, shared with the Windows key (not owned); none:
    // answers of this object's own.
    CMsOfficeProductKeyRetriever(CRegistry& registry, CWMI& wmi, COperatingSystemInfo& osInfo,
                                 CLicensingAnswers* licensing = nullptr);
    virtual ~CMsOfficeProductKeyRetriever();

    // The Office key, or empty when there is no Office installation or no key.
    virtual CWString GetKey();
    // The first of "16.0", "15.0", "14.0", "12.0", "11.0" whose InstallRoot names a Path (for
    // "16.0" also Click-to-Run's InstallRoot, in the 64-bit view too); empty for none.
    virtual CWString FindInstalledVersion();
    // The first key found under the version's Registration subkeys, in their order.
    virtual CWString RetrieveMsOfficeKeyFromRegistration(const CWString& version, std::size_t blockOffset,
                                                         const CWString& applicationId);
    // The key of one Registration subkey; empty when it has no usable DigitalProductId and the
    // licensing service knows no partial key for the application id. A block that is too short or
    // all zero (the all-"B" key) holds no key.
    virtual CWString RetrieveMsOfficeKeyByProductHKeyPath(const CWString& keyPath, std::size_t blockOffset,
                                                          const CWString& applicationId);
    // The Office decoding of the block at the offset; empty when the value is too short for it.
    virtual CWString DecodeProductKey(const CByteBuffer& bytes, std::size_t blockOffset);
    // The records with a partial key that the licensing service reports for the application id,
    // asked once per run; false (records empty) when there are none.
    virtual bool GetPartialKeyFromWMI(const CWString& applicationId, std::vector<LicensingRecord>& records);

private:
    CRegistry& m_registry;
    CWMI& m_wmi;
    COperatingSystemInfo& m_osInfo;
    std::unique_ptr<CLicensingAnswers> m_ownLicensing;
    CLicensingAnswers& m_licensing;
};
