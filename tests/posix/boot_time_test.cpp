// The boot time from the real POSIX layer, and the reboot it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "config/ContextFixture.h"
#include "config/LastBootTimeUtils.h"
#include "platform/CWinBaseWrapper.h"

namespace {

bool HostBootTime(std::int64_t& bootTime)
{
    std::ifstream stat("/proc/stat");
    std::string line;
    while (std::getline(stat, line)) {
        if (line.rfind("btime ", 0) == 0) {
            bootTime = std::stoll(line.substr(6));
            return true;
        }
    }
    return false;
}

TEST(PosixBootTime, IsWithinAMinuteOfTheKernelsBootTime)
{
    std::int64_t host = 0;
    ASSERT_TRUE(HostBootTime(host));
    LastBootTimeUtils utils;
    std::int64_t boot = 0;
    ASSERT_TRUE(utils.DetermineBootTime(boot));
    EXPECT_NEAR(static_cast<double>(boot), static_cast<double>(host), 60.0);
}

// The POSIX layer has no shutdown privilege to take: a reboot request ends at the token.
TEST_F(ContextTest, PosixLayerRefusesToReboot)
{
    auto context = std::make_unique<CContext>(new CWinBaseWrapper(), new EditionVersions(false),
                                              new FixedBootTime(bootTime), new TestContextSystem(system));
    EXPECT_FALSE(context->RebootNow(CWString("must not happen"), 0));
    EXPECT_NE(Settings().find("BOOTNEXTTIME=0"), std::string::npos);
}

}  // namespace
