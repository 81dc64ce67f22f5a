#include "document/CMachineSteps.h"

#include "document/CMachine.h"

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
