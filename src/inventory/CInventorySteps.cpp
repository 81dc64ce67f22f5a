#include "inventory/CInventorySteps.h"

#include "document/CMachine.h"

CInventorySteps::~CInventorySteps() = default;

void CInventorySteps::SetOperatingSystemName(CMachine& machine, const CWString& name)
{
    machine.SetMachineAttribute(CWString("OS"), name);
    machine.GetSoftwareList().Add(SoftwareItem(name, CWString(), CWString()));
}
