/*
 * Hands out one process-wide mutex and ties its ownership to a scope, where fHeld keeps a Lock
 * from releasing it twice.
 */
#include "document/threadrendered/RenderMutex.h"

#include "runtime/threads/WaitForEvent.h"

platform::Mutex& RenderMutex::Get() noexcept {
    static platform::Mutex mutex;
    return mutex;
}

RenderMutex::Lock::Lock() {
    Thread::WaitForEvent(Get());
    fHeld = true;
}

RenderMutex::Lock::~Lock() { Release(); }

void RenderMutex::Lock::Release() noexcept {
    if (fHeld) Get().Release();
    fHeld = false;
}
