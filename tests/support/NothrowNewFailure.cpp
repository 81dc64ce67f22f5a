#include "support/NothrowNewFailure.h"

#include <new>

namespace {
thread_local bool t_fail = false;
}

ScopedNothrowNewFailure::ScopedNothrowNewFailure()
{
    t_fail = true;
}

ScopedNothrowNewFailure::~ScopedNothrowNewFailure()
{
    t_fail = false;
}

// Otherwise the plain operator new, so that the plain operator delete matches what it frees.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (t_fail)
        return nullptr;
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
