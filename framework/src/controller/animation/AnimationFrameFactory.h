#pragma once
// What frame N of an animation shows: the blend of the export's two maps at the frame's weight,
// alone in the animation document on a page fitted to it, with the frame's alignment point.

#include "controller/animation/AnimationSettings.h"
#include "controller/documents/DocumentController.h"

#include "numerics/geometry/Vector2.h"
#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <exception>

// The document controller of the animation document: its commands record their failures instead
// of queueing them for the frame window; the first failure's text is kept (a later one replaces it).
class AnimationDocumentController final : public DocumentController {
public:
    using DocumentController::DocumentController;
    void ReportError(const std::exception& error) override;
    void ReportUnknownError() override;
    bool Failed() const noexcept { return fFailed; }
    const UTF8String& Message() const noexcept { return fMessage; }

private:
    bool fFailed = false;
    UTF8String fMessage;
};

class IAnimationFrameFactory {
public:
    virtual ~IAnimationFrameFactory() = default;
    virtual std::uint32_t FrameCount() const = 0;
    // Builds frame `frame` (1 to FrameCount) in the controller's document, which the caller has
    // emptied, and sets `alignment` (document points). Throws on failure; failures of the
    // document commands are recorded in `controller` instead. The result means nothing.
    virtual bool MakeFrame(AnimationDocumentController& controller, std::uint32_t frame, Vector2& alignment) = 0;
};

class AnimationFrameFactory final : public IAnimationFrameFactory {
public:
    // `settings` is not owned and must outlive the factory.
    explicit AnimationFrameFactory(const AnimationSettings* settings) : fSettings(settings) {}

    // The blend weight of frame N of C: (N - 1) / (C - 1) x (end - start) + start; frame 1 has
    // the start weight and frame C exactly the end weight.
    static double FrameWeight(std::uint32_t frame, std::uint32_t count, double start, double end);

    std::uint32_t FrameCount() const override { return fSettings->frameCount; }
    // The weight outside 0 to 1 throws IntRangeError (0 below, 1 above); the blend's errors pass;
    // "Falied to create blended projection map for animation frame" when the front member is no
    // map; "Failed to map alignment point for frame ^1" when the geographic alignment point is
    // not on the blended map. A refused page fit is recorded in `controller` and the alignment
    // point still set.
    bool MakeFrame(AnimationDocumentController& controller, std::uint32_t frame, Vector2& alignment) override;

private:
    const AnimationSettings* fSettings;
};
