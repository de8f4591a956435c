#pragma once
// The thread the error path shows its boxes on: one of its own, so that a box appears even while
// the user-interface thread waits. It stands on the native threads alone, because the program's
// thread objects report their own failures through this folder's error queue.

namespace ErrorMessages {

// Runs show(context) on a new thread and waits for it to end. When no thread can be started,
// posts "Cannot start a thread" and returns without running it.
void ShowOnOwnThread(void (*show)(void*), void* context);

}  // namespace ErrorMessages
