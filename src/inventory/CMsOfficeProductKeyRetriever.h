#pragma once

#include <cstddef>

#include "foundation/CWString.h"

class CByteBuffer;
class COperatingSystemInfo;
class CRegistry;
class CWMI;

// The product key of the installed Microsoft Office: the newest installed version's first
// Registration subkey whose DigitalProductId holds a key. For Office 2010 and 2013 the licensing
// service's partial key overrules a registry key that it does not confirm. Works on the machine
// record's registry, WMI and operating-system objects, which the machine owns. Keys never reach
// the debug log.
class CMsOfficeProductKeyRetriever {
public:
    CMsOfficeProductKeyRetriever(CRegistry& registry, CWMI& wmi, COperatingSystemInfo& osInfo);
    virtual ~CMsOfficeProductKeyRetriever();

    // The Office key, or empty when there is no Office installation or no key.
    virtual CWString GetKey();
    // The first of "15.0", "14.0", "12.0", "11.0" whose InstallRoot names a Path; empty for none.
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
    // The partial key the licensing service reports for the application id; false when none.
    virtual bool GetPartialKeyFromWMI(const CWString& applicationId, CWString& partialKey);

private:
    CRegistry& m_registry;
    CWMI& m_wmi;
    COperatingSystemInfo& m_osInfo;
};
