#include "inventory/CInventorySteps.h"

#include "document/CMachine.h"
#include "inventory/CMachineIdentity.h"
#include "platform/CWinRegWrapper.h"

CInventorySteps::CInventorySteps() : CInventorySteps(nullptr, nullptr) {}

CInventorySteps::CInventorySteps(CMachineIdentity* identity, CWinRegWrapper* registry)
    : m_identity(identity ? identity : new CMachineIdentity()),
      m_registry(registry ? registry : new CWinRegWrapper())
{
}

CInventorySteps::~CInventorySteps()
{
    delete m_identity;
    delete m_registry;
}

void CInventorySteps::LookupName(CMachine& machine)
{
    m_identity->LookupName(machine);
}

void CInventorySteps::GetDomainRoleAndOSVersion(CMachine& machine)
{
    m_identity->GetDomainRoleAndOSVersion(machine);
}

void CInventorySteps::SetOperatingSystemName(CMachine& machine, const CWString& name)
{
    machine.SetMachineAttribute(CWString("OS"), name);
    machine.GetSoftwareList().Add(SoftwareItem(name, CWString(), CWString()));
}
