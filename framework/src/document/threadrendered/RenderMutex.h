#pragma once
// The process-wide render mutex: the placed-image loaders and the vector-art renderer hold it for
// their whole drawing, the map renderer while it draws its raster layer (the work that fills the
// whole worker pool), so that only one of them draws at a time and the others do not compete for
// memory and cores. Created unowned on first use.

#include "platform/Sync.h"

namespace RenderMutex {

// The one mutex of the process.
platform::Mutex& Get() noexcept;

// Takes the mutex for the scope: waits in 10 ms slices, throwing cancel_exception (without the
// mutex) when the calling thread is cancelled; releases it however the scope ends.
class Lock {
public:
    Lock();
    ~Lock();
    // Lets the mutex go before the scope ends; later calls and the destructor then do nothing.
    void Release() noexcept;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    bool fHeld = false;
};

}  // namespace RenderMutex
