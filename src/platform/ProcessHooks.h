#pragma once

// Process-wide facilities of the platform that the program entry sets up.

// COM for the whole process: initialised in the multithreaded apartment and, when that worked,
// given process-wide security that lets WMI impersonate the caller. Undone on destruction. The
// POSIX layer has no COM and does nothing.
class CComGuard {
public:
    CComGuard();
    ~CComGuard();
    CComGuard(const CComGuard&) = delete;
    CComGuard& operator=(const CComGuard&) = delete;

    bool IsInitialised() const { return m_initialised; }

private:
    bool m_initialised = false;
};

// Makes the run-time library call `report` when one of its functions is handed an invalid
// parameter, and then lets that function return its error to the caller instead of ending the
// process. Nothing to do where the run-time has no such hook.
void HD_InstallInvalidParameterHandler(void (*report)());
