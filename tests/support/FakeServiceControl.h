#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "platform/CWinSvcWrapper.h"

// A service control manager holding the named services. It records the access asked for, counts
// open handles and can refuse to open.
class FakeServiceControl : public CWinSvcWrapper {
public:
    struct State {
        std::set<std::string> services;
        bool managerOpens = true;
        DWORD managerAccess = 0;
        DWORD serviceAccess = 0;
        int openHandles = 0;
        int serviceOpens = 0;
    };

    explicit FakeServiceControl(State& state) : m_state(state) {}

    SC_HANDLE OpenSCManagerA(LPCSTR machine, LPCSTR, DWORD access) override
    {
        m_state.managerAccess = access;
        if (!m_state.managerOpens || (machine && *machine))
            return nullptr;
        ++m_state.openHandles;
        return Handle(1);
    }
    SC_HANDLE OpenServiceA(SC_HANDLE manager, LPCSTR name, DWORD access) override
    {
        ++m_state.serviceOpens;
        m_state.serviceAccess = access;
        if (manager != Handle(1) || !name || !m_state.services.count(name))
            return nullptr;
        ++m_state.openHandles;
        return Handle(2);
    }
    BOOL CloseServiceHandle(SC_HANDLE handle) override
    {
        if (handle != Handle(1) && handle != Handle(2))
            return FALSE;
        --m_state.openHandles;
        return TRUE;
    }

private:
    static SC_HANDLE Handle(std::uintptr_t n) { return reinterpret_cast<SC_HANDLE>(n); }
    State& m_state;
};
