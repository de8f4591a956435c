#pragma once
// Work that is a function over the indices 0 .. count-1 (bands of rows, stretches of columns, a
// few independent streams), run as the index tasks of one job on the process's worker pool while
// the calling thread waits and takes its share.

#include <cstddef>
#include <functional>

// Runs function(i) for every index and returns once all have run. The job reports nothing into
// the calling thread's progress fraction (which its caller may be counting by other steps). An
// exception other than cancel_exception thrown by a task is thrown here, the first one only, as
// if from one thread; cancel_exception when the calling thread or a task is cancelled.
void RunIndexedTasks(std::size_t count, const std::function<void(std::size_t index)>& function);
// As above, with `meanwhile` run on the calling thread once the tasks have started, before it
// waits and takes its share: work of its own that the tasks do not wait for (it may run further
// jobs). An exception from `meanwhile` cancels the tasks that have not started, waits for those in
// flight, and is thrown here.
void RunIndexedTasks(std::size_t count, const std::function<void(std::size_t index)>& function,
                     const std::function<void()>& meanwhile);
