#include <atomic>

#include "config/CContext.h"
#include "foundation/ProcessWide.h"

namespace {

std::atomic<CContext*> g_context{nullptr};

}  // namespace

CContext& HD_GetContext()
{
    return HD_GetOrMakeProcessWide(g_context, [] { return new CContext(); });
}

CContext* HD_SetContext(CContext* context)
{
    return g_context.exchange(context);
}
