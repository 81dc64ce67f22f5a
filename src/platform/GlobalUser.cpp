#include <atomic>

#include "foundation/ProcessWide.h"
#include "platform/CWMI.h"

namespace {

std::atomic<CUser*> g_user{nullptr};

}  // namespace

CUser& HD_GetUser()
{
    return HD_GetOrMakeProcessWide(g_user, [] { return new CUser(); });
}

CUser* HD_SetUser(CUser* user)
{
    return g_user.exchange(user);
}
