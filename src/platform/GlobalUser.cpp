#include <atomic>

#include "platform/CWMI.h"

namespace {

std::atomic<CUser*> g_user{nullptr};

}  // namespace

CUser& HD_GetUser()
{
    CUser* user = g_user.load();
    if (user != nullptr)
        return *user;
    auto* created = new CUser();
    if (g_user.compare_exchange_strong(user, created))
        return *created;
    delete created;  // another thread was first
    return *user;
}

CUser* HD_SetUser(CUser* user)
{
    return g_user.exchange(user);
}
