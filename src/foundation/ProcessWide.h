#pragma once

#include <atomic>

// The process-wide object held in `slot`, made with `make()` on first use unless one was set
// before. Threads that ask at once all get the same object: the first to store its own wins.
// The others' objects are deleted, unless `deleteIfBeaten` is false (an object whose own thread
// already runs must stay).
template <typename T, typename Make>
T& HD_GetOrMakeProcessWide(std::atomic<T*>& slot, Make make, bool deleteIfBeaten = true)
{
    T* current = slot.load();
    if (current != nullptr)
        return *current;
    T* created = make();
    if (slot.compare_exchange_strong(current, created))
        return *created;
    if (deleteIfBeaten)
        delete created;
    return *current;
}
