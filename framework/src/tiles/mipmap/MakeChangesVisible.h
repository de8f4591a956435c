#pragma once
// Makes a picture appear while it is being drawn: for as long as a MakeChangesVisibleContext
// lives, a background thread updates the mip-mapped image's reduced levels again and again
// (first at once, then every 50 ms, or every second when the preference "showDrawingFrequently"
// is false), so that the needs-painting sets fill up for the views. The producer finishes the
// context when it is done: the thread stops and one last update runs on the producer's thread.
// Destroying an unfinished context cancels and joins the thread without a final update.
//
// The background thread sleeps in slices of at most 100 ms, so a stop or a cancellation takes
// effect within 100 ms of a wait, or at the end of (stop) or the next tile of (cancel) an update.
// An error of a background update is reported once through the error queue and ends the
// background updates; Finish still updates, and a repeated error then reaches the producer.

#include "tiles/mipmap/TiledMipMappedImage.h"

#include "runtime/threads/thread_base.h"

#include <atomic>
#include <memory>

namespace TiledMipMappedImageUtils {

class MakeChangesVisibleThread final : public thread_base {
public:
    explicit MakeChangesVisibleThread(std::shared_ptr<ITiledMipMappedImage> image) : fImage(std::move(image)) {}
    ~MakeChangesVisibleThread() override;
    // Ends the loop after the update or wait in progress.
    void Stop() noexcept { fStop.store(true, std::memory_order_relaxed); }

protected:
    void run() override;

private:
    std::shared_ptr<ITiledMipMappedImage> fImage;
    std::atomic<bool> fStop{false};
};

class MakeChangesVisibleContextImpl {
public:
    // Starts the thread; a failure to start it propagates and leaves nothing running.
    explicit MakeChangesVisibleContextImpl(std::shared_ptr<ITiledMipMappedImage> image);
    ~MakeChangesVisibleContextImpl();
    MakeChangesVisibleContextImpl(const MakeChangesVisibleContextImpl&) = delete;
    MakeChangesVisibleContextImpl& operator=(const MakeChangesVisibleContextImpl&) = delete;
    void Finish();

private:
    bool fFinished = false;  // touched by the producer's thread only
    std::shared_ptr<ITiledMipMappedImage> fImage;
    MakeChangesVisibleThread fThread;
};

class MakeChangesVisibleContext {
public:
    explicit MakeChangesVisibleContext(std::shared_ptr<ITiledMipMappedImage> image)
        : fImpl(std::make_shared<MakeChangesVisibleContextImpl>(std::move(image))) {}
    // Stops and joins the thread, then updates on the caller's thread (whose errors, its own
    // cancellation included, reach the caller). A second call does nothing.
    void Finish() { fImpl->Finish(); }

private:
    std::shared_ptr<MakeChangesVisibleContextImpl> fImpl;
};

// The preference "showDrawingFrequently" (true when unset), read anew on every call.
bool ShowDrawingFrequently();

}  // namespace TiledMipMappedImageUtils
