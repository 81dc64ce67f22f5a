#include "config/LastBootTimeUtils.h"

#include "config/CPerformanceCounter.h"
#include "config/CPerformanceQuery.h"
#include "config/CPerformanceUtils.h"
#include "config/ConfigLog.h"
#include "config/WmiDateTime.h"
#include "foundation/CWString.h"
#include "platform/CClock.h"
#include "platform/CWMI.h"
#include "platform/CWinBaseWrapper.h"

LastBootTimeUtils::LastBootTimeUtils()
    : LastBootTimeUtils(new CWinBaseWrapper(), new CPerformanceUtils(), new CWMI(), new CPerformanceQuery(),
                        new CPerformanceCounter(), new CClock())
{
}

LastBootTimeUtils::LastBootTimeUtils(CWinBaseWrapper* winBase, CPerformanceUtils* utils, CWMI* wmi,
                                     CPerformanceQuery* query, CPerformanceCounter* counter, CClock* clock)
    : m_winBase(winBase), m_utils(utils), m_wmi(wmi), m_query(query), m_counter(counter), m_clock(clock)
{
}

LastBootTimeUtils::~LastBootTimeUtils()
{
    delete m_winBase;
    m_winBase = nullptr;
    delete m_utils;
    m_utils = nullptr;
    delete m_wmi;
    m_wmi = nullptr;
    delete m_query;  // closing the query frees the counter's handle; the counter never uses it again
    m_query = nullptr;
    delete m_counter;
    m_counter = nullptr;
    delete m_clock;
    m_clock = nullptr;
}

bool LastBootTimeUtils::DetermineBootTime(std::int64_t& bootTime)
{
    if (ViaTickCount64(bootTime) || ViaPerformanceCounter(bootTime) || ViaWmi(bootTime) ||
        ViaTickCount(bootTime))
        return true;
    HD_ConfigLog("Unable to determine Boot time");
    return false;
}

bool LastBootTimeUtils::ViaTickCount64(std::int64_t& bootTime)
{
    const ULONGLONG uptime = m_winBase->GetTickCount64();  // 0 where the system lacks it
    if (uptime == 0)
        return false;
    bootTime = m_clock->time() - static_cast<std::int64_t>(uptime / 1000);
    return true;
}

bool LastBootTimeUtils::ViaPerformanceCounter(std::int64_t& bootTime)
{
    CWString path;
    if (!m_utils->GetCounterPath(kSystemObjectIndex, kSystemUpTimeIndex, path))
        return false;
    HD_ConfigLog("CContext::DetermineBootTime: using performance utils");
    if (!m_counter->IsAdded() && !m_query->AddCounter(*m_counter, path))
        return false;
    // A rate needs two samples; the up-time counter is read after the second.
    m_query->Collect();
    m_winBase->Sleep(100);
    m_query->Collect();
    double seconds = 0;
    if (!m_counter->GetDoubleValue(seconds) || seconds < 1)
        return false;
    bootTime = m_clock->time() - static_cast<std::int64_t>(seconds);
    return true;
}

bool LastBootTimeUtils::ViaWmi(std::int64_t& bootTime)
{
    if (!m_wmi->Open(u"root\\CIMV2", nullptr, nullptr, true))
        return false;  // the WMI client has logged why
    bool found = false;
    CWString text;
    if (!m_wmi->OpenQuery(CWString("Select LastBootUpTime from Win32_OperatingSystem"), kWmiTimeoutMs)) {
        HD_ConfigLog("CContext::DetermineBootTime: wmi OpenQuery failed");
    } else if (!m_wmi->GetProperty(text, CWString("LastBootUpTime"))) {
        HD_ConfigLog("CContext::DetermineBootTime: wmi GetProperty [LastBootUpTime] failed");
    } else if (text.IsEmpty()) {
        HD_ConfigLog("CContext::DetermineBootTime: [LastBootUpTime] returned as null from WMI");
    } else {
        std::int64_t seconds = 0;
        int fields = 0;
        if (HD_WmiDateTimeToTime(text.ToNarrowString().c_str(), seconds, fields)) {
            bootTime = seconds;
            found = true;
        } else {
            HD_ConfigLog("LastBootTimeUtils::DetermineBootTime: not all date parts scanned in datestring");
        }
    }
    m_wmi->CloseQuery();
    m_wmi->Close();
    return found;
}

bool LastBootTimeUtils::ViaTickCount(std::int64_t& bootTime)
{
    HD_ConfigLog("LastBootTimeUtils::DetermineLastBootTimeViaTickCount: using tick count");
    const std::int64_t result = m_clock->time() - static_cast<std::int64_t>(m_winBase->GetTickCount() / 1000);
    if (result <= 0)
        return false;
    bootTime = result;
    return true;
}
