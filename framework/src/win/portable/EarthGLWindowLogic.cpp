/*
 * Turns mouse presses, drags and timer ticks into orientation and selection requests, and paints
 * the resulting view. An orientation request goes out through fNavRequest, by default this object,
 * whose OrientationChanged sets the globes and asks for a repaint. A press chooses between pad,
 * selection, re-centring and rotation, and the state it leaves steers MouseMove and TimerTick
 * until ButtonUp. A null fStyle marks the overlay as stale; the next Paint rebuilds it, since
 * textures need a renderer.
 */
#include "win/portable/EarthGLWindowLogic.h"

#include "win/portable/RegionPredicates.h"

#include "runtime/math/Constants.h"

using namespace EarthGLCore;

EarthGLWindowLogic::EarthGLWindowLogic(std::function<void()> invalidate) : fInvalidate(std::move(invalidate)) {
    SetViewMode(kOneGlobe);
}

// Fresh globes start at orientation 0, 0, 0, so OrientationChanged has to follow to restore a view
// and set a pair to opposite sides. The style is kept, as one overlay serves every mode.
void EarthGLWindowLogic::SetViewMode(int mode) {
    fViewMode = mode;
    fFrontGlobe.reset();
    fBackGlobe.reset();
    if (mode == kOneGlobe || mode == kTwoGlobes) fFrontGlobe.emplace();
    if (mode == kTwoGlobes) fBackGlobe.emplace();
    Invalidate();
}

void EarthGLWindowLogic::SetViewType(int type) {
    fViewType = type;
    InvalidateOverlay();
}

void EarthGLWindowLogic::SetRegions(std::shared_ptr<IInRegion> first, std::shared_ptr<IInRegion> second) {
    fFirstRegion = std::move(first);
    fSecondRegion = std::move(second);
    InvalidateOverlay();
}

void EarthGLWindowLogic::InvalidateOverlay() {
    fStyle.reset();
    fOverlayPixels.clear();
    Invalidate();
}

void EarthGLWindowLogic::OrientationChanged(double latitude, double longitude, double rotation) {
    if (fFrontGlobe) fFrontGlobe->SetOrientation(latitude, longitude, rotation);
    // A front at (40, 10, 15) degrees gives a back at (-40, 190, -15).
    if (fBackGlobe) fBackGlobe->SetOrientation(-latitude, longitude + lum::kPi, -rotation);
    Invalidate();
}

const Globe& EarthGLWindowLogic::ActiveGlobe() const {
    return fActiveGlobe == 1 && fBackGlobe ? *fBackGlobe : *fFrontGlobe;
}

void EarthGLWindowLogic::RequestActive(double latitude, double longitude, double rotation) {
    // Requests speak of the front globe, so this undoes the back globe's mapping: (-40, 190, -15)
    // degrees asks for (40, 10, 15).
    if (fActiveGlobe == 1) fNavRequest->OrientationChanged(-latitude, longitude - lum::kPi, -rotation);
    else fNavRequest->OrientationChanged(latitude, longitude, rotation);
}

// Steps the front globe even when two are shown; the back one follows in OrientationChanged. The
// angles are read afresh each time, so refused steps do not pile up.
void EarthGLWindowLogic::PadStepNow() {
    if (!fFrontGlobe) return;
    double latitude = fFrontGlobe->Latitude(), longitude = fFrontGlobe->Longitude(), rotation = fFrontGlobe->Rotation();
    PadStep(fPadButton, latitude, longitude, rotation);
    fNavRequest->OrientationChanged(latitude, longitude, rotation);
}

