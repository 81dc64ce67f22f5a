#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/win_types.h"

class CClock;
class CTimeWrapper;

// Current time and local-time conversions; the debug log takes its date stamp from here.
class CDateAndTime {
public:
    // The real clock and local-time conversion.
    CDateAndTime();
    // Takes ownership of both.
    CDateAndTime(CClock* clock, CTimeWrapper* timeWrapper);
    virtual ~CDateAndTime();

    CDateAndTime(const CDateAndTime&) = delete;
    CDateAndTime& operator=(const CDateAndTime&) = delete;

    // Seconds since 1970-01-01 00:00:00 UTC.
    virtual std::int64_t GetTime();
    // The current local time re-expressed as seconds, its broken-down fields read as if UTC.
    virtual std::int64_t GetLocalTimeAsSeconds();
    // The current local time as "%d-%m-%Y %H:%M:%S: ".
    virtual std::string GetDateStamp();
    // Broken-down local time of seconds; result is zero-filled first. 0 on success, else an
    // errno value.
    virtual int ToLocalTime(std::int64_t seconds, struct tm* result);
    virtual int GetLocalTime(struct tm* result);
    virtual BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime);

    // Seconds since 1970 of broken-down fields taken as UTC (no normalisation of the fields).
    static std::int64_t SecondsOfUtcFields(const struct tm& fields);
    // "%d-%m-%Y %H:%M:%S: " of broken-down fields.
    static std::string FormatDateStamp(const struct tm& fields);

private:
    CClock* clock_;
    CTimeWrapper* timeWrapper_;
};

// The system's conversion of a file time to local file time (the current bias applies).
BOOL HD_FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime);
