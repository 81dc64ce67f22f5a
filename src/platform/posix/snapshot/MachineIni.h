#pragma once

// What a recorded machine's exports do not hold: its computer name, logged-on user, operating-
// system version numbers and product type (for the version checks), architecture, memory, the
// agent's service and its network adapters. machine.ini gives them; whatever it leaves out is
// taken from the WMI dumps where they hold it, else a default, and each such choice is noted once.
//
//   [Machine]
//   ComputerName=LUBIANKA          ; default: Win32_ComputerSystem.Name, Win32_OperatingSystem.CSName
//   Domain=WORKGROUP               ; the interactive user's logon domain; default: Win32_ComputerSystem.Domain
//   UserName=guillaume             ; the interactive user; default: Win32_ComputerSystem.UserName
//   Architecture=x64               ; x86 or x64; default: OSArchitecture, else Wow6432Node in the registry
//   TotalPhysicalMemory=2147483648 ; bytes; default: Win32_ComputerSystem / Win32_OperatingSystem
//   RegistryTime=20200101000000    ; UTC last-write time of every key (yyyymmddHHMMSS)
//   AgentService=1                 ; the agent's Windows service exists (default 0)
//   Processors=4                   ; logical processors; default: Win32_ComputerSystem, Win32_Processor
//   [OperatingSystem]
//   Version=6.1.7601               ; default: Win32_OperatingSystem, else the registry's CurrentVersion
//   ServicePack=1.0
//   CSDVersion=Service Pack 1
//   ProductType=1                  ; 1 workstation, 2 domain controller, 3 server
//   SuiteMask=256
//   Edition=48                     ; GetProductInfo's number (OperatingSystemSKU)
//   ProductName=Windows 7 Professional ; the registry's ProductName where no export holds CurrentVersion
//
// A recording without any operating-system facts (no Version here, no Win32_OperatingSystem dump,
// no CurrentVersion key) is taken for Windows 10 Pro 10.0.19045, edition 48, a workstation, in
// the architecture its registry shows; one line says so, and the keys above set each part.
//   [Adapter1]                     ; Adapter2, ... in the adapter list's order
//   IP=192.168.1.20
//   MAC=00:1A:2B:3C:4D:5E

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/win_types.h"

class CSnapshotRegistry;
class CSnapshotWmi;

struct CMachineFacts {
    struct Adapter {
        std::uint32_t address = 0;  // as the address table holds it: the first part in the lowest byte
        std::array<std::uint8_t, 6> mac{};
    };

    std::u16string computerName;
    std::optional<std::u16string> domain, userName;  // none: no interactive user is known
    std::uint32_t major = 0, minor = 0, build = 0, servicePackMajor = 0, servicePackMinor = 0;
    std::string csdVersion;
    // The registry's ProductName, for a recording whose exports hold no CurrentVersion key; empty:
    // none is added.
    std::u16string productName;
    std::uint32_t productType = 1, suiteMask = 0, edition = 0;
    bool x64 = false;
    bool architectureGiven = false;  // by machine.ini, which then also decides the registry's views
    std::uint32_t processors = 1;
    std::optional<std::uint64_t> totalMemory;
    std::optional<FILETIME> registryTime;
    bool agentService = false;
    std::vector<Adapter> adapters;
    // One line per fact not given by machine.ini: what was taken and from where.
    std::vector<std::string> defaults;

    // machine.ini's text (empty when there is none) and the facts of the exports; CSnapshotError
    // names the line of an unknown section or key or a value that can't be read.
    static CMachineFacts Resolve(const std::string& iniBytes, const std::string& file, const CSnapshotWmi& wmi,
                                 const CSnapshotRegistry& registry);
};
