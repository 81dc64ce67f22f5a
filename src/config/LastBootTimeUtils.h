#pragma once

#include <cstdint>

class CClock;
class CPerformanceCounter;
class CPerformanceQuery;
class CPerformanceUtils;
class CWMI;
class CWinBaseWrapper;

// The moment the machine last started, in seconds since 1970-01-01 UTC. Tries, in order and up
// to the first that answers: the 64-bit tick count, the performance counter of the system's up
// time, WMI's LastBootUpTime, and the 32-bit tick count.
class LastBootTimeUtils {
public:
    LastBootTimeUtils();
    // Takes ownership of every object, also when the constructor's caller made them.
    LastBootTimeUtils(CWinBaseWrapper* winBase, CPerformanceUtils* utils, CWMI* wmi, CPerformanceQuery* query,
                      CPerformanceCounter* counter, CClock* clock);
    virtual ~LastBootTimeUtils();
    LastBootTimeUtils(const LastBootTimeUtils&) = delete;
    LastBootTimeUtils& operator=(const LastBootTimeUtils&) = delete;

    // False, with bootTime untouched, when no source answers (logged).
    virtual bool DetermineBootTime(std::int64_t& bootTime);

    // The performance object "System" and its counter "System Up Time", by index.
    static constexpr unsigned long kSystemObjectIndex = 2;
    static constexpr unsigned long kSystemUpTimeIndex = 674;
    static constexpr unsigned long kWmiTimeoutMs = 30000;

private:
    bool ViaTickCount64(std::int64_t& bootTime);
    bool ViaPerformanceCounter(std::int64_t& bootTime);
    bool ViaWmi(std::int64_t& bootTime);
    bool ViaTickCount(std::int64_t& bootTime);

    CWinBaseWrapper* m_winBase;
    CPerformanceUtils* m_utils;
    CWMI* m_wmi;
    CPerformanceQuery* m_query;
    CPerformanceCounter* m_counter;
    CClock* m_clock;
};
