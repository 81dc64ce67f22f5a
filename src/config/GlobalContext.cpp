#include <atomic>

#include "config/CContext.h"

namespace {

std::atomic<CContext*> g_context{nullptr};

}  // namespace

CContext& HD_GetContext()
{
    CContext* context = g_context.load();
    if (context != nullptr)
        return *context;
    auto* created = new CContext();
    if (g_context.compare_exchange_strong(context, created))
        return *created;
    delete created;  // another thread was first
    return *context;
}

CContext* HD_SetContext(CContext* context)
{
    return g_context.exchange(context);
}
