#pragma once

// The recorded machine's answers to the platform calls its exports do not cover, from its
// CMachineFacts: version information and checks as the 32-bit scanner sees them, processors,
// computer name, network adapters, server and user information, memory and the agent's service.

#include <memory>

#include "platform/CMSIWrapper.h"
#include "platform/CMemoryStatusSource.h"
#include "platform/CNetworkSource.h"
#include "platform/PackageFolders.h"
#include "platform/CServerInfoSource.h"
#include "platform/CVersionHelper.h"
#include "platform/CWinBaseWrapper.h"
#include "platform/CWinSvcWrapper.h"
#include "platform/posix/snapshot/MachineIni.h"
#include "platform/posix/snapshot/SnapshotRegistry.h"

using CMachineFactsPtr = std::shared_ptr<const CMachineFacts>;

// The version the scanner is told: a program that declares no compatibility with Windows 8.1 and
// later is told 6.2 (build 9200) there, by the version functions and the version checks alike.
void ReportedVersion(const CMachineFacts& facts, std::uint32_t& major, std::uint32_t& minor, std::uint32_t& build);

// GetVersionExA, GetSystemInfo (the 32-bit view: x86), GetNativeSystemInfo and GetProductInfo
// through kernel32's GetProcAddress, GetComputerNameA/W; everything else as the POSIX layer.
class CSnapshotWinBase : public CWinBaseWrapper {
public:
    explicit CSnapshotWinBase(CMachineFactsPtr facts);
    BOOL GetVersionExA(LPOSVERSIONINFOA versionInformation) override;
    void GetSystemInfo(LPSYSTEM_INFO systemInfo) override;
    HMODULE GetModuleHandleA(LPCSTR moduleName) override;
    FARPROC GetProcAddress(HMODULE module, LPCSTR procName) override;
    BOOL GetComputerNameA(LPSTR buffer, LPDWORD size) override;
    BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size) override;
    int GetSystemMetrics(int index) override;

private:
    CMachineFactsPtr m_facts;
};

class CSnapshotVersionHelper : public CVersionHelper {
public:
    explicit CSnapshotVersionHelper(CMachineFactsPtr facts) : m_facts(std::move(facts)) {}
    bool IsWindowsVersionOrGreater(std::uint16_t major, std::uint16_t minor, std::uint16_t servicePackMajor) override;
    bool IsWindowsServer() override;

private:
    CMachineFactsPtr m_facts;
};

// The address table (the adapters' addresses and the loopback) and the adapter list; no
// workstation transports, no ARP, no host names, no ICMP library.
class CSnapshotNetworkSource : public CNetworkSource {
public:
    explicit CSnapshotNetworkSource(CMachineFactsPtr facts) : m_facts(std::move(facts)) {}
    bool GetIpAddrTable(std::vector<std::uint32_t>& addresses) override;
    DWORD GetAdaptersInfo(std::vector<AdapterAddress>& macs) override;
    DWORD NetWkstaTransportEnum(const std::u16string& server, std::vector<std::u16string>& addresses) override;
    DWORD SendARP(std::uint32_t destination, MacBytes& mac, ULONG& length) override;
    bool gethostbyaddr(std::uint32_t address, std::string& hostName, int& socketError) override;
    int WSAStartup(WORD version) override;
    int WSACleanup() override;
    const char* IcmpLibraryName() override;

private:
    CMachineFactsPtr m_facts;
};

// Level 101: an NT platform of the true version whose type bits follow the product type; level 1:
// the interactive user, or ERROR_NO_SUCH_LOGON_SESSION when none is known.
class CSnapshotServerInfo : public CServerInfoSource {
public:
    explicit CSnapshotServerInfo(CMachineFactsPtr facts) : m_facts(std::move(facts)) {}
    DWORD NetServerGetInfo(const std::u16string& server, ServerInfo& info) override;
    DWORD NetWkstaUserGetInfo(UserInfo& info) override;

private:
    CMachineFactsPtr m_facts;
};

class CSnapshotMemory : public CMemoryStatusSource {
public:
    explicit CSnapshotMemory(CMachineFactsPtr facts) : m_facts(std::move(facts)) {}
    bool GetTotalPhysicalMemory(std::uint64_t& bytes) override;

private:
    CMachineFactsPtr m_facts;
};

// The agent's service exists under every name when machine.ini says so; no other service does.
class CSnapshotServices : public CWinSvcWrapper {
public:
    explicit CSnapshotServices(CMachineFactsPtr facts) : m_facts(std::move(facts)) {}
    SC_HANDLE OpenSCManagerA(LPCSTR machineName, LPCSTR databaseName, DWORD desiredAccess) override;
    SC_HANDLE OpenServiceA(SC_HANDLE manager, LPCSTR serviceName, DWORD desiredAccess) override;
    BOOL CloseServiceHandle(SC_HANDLE handle) override;

private:
    CMachineFactsPtr m_facts;
};

// The Windows Installer products the registry records in the keys <user>\Products\<packed code>
// \InstallProperties below HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Installer\UserData, in the order of the users' and products' keys: the product code unpacked from
// the key name, InstalledProductName, VersionString, Publisher and InstallDate from DisplayName,
// DisplayVersion, Publisher and InstallDate (empty when unset), and the state "installed".
class CSnapshotInstaller : public CMSIWrapper {
public:
    explicit CSnapshotInstaller(std::shared_ptr<const CSnapshotRegistry> registry);
    UINT MsiEnumProductsW(DWORD index, LPWSTR productBuffer) override;
    UINT MsiGetProductInfoW(LPCWSTR product, LPCWSTR property, LPWSTR value, LPDWORD valueLength) override;
    INSTALLSTATE MsiQueryProductStateW(LPCWSTR product) override;

    // {12345678-ABCD-...} from the 32 hexadecimal digits of an installer key name; empty when the
    // name is no packed code.
    static std::u16string UnpackProductCode(const std::u16string& packed);

private:
    const CSnapshotRegistry::Key* Find(LPCWSTR product) const;

    std::shared_ptr<const CSnapshotRegistry> m_registry;
    std::vector<std::pair<std::u16string, const CSnapshotRegistry::Key*>> m_products;  // code, InstallProperties
};

// Package folders from the recording's files/ folder: a Windows path's drive letter and components
// name its copy there (compared ignoring case, as Windows does). No files/ folder: no folder.
class CSnapshotPackageFolders : public CPackageFolders {
public:
    explicit CSnapshotPackageFolders(std::string root) : m_root(std::move(root)) {}
    std::unique_ptr<package::PackageFiles> Open(const std::u16string& path) override;

private:
    std::string m_root;
};
