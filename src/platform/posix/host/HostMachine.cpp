#include "platform/posix/host/HostMachine.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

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

namespace {

// The inventory's steps as they apply to a Linux host.
class CHostInventorySteps : public CInventorySteps {
public:
    explicit CHostInventorySteps(std::optional<std::uint64_t> memTotal) : m_memTotal(memTotal) {}

    // Windows' server and workstation facts and its version numbers do not apply: the host's
    // WMI answers give its name, version and domain.
    void GetDomainRoleAndOSVersion(CMachine&) override {}

    // There is no registry to scan (no uninstall entries, agent key, Internet Explorer or product
    // keys); the package database is the whole software list, read with the WMI rows.
    bool ScanRegistry(CMachine&) override { return false; }

    // TotalPhysicalMemory is the memory the host reports, as Windows reports its usable memory:
    // the modules' sum would be there for root only (the SMBIOS table is root's), and one host
    // would give two documents. The module items keep their installed sizes.
    bool ScanWMI(CMachine& machine) override
    {
        const bool read = CInventorySteps::ScanWMI(machine);
        if (m_memTotal && *m_memTotal > 0)
            machine.SetMachineAttribute(CWString("TotalPhysicalMemory"),
                                        CWString(static_cast<unsigned long long>(*m_memTotal)));
        return read;
    }

private:
    std::optional<std::uint64_t> m_memTotal;
};

} // namespace

CMachine* NewHostMachine(const std::string& root, const CWString& ip, const CWString& name, const CWString& domain)
{
    CDebugger& log = HD_GetDebugger();
    const std::shared_ptr<const CHostWmi> wmi = CHostWmi::Read(root, LocalOffsetMinutes(std::time(nullptr)), log);
    auto* osInfo = new COperatingSystemInfo(new CRegistry(HKEY_LOCAL_MACHINE), new CWinBaseWrapper(),
                                            new CWMI(CHostWmi::NewApi(wmi, log), log), new CVersionHelper(), nullptr);
    auto* installer = new CHostInstaller(root, log);
    // What the run read, beside what it could not: the sources' own lines say that.
    const std::string listed =
        "CHostInstaller lists " + std::to_string(installer->Products().size()) + " installed packages";
    log.Write(listed.c_str());
    return new CMachine(ip, name, domain, CMachine::kDocumentCodePage, new CRegistry(HKEY_LOCAL_MACHINE),
                        new CWMI(CHostWmi::NewApi(wmi, log), log), installer, osInfo,
                        new CHostInventorySteps(wmi->MemTotal()));
}
