#include "document/threadrendered/RenderMutex.h"

#include "runtime/threads/WaitForEvent.h"

platform::Mutex& RenderMutex::Get() noexcept {
    static platform::Mutex mutex;
    return mutex;
}

RenderMutex::Lock::Lock() { Thread::WaitForEvent(Get()); }

RenderMutex::Lock::~Lock() { Get().Release(); }
