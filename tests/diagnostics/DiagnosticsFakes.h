#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/CDateAndTime.h"
#include "support/FakeTimeWrappers.h"
#include "support/FakeWatchDogPlatform.h"
#include "support/FakeWinBaseWrapper.h"

// 2024-03-05 07:08:09 UTC, converted with no offset: the date stamp "05-03-2024 07:08:09: ".
constexpr std::int64_t kFixedNow = 1709622489;

inline CDateAndTime* NewFixedDateAndTime()
{
    auto* clock = new CFakeClock();
    clock->state->now = kFixedNow;
    return new CDateAndTime(clock, new CFakeTimeWrapper());
}

// A system wrapper whose module file name (and last error) the test sets.
inline CFakeWinBaseWrapper* NewWinBase(const std::string& moduleFileName = "C:\\Program Files\\Agent\\assetscan.exe")
{
    auto* winBase = new CFakeWinBaseWrapper();
    winBase->state->moduleFileName = moduleFileName;
    return winBase;
}

