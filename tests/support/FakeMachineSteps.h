#pragma once

#include <functional>
#include <string>
#include <vector>

#include "document/CMachine.h"
#include "document/CMachineSteps.h"
#include "platform/CMSIWrapper.h"

// Inventory steps that record their order and run what a test gives them (by default they
// succeed and collect nothing).
class FakeMachineSteps : public CMachineSteps {
public:
    struct Script {
        std::vector<std::string> calls;
        std::function<void(CMachine&)> lookupName;
        std::function<void(CMachine&)> domainRole;
        std::function<bool(CMachine&)> registry;
        std::function<bool(CMachine&)> wmi;
    };

    explicit FakeMachineSteps(Script& script) : m_script(script) {}

    void LookupName(CMachine& machine) override
    {
        m_script.calls.push_back("LookupName");
        if (m_script.lookupName)
            m_script.lookupName(machine);
    }
    void GetDomainRoleAndOSVersion(CMachine& machine) override
    {
        m_script.calls.push_back("GetDomainRoleAndOSVersion");
        if (m_script.domainRole)
            m_script.domainRole(machine);
    }
    bool ScanRegistry(CMachine& machine) override
    {
        m_script.calls.push_back("ScanRegistry");
        return m_script.registry ? m_script.registry(machine) : true;
    }
    bool ScanWMI(CMachine& machine) override
    {
        m_script.calls.push_back("ScanWMI");
        return m_script.wmi ? m_script.wmi(machine) : true;
    }

private:
    Script& m_script;
};

// A scan database's machine factory for tests about the database itself: the records collect
// nothing (the base steps, no platform objects) and only the MAC addresses of the local machine
// decide whether they are accepted.
inline CMachine* NewMachineWithoutCollection(const CWString& ip, const CWString& name, const CWString& domain)
{
    return new CMachine(ip, name, domain, CMachine::kDocumentCodePage, nullptr, nullptr, new CMSIWrapper(), nullptr,
                        new CMachineSteps());
}