bool EarthGLWindowLogic::ButtonDown(int x, int y, int width, int height, unsigned modifiers) {
    fButtonDown = true;
    fHaveLast = false;
    if (fViewMode == kFlatMap) {
        if (fSelectionRequest) {
            double latitude, longitude;
            FlatMapPickAt(x, y, width, height, latitude, longitude);
            fSelecting = true;
            fSelectionRequest->SelectionStart(latitude, longitude);
        }
        return false;
    }
    // Tested before the globes, so a press on the pad neither selects nor rotates. The first step
    // is immediate; the timer brings the later ones.
    if (const int button = PadButtonAt(x, y)) {
        fPadButton = button;
        PadStepNow();
        fRepeating = true;
        fRepeatDelay = kRepeatDelayTicks;
        return true;
    }
    const DiscPoint p = DiscPointAt(x, y, width, height, fViewMode == kTwoGlobes);
    fActiveGlobe = p.globe;
    // With two globes a plain press on a disc selects, and a modifier lets it fall through to
    // re-centring. A single globe re-centres whatever the modifiers.
    if (fViewMode == kTwoGlobes && modifiers == 0 && p.OnGlobe()) {
        if (fSelectionRequest) {
            const Globe& globe = ActiveGlobe();
            double latitude, longitude;
            PickAt(p, globe.Latitude(), globe.Longitude(), globe.Rotation(), latitude, longitude);
            fSelecting = true;
            fSelectionRequest->SelectionStart(latitude, longitude);
        }
        return false;
    }
    const Globe& globe = ActiveGlobe();
    if (p.OnGlobe()) {
        double latitude, longitude;
        PickAt(p, globe.Latitude(), globe.Longitude(), globe.Rotation(), latitude, longitude);
        fRotating = false;
        // The active globe's orientation, read before the request changes it.
        const double rotation = globe.Rotation();
        if (fActiveGlobe == 1) fNavRequest->OrientationChanged(-latitude, longitude - lum::kPi, -rotation);
        else fNavRequest->OrientationChanged(latitude, longitude, rotation);
    } else {
        fDragStartRotation = globe.Rotation();
        fDragStartU = p.u;
        fDragStartV = p.v;
        fRotating = true;
    }
    return false;
}

void EarthGLWindowLogic::MouseMove(int x, int y, int width, int height) {
    // ButtonDown clears fHaveLast, so the first move after a press counts even where the last drag
    // ended.
    if (!fButtonDown || (fHaveLast && x == fLastX && y == fLastY)) return;
    fHaveLast = true;
    fLastX = x;
    fLastY = y;
    if (fRotating && fFrontGlobe) {
        DiscPoint p = DiscPointAt(x, y, width, height, fViewMode == kTwoGlobes);
        // At width 800 a unit is 160 pixels and the centres lie 400 apart, so a drag from the left
        // globe to the right one's centre gets u = 0 + 2.5.
        if (p.globe != fActiveGlobe) {
            // The drag turns about the globe it started on: u measured from that globe's centre,
            // half the window (a cell of 0.8 x W / 4 per unit) away.
            p.u += (p.globe - fActiveGlobe) * (width / 2.0) / (kSphereRadius * width / 4.0);
            p.globe = fActiveGlobe;
        }
        // The exact centre gives no direction to measure an angle from. Elsewhere the rotation is
        // worked out from the drag's start, so rounding does not build up from move to move.
        if (p.u != 0 || p.v != 0) {
            const Globe& globe = ActiveGlobe();
            RequestActive(globe.Latitude(), globe.Longitude(),
                          DragRotation(fDragStartRotation, fDragStartU, fDragStartV, p.u, p.v));
        }
    }
    if (fSelecting && fSelectionRequest) {
        double latitude, longitude;
        if (fViewMode == kTwoGlobes) {
            const DiscPoint p = DiscPointAt(x, y, width, height, true);
            // Moves off the disc or onto the other globe send nothing, which leaves the selection
            // at its last point.
            if (p.globe == fActiveGlobe && p.OnGlobe()) {
                const Globe& globe = ActiveGlobe();
                PickAt(p, globe.Latitude(), globe.Longitude(), globe.Rotation(), latitude, longitude);
                fSelectionRequest->SelectionDrag(latitude, longitude);
            }
        } else if (fViewMode == kFlatMap) {
            FlatMapPickAt(x, y, width, height, latitude, longitude);
            fSelectionRequest->SelectionDrag(latitude, longitude);
        }
    }
}

