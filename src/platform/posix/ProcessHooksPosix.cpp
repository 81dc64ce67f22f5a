#include "platform/ProcessHooks.h"

// No COM and no invalid-parameter hook in the POSIX run-time.
CComGuard::CComGuard() = default;

CComGuard::~CComGuard() = default;

void HD_InstallInvalidParameterHandler(void (*)()) {}
