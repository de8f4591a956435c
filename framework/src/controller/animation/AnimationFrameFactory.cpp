#include "controller/animation/AnimationFrameFactory.h"

#include "controller/documents/PageItemAccess.h"

#include "map/blend/MapBlend.h"

#include "numerics/geometry/IntRange.h"
#include "numerics/geometry/Spherical.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"

void AnimationDocumentController::ReportError(const std::exception& error) {
    fFailed = true;
    try {
        fMessage = UTF8String(error.what());
    } catch (...) {
    }
}

void AnimationDocumentController::ReportUnknownError() {
    fFailed = true;
    try {
        fMessage = UTF8String("Unknown exception (not a std::exception)");
    } catch (...) {
    }
}

double AnimationFrameFactory::FrameWeight(std::uint32_t frame, std::uint32_t count, double start, double end) {
    // The last frame takes the end weight itself: the formula can miss it by a rounding error,
    // and an end weight of 1 must give the second map, not a blend just short of it.
    if (frame == count) return end;
    const std::uint32_t steps = frame - 1, span = count - 1;
    return double(steps) / double(span) * (end - start) + start;
}

bool AnimationFrameFactory::MakeFrame(AnimationDocumentController& controller, std::uint32_t frame, Vector2& alignment) {
    const AnimationSettings& s = *fSettings;
    const double t = FrameWeight(frame, s.frameCount, s.startWeight, s.endWeight);
    if (t < 0) throw IntRangeError(IntRangeError::kUnderflow);
    if (t > 1) throw IntRangeError(IntRangeError::kOverflow);

    const auto blended = BlendedProjection::BlendMaps(*s.firstMap->GetDescriptor(), *s.secondMap->GetDescriptor(), t);
    controller.AddMapWithSettings(blended);
    if (controller.Failed()) return false;

    const auto top = PageItems::TopGroup(controller.LockModel());
    const auto map = top->ChildCount() ? std::dynamic_pointer_cast<MapPageItem>(top->GetChild(0)) : nullptr;
    if (!map) throw Formatting::Exception("Falied to create blended projection map for animation frame");

    // A refusal is recorded in the controller; the export reports it once this returns.
    controller.SizeDocumentToContent(0);

    const Rect2 bounds = map->Bounds();
    alignment = Vector2((bounds.x0 + bounds.x1) / 2, (bounds.y0 + bounds.y1) / 2);
    if (s.alignment == AnimationSettings::kAlignGeographicPoint) {
        const Spherical point(s.alignLatitude * lum::kRadiansPerDegree, s.alignLongitude * lum::kRadiansPerDegree, 0);
        Vector2 mapped;
        if (!map->GeographicToPage(point, mapped))
            throw Formatting::Exception(UTF8String("Failed to map alignment point for frame ^1"), Formatting::Unsigned(frame));
        alignment = mapped;
    }
    return true;
}
