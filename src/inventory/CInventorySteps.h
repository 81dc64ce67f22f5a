#pragma once

#include <cstdint>

#include "document/CMachineSteps.h"
#include "foundation/CWString.h"

class CMachine;

// The numeric section key of the WMI catalogue row being read; the hardware callback names items
// by it. It keeps the last numbered row's value after a scan.
extern int32_t g_currentHardwareType;

// The inventory's collection steps for a machine record: the registry passes with the installed
// software, the WMI query catalogue with the hardware items and hot fixes, and the Windows
// Installer products.
class CInventorySteps : public CMachineSteps {
public:
    CInventorySteps() = default;
    ~CInventorySteps() override;

    CInventorySteps(const CInventorySteps&) = delete;
    CInventorySteps& operator=(const CInventorySteps&) = delete;

    // ---- WMI catalogue ----
    // Property callbacks of the catalogue rows; the context is the machine. Always true.
    static bool GeneralCallback(const CWString& name, const CWString& value, void* machine);
    static bool SystemSerialCallback(const CWString& name, const CWString& value, void* machine);
    static bool HardwareItemCallback(const CWString& name, const CWString& value, void* machine);

    // `OS` and the operating system as an installed product.
    static void SetOperatingSystemName(CMachine& machine, const CWString& name);
};
