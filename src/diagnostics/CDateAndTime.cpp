#include "diagnostics/CDateAndTime.h"

#include <cstdio>
#include <cstring>

#include "platform/CClock.h"
#include "platform/CTimeWrapper.h"

CDateAndTime::CDateAndTime() : CDateAndTime(new CClock(), new CTimeWrapper()) {}

CDateAndTime::CDateAndTime(CClock* clock, CTimeWrapper* timeWrapper) : clock_(clock), timeWrapper_(timeWrapper) {}

CDateAndTime::~CDateAndTime()
{
    delete clock_;
    delete timeWrapper_;
}

std::int64_t CDateAndTime::GetTime()
{
    return clock_->time();
}

int CDateAndTime::ToLocalTime(std::int64_t seconds, struct tm* result)
{
    std::memset(result, 0, sizeof(*result));
    return timeWrapper_->localtime64_s(result, &seconds);
}

int CDateAndTime::GetLocalTime(struct tm* result)
{
    return ToLocalTime(GetTime(), result);
}

std::int64_t CDateAndTime::GetLocalTimeAsSeconds()
{
    struct tm local;
    GetLocalTime(&local);
    return SecondsOfUtcFields(local);
}

std::string CDateAndTime::GetDateStamp()
{
    struct tm local;
    GetLocalTime(&local);
    return FormatDateStamp(local);
}

BOOL CDateAndTime::FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime)
{
    return HD_FileTimeToLocalFileTime(fileTime, localFileTime);
}

std::int64_t CDateAndTime::SecondsOfUtcFields(const struct tm& fields)
{
    // Days from 1970-01-01 of a proleptic Gregorian date (the civil-from-days inverse).
    std::int64_t year = std::int64_t(fields.tm_year) + 1900;
    const int month = fields.tm_mon + 1;
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + fields.tm_mday - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const std::int64_t days = era * 146097 + dayOfEra - 719468;
    return days * 86400 + std::int64_t(fields.tm_hour) * 3600 + std::int64_t(fields.tm_min) * 60 + fields.tm_sec;
}

std::string CDateAndTime::FormatDateStamp(const struct tm& fields)
{
    char stamp[64];
    std::snprintf(stamp, sizeof(stamp), "%02d-%02d-%04d %02d:%02d:%02d: ", fields.tm_mday, fields.tm_mon + 1,
                  fields.tm_year + 1900, fields.tm_hour, fields.tm_min, fields.tm_sec);
    return stamp;
}
