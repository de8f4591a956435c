#pragma once
// The globe window without a window system: its view modes (one globe, a globe with its
// antipodal view beside it, the flat map), the shaded overlay it rebuilds when the regions, the
// view type or the style change, the navigation pad with its repeat, clicks that re-centre or
// start a selection, and drags that rotate the view or extend a selection. The window (Winelib)
// owns one, hands it the mouse, the timer and its size, and replays what Paint draws on its
// OpenGL context; tests and dialogs without windows drive it directly. Plain types only. Angles
// in radians; client pixels with y down. UI thread only.

#include "win/portable/EarthGLCore.h"

#include <functional>
#include <memory>
#include <optional>

// The view is to become this orientation. The window answers it itself; an owner that follows or
// vetoes navigation registers instead and forwards to the window's own answer.
class IEarthGLWindowNavRequest {
public:
    virtual ~IEarthGLWindowNavRequest() = default;
    virtual void OrientationChanged(double latitude, double longitude, double rotation) = 0;
};

// A selection dragged on the globe or the flat map: points in radians, whole degrees.
class IEarthGLWindowSelectionRequest {
public:
    virtual ~IEarthGLWindowSelectionRequest() = default;
    virtual void SelectionStart(double latitude, double longitude) = 0;
    virtual void SelectionDrag(double latitude, double longitude) = 0;
    virtual void SelectionEnd() = 0;
};

namespace EarthGLCore {

// The three pictures the globe shows, loaded once a process; any may be missing (null).
struct Pictures {
    std::shared_ptr<const LoadedTexture> physiographic, political, pad;
};

}  // namespace EarthGLCore

class EarthGLWindowLogic final : public IEarthGLWindowNavRequest {
public:
    enum ViewMode : int { kOneGlobe = 0, kTwoGlobes = 1, kFlatMap = 2 };
    enum ViewType : int { kPhysiographic = 0, kPolitical = 1 };
    // Modifier keys as the core reports them.
    static constexpr unsigned kShift = 1, kControl = 2, kAlt = 4;
    // The pad's repeat timer: its id and period, and the ticks waited before repeating.
    static constexpr int kRepeatTimer = 1, kRepeatMilliseconds = 25, kRepeatDelayTicks = 10;

    // `invalidate` asks the window to repaint (it may be empty).
    explicit EarthGLWindowLogic(std::function<void()> invalidate = {});
    EarthGLWindowLogic(const EarthGLWindowLogic&) = delete;
    EarthGLWindowLogic& operator=(const EarthGLWindowLogic&) = delete;

    void SetViewMode(int mode);
    int ViewModeValue() const { return fViewMode; }
    void SetViewType(int type);
    int ViewTypeValue() const { return fViewType; }
    // Null regions shade nothing (as everything inside).
    void SetRegions(std::shared_ptr<EarthGLCore::IInRegion> first, std::shared_ptr<EarthGLCore::IInRegion> second);
    // Drops the style and the overlay; the next paint rebuilds them.
    void InvalidateOverlay();
    // Null gives navigation back to the window itself.
    void SetNavRequest(IEarthGLWindowNavRequest* request) { fNavRequest = request ? request : this; }
    void SetSelectionRequest(IEarthGLWindowSelectionRequest* request) { fSelectionRequest = request; }
    // The front globe takes (latitude, longitude, rotation), the back globe their antipodal view.
    void OrientationChanged(double latitude, double longitude, double rotation) override;

    // The mouse, in client pixels of a width x height window, `modifiers` as above. ButtonDown
    // answers whether the repeat timer is to start, ButtonUp whether it is to stop.
    bool ButtonDown(int x, int y, int width, int height, unsigned modifiers);
    void MouseMove(int x, int y, int width, int height);
    bool ButtonUp();
    void TimerTick();

    // Builds the overlay when it was dropped (textures through `renderer`), then draws the view
    // into a width x height viewport. Without a picture the globe is drawn with its lines alone.
    void Paint(EarthGLCore::IRenderer& renderer, int width, int height, const EarthGLCore::Pictures& pictures);
    // Forgets every texture (the window's context goes away first).
    void ReleaseTextures();

    const EarthGLCore::Globe* FrontGlobe() const { return fFrontGlobe ? &*fFrontGlobe : nullptr; }
    const EarthGLCore::Globe* BackGlobe() const { return fBackGlobe ? &*fBackGlobe : nullptr; }
    const EarthGLCore::Style* CurrentStyle() const { return fStyle.get(); }
    const std::shared_ptr<EarthGLCore::IInRegion>& FirstRegion() const { return fFirstRegion; }
    const std::shared_ptr<EarthGLCore::IInRegion>& SecondRegion() const { return fSecondRegion; }
    // The composed overlay (RGBA, the base picture's size), empty until a paint built it.
    const std::vector<std::uint8_t>& OverlayPixels() const { return fOverlayPixels; }
    bool Repeating() const { return fRepeating; }
    bool Selecting() const { return fSelecting; }
    bool Rotating() const { return fRotating; }
    int PadButton() const { return fPadButton; }
    int OverlayBuilds() const { return fOverlayBuilds; }

private:
    void Invalidate() const {
        if (fInvalidate) fInvalidate();
    }
    void PadStepNow();
    void PrepareOverlay(EarthGLCore::IRenderer& renderer, const EarthGLCore::Pictures& pictures);
    const EarthGLCore::Globe& ActiveGlobe() const;
    // Asks for the active globe's new orientation, the back globe's given as its antipodal view.
    void RequestActive(double latitude, double longitude, double rotation);

    std::function<void()> fInvalidate;
    IEarthGLWindowNavRequest* fNavRequest = this;
    IEarthGLWindowSelectionRequest* fSelectionRequest = nullptr;
    bool fSelecting = false;
    bool fRotating = false;
    int fViewType = kPhysiographic;
    int fViewMode = kOneGlobe;
    int fActiveGlobe = 0;
    bool fRepeating = false;
    int fRepeatDelay = 0;
    int fPadButton = 0;
    double fDragStartRotation = 0, fDragStartU = 0, fDragStartV = 0;
    std::shared_ptr<EarthGLCore::Style> fStyle;
    std::optional<EarthGLCore::Globe> fFrontGlobe, fBackGlobe;
    std::vector<std::uint8_t> fOverlayPixels;
    std::shared_ptr<EarthGLCore::IInRegion> fFirstRegion, fSecondRegion;
    std::shared_ptr<EarthGLCore::Texture> fPadTexture, fOverlayTexture;
    bool fButtonDown = false;
    int fLastX = -1, fLastY = -1;
    bool fHaveLast = false;
    int fOverlayBuilds = 0;
};
