#include "inventory/CInventorySteps.h"

#include "document/CMachine.h"
#include "inventory/CMachineIdentity.h"
#include "inventory/StoreApps.h"
#include "inventory/UserSoftware.h"
#include "platform/CMemoryStatusSource.h"
#include "platform/CWMI.h"
#include "platform/CWinRegWrapper.h"

CInventorySteps::CInventorySteps() : CInventorySteps(nullptr, nullptr) {}

CInventorySteps::CInventorySteps(CMachineIdentity* identity, CWinRegWrapper* registry, CUser* user,
                                 CMemoryStatusSource* memory, CUserSoftwareSources* userSoftware,
                                 CStoreAppSources* storeApps)
    : m_identity(identity ? identity : new CMachineIdentity()),
      m_registry(registry ? registry : new CWinRegWrapper()),
      m_user(user ? user : new CUser()),
      m_memory(memory ? memory : new CMemoryStatusSource()),
      m_userSoftware(userSoftware ? userSoftware : new CUserSoftwareSources()),
      m_storeApps(storeApps ? storeApps : new CStoreAppSources())
{
}

CInventorySteps::~CInventorySteps()
{
    delete m_identity;
    delete m_registry;
    delete m_user;
    delete m_memory;
    delete m_userSoftware;
    delete m_storeApps;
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
