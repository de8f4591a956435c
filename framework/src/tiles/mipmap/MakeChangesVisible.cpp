/*
 * Alternates updates of an image's reduced levels with waits on a background thread, whose life is
 * tied to a context object: the constructor starts it, and either Finish or the destructor joins
 * it, with fFinished deciding which.
 */
#include "tiles/mipmap/MakeChangesVisible.h"

#include "platform/Threads.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/PreferenceStore.h"
#include "runtime/threads/Cancellation.h"

namespace TiledMipMappedImageUtils {

bool ShowDrawingFrequently() { return PreferenceStore::GetBool(UTF8String("showDrawingFrequently"), true); }

MakeChangesVisibleThread::~MakeChangesVisibleThread() = default;

void MakeChangesVisibleThread::run() {
    try {
        CheckCancelled();
        while (!fStop.load(std::memory_order_relaxed)) {
            fImage->UpdateReducedLevels();
            // Read anew each round, so a changed preference counts from the next wait. 1000 is
            // slept as nine slices of 100 here and a last 100 below; 50 skips the inner loop.
            std::uint32_t milliseconds = ShowDrawingFrequently() ? 50 : 1000;
            while (!fStop.load(std::memory_order_relaxed) && milliseconds > 100) {
                CheckCancelled();
                platform::Sleep(100);
                milliseconds -= 100;
            }
            if (fStop.load(std::memory_order_relaxed)) break;
            CheckCancelled();
            platform::Sleep(milliseconds);
        }
    } catch (const cancel_exception&) {
    } catch (const std::exception& e) {
        ErrorMessages::ReportException(e);
    } catch (...) {
        ErrorMessages::ReportUnknownException();
    }
}

MakeChangesVisibleContextImpl::MakeChangesVisibleContextImpl(std::shared_ptr<ITiledMipMappedImage> image)
    : fImage(image), fThread(std::move(image)) {
    fThread.Start();
    // thread_base has posted why; nothing was started.
    if (!fThread.IsJoinable()) throw Formatting::Exception("Cannot start a thread");
}

MakeChangesVisibleContextImpl::~MakeChangesVisibleContextImpl() {
    if (fFinished) return;
    // Cancel, unlike Stop, also interrupts an update in progress.
    fThread.Cancel();
    fThread.Join();
}

void MakeChangesVisibleContextImpl::Finish() {
    if (fFinished) return;
    // Set before the update below, which may throw: the destructor then leaves the already joined
    // thread alone.
    fFinished = true;
    fThread.Stop();
    fThread.Join();
    fImage->UpdateReducedLevels();
}

}  // namespace TiledMipMappedImageUtils
