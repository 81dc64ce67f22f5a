#include "document/CMachineSteps.h"

#include <atomic>

#include "document/CMachine.h"

namespace {

std::atomic<CMachineSteps* (*)()> g_stepsFactory{nullptr};

}  // namespace

CMachineSteps::~CMachineSteps() = default;

void CMachineSteps::LookupName(CMachine&) {}

void CMachineSteps::GetDomainRoleAndOSVersion(CMachine&) {}

bool CMachineSteps::ScanRegistry(CMachine&)
{
    return true;  // no pass ran, so none failed
}

bool CMachineSteps::ScanWMI(CMachine& machine)
{
    machine.statusFlags |= CMachine::kNoWmiGeneralData;
    return false;
}

CMachineSteps* HD_NewMachineSteps()
{
    CMachineSteps* (*factory)() = g_stepsFactory.load();
    return factory != nullptr ? factory() : new CMachineSteps();
}

void HD_SetMachineStepsFactory(CMachineSteps* (*factory)())
{
    g_stepsFactory.store(factory);
}
