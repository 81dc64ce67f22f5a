#include "scan/ProcessObjects.h"

#include "config/CContext.h"
#include "diagnostics/CDebugger.h"
#include "diagnostics/WatchDog.h"
#include "inventory/CComms.h"
#include "inventory/CLocalMachine.h"
#include "platform/CWMI.h"
#include "platform/ProcessHooks.h"

CProcessObjects::CProcessObjects(CLocalMachine* localMachine)
{
    m_com = std::make_unique<CComGuard>();
    m_localMachine = localMachine ? localMachine : new CLocalMachine();
    delete HD_SetLocalMachine(m_localMachine);
    m_user = new CUser();
    delete HD_SetUser(m_user);
    HD_GetDebugger();
    m_sockets = std::make_unique<SocketsStartup>();
    m_icmp = std::make_unique<__ICMP>();
    HD_GetWatchDog();
    m_context = new CContext();
    delete HD_SetContext(m_context);
}

CProcessObjects::~CProcessObjects()
{
    if (HD_SetContext(nullptr) == m_context)
        delete m_context;
    m_icmp.reset();
    m_sockets.reset();
    if (HD_SetUser(nullptr) == m_user)
        delete m_user;
    if (HD_SetLocalMachine(nullptr) == m_localMachine)
        delete m_localMachine;
    m_com.reset();
}
