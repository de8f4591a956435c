#pragma once
// The frame files of an animation export and the two helper threads that write them.
//
// In the output folder, per frame N (base name B, normally "Animation"):
//   B-tempframe-NNNNN_W_H_X_Y.tif  the temporary frame: W x H pixels, the frame's alignment point
//                                  on pixel (X, Y) (which may lie outside the image);
//   B-tempframe-NNNNN_0_0_0_0.tif  the provisional temporary frame, only while it is written;
//   B-frame-NNNNN.tif              the final frame, every final frame of one size with every
//                                  alignment pixel on one spot.
// NNNNN is the frame number with at least five digits. A temporary frame with real numbers in its
// name is complete: it is written under the provisional name, flushed to the device and only then
// renamed. The temporary frames are the durable state of an export (an interrupted export resumes
// from them), so a provisional file, which a killed or failed render may leave behind, is never
// taken for a drawn frame: the search for a frame's temporary file passes it over. Once every
// final frame is written they have served: a completed export removes them.

#include "controller/animation/AnimationSettings.h"

#include "document/model/Model.h"

#include "numerics/geometry/Vector2.h"
#include "runtime/encoding/UTFString.h"
#include "runtime/threads/thread_base.h"

#include <cstdint>
#include <memory>

// The last four fields of a temporary frame's name.
struct TempFrameGeometry {
    std::uint32_t width = 0, height = 0;
    std::int32_t x = 0, y = 0;
};

namespace AnimationFrames {

// folder / base + "-tempframe-%05u_%u_%u_%d_%d.tif".
UTF8String TempFramePath(const AnimationOutput& output, std::uint32_t frame, const TempFrameGeometry& geometry);
// folder / base + "-frame-%05u.tif".
UTF8String FinalFramePath(const AnimationOutput& output, std::uint32_t frame);
// Whether the folder holds a temporary frame of `frame` other than the provisional one.
bool TempFrameExists(const AnimationOutput& output, std::uint32_t frame);
// The path of the frame's one temporary frame (provisional files passed over), with the geometry
// its name gives. Formatting::Exception "Could not find animation temp frame ^1 to finalize"
// (none), "Found ^1 occurances of animation temp frame ^2 to finalize.  Expected only 1."
// (several), "Malformed animation temp frame filename: ^1" (a name without the four numbers).
UTF8String FindTempFrame(const AnimationOutput& output, std::uint32_t frame, TempFrameGeometry& geometry);
// Removes every temporary file of `frame`, the provisional one too; a file that cannot be removed
// stays (it is only a frame a later export into the folder recovers).
void RemoveTempFrames(const AnimationOutput& output, std::uint32_t frame) noexcept;
// The geometry a temporary frame's file name (without folder) gives: the text before the last
// "." split at every "_" into five trimmed, non-empty pieces, the last four the width and height
// (unsigned) and x and y (signed); false, with `geometry` untouched, for any other name.
bool ParseTempFrameName(const UTF8String& name, TempFrameGeometry& geometry);
// The pixel of a point `scale` x `points` from the image's corner: halves go up (floor(v + 0.5)).
// Formatting::Exception for a value that is no number or beyond 32 signed bits.
std::int32_t AlignmentPixel(double points, double scale);

}  // namespace AnimationFrames

// The base of both helper threads: the output, the frame number and the failure the run
// recorded. A run records every failure but a cancellation (which ends the thread as cancelled),
// so the controller reads Failed and GetErrorMessage once the thread has ended.
class AnimationHelperThreadBase : public thread_base {
public:
    AnimationHelperThreadBase(AnimationOutput output, std::uint32_t frame) : fOutput(std::move(output)), fFrame(frame) {}
    ~AnimationHelperThreadBase() override;
    bool Failed() const noexcept { return fFailed; }
    UTF8String GetErrorMessage() const { return fMessage; }
    std::uint32_t Frame() const noexcept { return fFrame; }

protected:
    // Runs `work`, recording what it throws; a cancel_exception passes.
    template <class Work>
    void Recorded(Work&& work);
    // Recorded(work(path)), and the file at `path` removed unless the work completed (also when
    // it was cancelled).
    template <class Work>
    void RemovedUnlessDone(const UTF8String& path, Work&& work);

    AnimationOutput fOutput;
    std::uint32_t fFrame;

private:
    bool fFailed = false;
    UTF8String fMessage;
};

// Renders the animation document (its whole page, RGBA with alpha, 8 bits, LZW) at the output's
// scale into the frame's temporary file. A run that fails or is cancelled removes its provisional
// file. The UI thread leaves the document unchanged while this runs.
class ExportRenderFrameThread final : public AnimationHelperThreadBase {
public:
    ExportRenderFrameThread(AnimationOutput output, std::uint32_t frame, std::shared_ptr<Model> document, Vector2 alignment)
        : AnimationHelperThreadBase(std::move(output), frame), fDocument(std::move(document)), fAlignment(alignment) {}
    ~ExportRenderFrameThread() override;

protected:
    void run() override;

private:
    void Render(const UTF8String& provisional);

    std::shared_ptr<Model> fDocument;
    Vector2 fAlignment;  // document points
};

// Copies the frame's temporary frame into its final frame of the common size, shifted so that
// its alignment pixel lands on the final frame's; the rest is transparent (white for a temporary
// frame without alpha). The temporary frame stays; a final frame left unfinished by a failure or
// a cancellation is removed.
class FinalizeFrameThread final : public AnimationHelperThreadBase {
public:
    struct FinalFrame {
        std::int32_t width = 0, height = 0, x = 0, y = 0;
    };
    FinalizeFrameThread(AnimationOutput output, std::uint32_t frame, FinalFrame final)
        : AnimationHelperThreadBase(std::move(output), frame), fFinal(final) {}
    ~FinalizeFrameThread() override;

protected:
    void run() override;

private:
    void Finalize();

    FinalFrame fFinal;
};