bool EarthGLWindowLogic::ButtonUp() {
    fButtonDown = false;
    const bool stop = fRepeating;
    fRepeating = false;
    fPadButton = 0;
    if (fSelecting && fSelectionRequest) fSelectionRequest->SelectionEnd();
    fSelecting = false;
    fRotating = false;
    return stop;
}

void EarthGLWindowLogic::TimerTick() {
    if (!fRepeating) return;
    // From a delay of 10, ten ticks count down and the eleventh steps: 275 ms after the timer
    // starts.
    if (fRepeatDelay > 0) --fRepeatDelay;
    else PadStepNow();
}

void EarthGLWindowLogic::PrepareOverlay(IRenderer& renderer, const Pictures& pictures) {
    const auto& base = fViewType == kPolitical ? pictures.political : pictures.physiographic;
    fOverlayTexture.reset();
    // Guards the raw pixel reads below. The factors are widened first because 32768 x 16384 x 4 is
    // 2^31, too large for a 32-bit int.
    const auto whole = [](const std::shared_ptr<const LoadedTexture>& picture) {
        return picture && picture->width > 0 && picture->height > 0 &&
               picture->pixels.size() >= std::size_t(picture->width) * std::size_t(picture->height) * 4;
    };
    if (whole(base)) {
        static const auto everything = std::make_shared<InEverything>();
        const IInRegion& first = fFirstRegion ? *fFirstRegion : *everything;
        const IInRegion& second = fSecondRegion ? *fSecondRegion : *everything;
        // Copied whole because ComposeOverlay leaves the alpha bytes unwritten.
        fOverlayPixels = base->pixels;
        fStyle = fViewType == kPolitical ? MakePoliticalStyle(nullptr) : MakePhysiographicStyle(nullptr);
        ComposeOverlay(fOverlayPixels.data(), base->pixels.data(), base->width, base->height, base->width * 4, *fStyle,
                       first, second);
        fOverlayTexture = renderer.CreateTexture(base->width, base->height, fOverlayPixels.data());
        // The style refers to the texture weakly; fOverlayTexture is what keeps it alive.
        fStyle->texture = fOverlayTexture;
        ++fOverlayBuilds;
    } else {
        // A style is set even without a picture, so Paint does not come back here until it is
        // dropped.
        fStyle = fViewType == kPolitical ? MakePoliticalStyle(nullptr) : MakePhysiographicStyle(nullptr);
    }
    if (!fPadTexture && whole(pictures.pad))
        fPadTexture = renderer.CreateTexture(pictures.pad->width, pictures.pad->height, pictures.pad->pixels.data());
}

void EarthGLWindowLogic::Paint(IRenderer& renderer, int width, int height, const Pictures& pictures) {
    if (!fStyle) PrepareOverlay(renderer, pictures);
    // Only the single globe shows the crosshair (the style outlives a change of mode).
    Style style = *fStyle;
    if (fViewMode != kOneGlobe) style.crosshair = {0, 0, 0, 0};
    switch (fViewMode) {
    case kOneGlobe:
        if (fFrontGlobe) fFrontGlobe->Draw(renderer, style, nullptr, true);
        DrawWidget(renderer, fPadTexture.get(), width, height);
        break;
    case kTwoGlobes: {
        // Column-major, with the x shift at index 12: the left sphere spans -0.8 x 0.5 - 0.5 =
        // -0.9 to -0.1. The -1 flips z as kFlipZ does.
        Matrix4 left{0.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, -0.5, 0, 0, 1};
        Matrix4 right = left;
        right[12] = 0.5;
        if (fFrontGlobe) fFrontGlobe->Draw(renderer, style, &left, true);
        // Drawn without clearing, to keep the left globe.
        if (fBackGlobe) fBackGlobe->Draw(renderer, style, &right, false);
        DrawWidget(renderer, fPadTexture.get(), width, height);
        break;
    }
    default: DrawFlatMap(renderer, style); break;
    }
}

void EarthGLWindowLogic::ReleaseTextures() {
    // Were the style kept, Paint would skip PrepareOverlay and the textures would not be made
    // again.
    fStyle.reset();
    fOverlayTexture.reset();
    fPadTexture.reset();
}
