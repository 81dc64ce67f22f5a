#include "platform/posix/host/HostMachine.h"

#include <ctime>

#include "diagnostics/CDebugger.h"
#include "document/CMachine.h"
#include "inventory/CInventorySteps.h"
#include "platform/COperatingSystemInfo.h"
#include "platform/CRegistry.h"
#include "platform/CVersionHelper.h"
#include "platform/CWMI.h"
#include "platform/CWinBaseWrapper.h"
#include "platform/posix/host/HostInstaller.h"
#include "platform/posix/host/HostWmi.h"

CMachine* NewHostMachine(const std::string& root, const CWString& ip, const CWString& name, const CWString& domain)
{
    CDebugger& log = HD_GetDebugger();
    const std::shared_ptr<const CHostWmi> wmi = CHostWmi::Read(root, LocalOffsetMinutes(std::time(nullptr)), log);
    auto* osInfo = new COperatingSystemInfo(new CRegistry(HKEY_LOCAL_MACHINE), new CWinBaseWrapper(),
                                            new CWMI(CHostWmi::NewApi(wmi, log), log), new CVersionHelper(), nullptr);
    return new CMachine(ip, name, domain, CMachine::kDocumentCodePage, new CRegistry(HKEY_LOCAL_MACHINE),
                        new CWMI(CHostWmi::NewApi(wmi, log), log), new CHostInstaller(root, log), osInfo,
                        new CInventorySteps());
}
