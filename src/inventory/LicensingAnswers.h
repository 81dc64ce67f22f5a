#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/CWString.h"
#include "inventory/ProductKeyDecoding.h"

class CWMI;

// The licensing application ids whose records carry the partial product keys.
extern const char16_t kWindowsApplicationId[];
extern const char16_t kOffice15ApplicationId[];  // Office 2013 and Office 16.0 (2016 to 365)
extern const char16_t kOffice14ApplicationId[];  // Office 2010

// The partial key of the licensed Windows: its first record only.
extern const char16_t kWindowsPartialKeyQuery[];
// The records of an application id that carry a partial key, in the licensing class
// OfficeSoftwareProtectionProduct (Office 2010 and 2013 before Windows 8) or
// SoftwareLicensingProduct.
CWString LicensingRecordsQuery(const char16_t* className, const CWString& applicationId);

// What the licensing service reports about product keys, asked once per run: the partial key of
// the licensed Windows and, per application id, the records that carry a partial key. One
// connection of the machine's WMI object to ROOT\CIMV2 serves every question, and every answer,
// "none" included, is kept for the rest of the run: the registry passes that look for the Windows
// key again find it here. Answers belong to one WMI object; another one starts afresh.
class CLicensingAnswers {
public:
    // The first licensed Windows record's partial key (at most five characters); false, with
    // partialKey empty, when there is none.
    bool WindowsPartialKey(CWMI& wmi, CWString& partialKey);
    // The application id's records with a non-empty partial key, in the service's order (at most
    // kMaxRecords): OfficeSoftwareProtectionProduct's, or SoftwareLicensingProduct's when that
    // class gives none.
    const std::vector<LicensingRecord>& ProductRecords(CWMI& wmi, const CWString& applicationId);

    // More records than any machine holds for one application id; the rest are not read.
    static constexpr std::size_t kMaxRecords = 64;

private:
    bool Connect(CWMI& wmi);
    // The records of the query now open on the connection; closes it.
    static void ReadRecords(CWMI& wmi, std::vector<LicensingRecord>& records);

    enum class Connection { kNotTried, kOpen, kFailed };
    CWMI* m_wmi = nullptr;
    Connection m_connection = Connection::kNotTried;
    bool m_windowsAsked = false;
    CWString m_windowsPartialKey;
    std::map<std::u16string, std::vector<LicensingRecord>> m_products;
};
