// The boot time from the real Windows layer, against the host's own record of its boot.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "config/LastBootTimeUtils.h"

namespace {

// Wine shows the host's root as drive Z:; the kernel keeps its boot time in /proc/stat.
bool HostBootTime(std::int64_t& bootTime)
{
    std::ifstream stat("Z:\\proc\\stat");
    std::string line;
    while (std::getline(stat, line)) {
        if (line.rfind("btime ", 0) == 0) {
            bootTime = std::stoll(line.substr(6));
            return true;
        }
    }
    return false;
}

TEST(WinBootTime, IsWithinAMinuteOfTheHostsBootTime)
{
    std::int64_t host = 0;
    if (!HostBootTime(host))
        GTEST_SKIP() << "not running under Wine: no host /proc/stat on drive Z:";
    LastBootTimeUtils utils;
    std::int64_t boot = 0;
    ASSERT_TRUE(utils.DetermineBootTime(boot));
    EXPECT_NEAR(static_cast<double>(boot), static_cast<double>(host), 60.0);
}

}  // namespace
