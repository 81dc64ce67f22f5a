#pragma once

class CMachine;

// The collection steps a machine record runs, in the order the record calls them: two while it
// is built, two in Scan (before the software list is written). The inventory supplies the real
// ones; this base does nothing a step would have to make up: it collects nothing and reports the
// WMI general data as not obtained.
class CMachineSteps {
public:
    CMachineSteps() = default;
    virtual ~CMachineSteps();

    // The computer name, when the record was built without one.
    virtual void LookupName(CMachine& machine);
    // Domain role and operating-system version facts.
    virtual void GetDomainRoleAndOSVersion(CMachine& machine);
    // The registry passes and the Office product key; true when every pass succeeded.
    virtual bool ScanRegistry(CMachine& machine);
    // The WMI catalogue and the installer products; true when the WMI general data was obtained.
    virtual bool ScanWMI(CMachine& machine);
};
