#include "inventory/LicensingAnswers.h"

#include "platform/CWMI.h"

const char16_t kWindowsApplicationId[] = u"55c92734-d682-4d71-983e-d6ec3f16059f";
const char16_t kOffice15ApplicationId[] = u"0ff1ce15-a989-479d-af46-f275c6370663";
const char16_t kOffice14ApplicationId[] = u"59a52881-a989-479d-af46-f275c6370663";

// Office 2013 and later keep their licences in the same class as Windows: without the application
// id the first licensed product could be Office.
const char16_t kWindowsPartialKeyQuery[] =
    u"SELECT PartialProductKey FROM SoftwareLicensingProduct WHERE ApplicationId = "
    u"'55c92734-d682-4d71-983e-d6ec3f16059f' AND PartialProductKey <> null AND LicenseStatus = 1";

namespace {

constexpr unsigned kWindowsQueryTimeout = 10000;
constexpr unsigned kRecordsQueryTimeout = 30000;

}  // namespace

CWString LicensingRecordsQuery(const char16_t* className, const CWString& applicationId)
{
    CWString query(u"SELECT PartialProductKey, LicenseStatus FROM ");
    query.AppendText(className);
    query.AppendText(u" WHERE ApplicationId = '");
    query.Append(applicationId);
    query.AppendText(u"' AND PartialProductKey <> null");
    return query;
}

bool CLicensingAnswers::Connect(CWMI& wmi)
{
    if (m_wmi != &wmi) {
        *this = CLicensingAnswers();
        m_wmi = &wmi;
    }
    if (m_connection == Connection::kNotTried)
        m_connection = wmi.Open(u"ROOT\\CIMV2", nullptr, nullptr, true) ? Connection::kOpen : Connection::kFailed;
    return m_connection == Connection::kOpen;
}

bool CLicensingAnswers::WindowsPartialKey(CWMI& wmi, CWString& partialKey)
{
    partialKey.Clear();
    if (m_wmi != &wmi || !m_windowsAsked) {
        const bool connected = Connect(wmi);
        m_windowsAsked = true;
        if (connected && wmi.OpenQuery(CWString(kWindowsPartialKeyQuery), kWindowsQueryTimeout, nullptr))
            ReadPartialKeyAndCloseQuery(wmi, m_windowsPartialKey);
    }
    partialKey = m_windowsPartialKey;
    return !partialKey.IsEmpty();
}

const std::vector<LicensingRecord>& CLicensingAnswers::ProductRecords(CWMI& wmi, const CWString& applicationId)
{
    if (m_wmi == &wmi) {
        const auto known = m_products.find(applicationId.GetWideString());
        if (known != m_products.end())
            return known->second;
    }
    const bool connected = Connect(wmi);
    std::vector<LicensingRecord>& records = m_products[applicationId.GetWideString()];
    if (!connected)
        return records;
    for (const char16_t* className : {u"OfficeSoftwareProtectionProduct", u"SoftwareLicensingProduct"}) {
        if (wmi.OpenQuery(LicensingRecordsQuery(className, applicationId), kRecordsQueryTimeout, nullptr)) {
            ReadRecords(wmi, records);
            break;
        }
    }
    return records;
}

void CLicensingAnswers::ReadRecords(CWMI& wmi, std::vector<LicensingRecord>& records)
{
    std::size_t read = 0;
    do {
        LicensingRecordBuffer buffer;
        wmi.EnumerateProperties(&LicensingRecordCallback, &buffer);
        if (buffer.key.found && buffer.key.text[0] != '\0')
            records.push_back(LicensingRecord{CWString(buffer.key.text), buffer.licensed});
    } while (++read < kMaxRecords && wmi.GetNextRecord(kRecordsQueryTimeout, nullptr));
    wmi.CloseQuery();
}
