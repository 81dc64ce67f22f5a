#include <gtest/gtest.h>

#include <set>
#include <string>

#include "inventory/AgentService.h"
#include "support/FakeServiceControl.h"

TEST(AgentService, EitherNameCountsAsInstalled)
{
    const struct {
        std::set<std::string> services;
        bool installed;
    } cases[] = {
        {{}, false},
        {{"Corvane Agent"}, true},
        {{"Pellbrook Agent"}, true},
        {{"Corvane Agent", "Pellbrook Agent"}, true},
        {{"Other Agent", "Corvane"}, false},
    };
    for (const auto& c : cases) {
        FakeServiceControl::State state;
        state.services = c.services;
        FakeServiceControl manager(state);
        EXPECT_EQ(IsAgentServiceInstalled(manager), c.installed) << c.services.size();
        EXPECT_EQ(state.openHandles, 0);
        EXPECT_EQ(state.managerAccess, GENERIC_READ);
    }
}

TEST(AgentService, ServiceOpenedForGenericReadAndClosed)
{
    FakeServiceControl::State state;
    state.services = {"Corvane Agent"};
    FakeServiceControl manager(state);
    EXPECT_TRUE(ServiceExists(manager, "Corvane Agent"));
    EXPECT_EQ(state.serviceAccess, GENERIC_READ);
    EXPECT_EQ(state.openHandles, 0);
}

TEST(AgentService, NoServiceManagerMeansNotInstalled)
{
    FakeServiceControl::State state;
    state.services = {"Corvane Agent"};
    state.managerOpens = false;
    FakeServiceControl manager(state);
    EXPECT_FALSE(IsAgentServiceInstalled(manager));
}
