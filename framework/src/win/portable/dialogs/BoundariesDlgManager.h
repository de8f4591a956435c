#pragma once
// The Boundaries dialog (template 137): a map's boundary before projection (the whole globe,
// corners, a small circle or boundary XML, fixed to the graticule or moving with the projection
// centre), its cropping after projection (none, an arbitrary rectangle or one of a fixed width to
// height), dragged on a diagram of the projected map, and how the globe looks (preferences
// "earthGLStyle" and "boundaries3D", kept at once, also on Cancel). It reads the caller's input
// and writes the result only on OK; it never touches the document. Core side only; UI thread.
//
// The diagram is a picture over the cropping model, whose sampling runs on a thread of
// its own: the dialog's 20 ms timer polls it and redraws. The globe (the forms' globe window, none
// where the controls make none) shades the boundary and tells the dialog of drags on it; the
// dialog holds it only while open, as the globe's window goes with the dialog's.

#include "win/portable/dialogs/DialogControls.h"
#include "win/portable/BoundaryModels.h"
#include "win/portable/CroppingModel.h"
#include "win/portable/EarthGLWindowLogic.h"
#include "win/portable/dialogs/FormDialogs.h"

#include <functional>
#include <memory>

namespace WinForms {

class BoundariesDlgManager final : public IForm, private IEarthGLWindowSelectionRequest {
public:
    static constexpr int kTemplate = 137;
    enum Control : int {
        kGlobe = IDC_BOUNDARIES_GLOBE, kDiagram = IDC_BOUNDARIES_DIAGRAM,
        kFixedToGraticule = IDC_BOUNDARIES_FIXED_TO_GRATICULE, kMovesWithCenter = IDC_BOUNDARIES_MOVES_WITH_CENTER,
        kUnconstrained = IDC_BOUNDARIES_UNCONSTRAINED, kCorners = IDC_BOUNDARIES_CORNERS,
        kSmallCircle = IDC_BOUNDARIES_SMALL_CIRCLE, kCustom = IDC_BOUNDARIES_CUSTOM,
        kNorth = IDC_BOUNDARIES_NORTH, kSouth = IDC_BOUNDARIES_SOUTH, kWest = IDC_BOUNDARIES_WEST,
        kEast = IDC_BOUNDARIES_EAST,
        kCenterLatitude = IDC_BOUNDARIES_CENTER_LATITUDE, kCenterLongitude = IDC_BOUNDARIES_CENTER_LONGITUDE,
        kRadius = IDC_BOUNDARIES_RADIUS, kAntipodal = IDC_BOUNDARIES_ANTIPODAL,
        kCropNone = IDC_BOUNDARIES_CROP_NONE, kCropArbitrary = IDC_BOUNDARIES_CROP_ARBITRARY,
        kCropConstrained = IDC_BOUNDARIES_CROP_CONSTRAINED, kCropWidth = IDC_BOUNDARIES_CROP_WIDTH,
        kCropHeight = IDC_BOUNDARIES_CROP_HEIGHT,
        kZoomToCrop = IDC_BOUNDARIES_ZOOM_TO_CROP, kPhysiographic = IDC_BOUNDARIES_PHYSIOGRAPHIC,
        kPolitical = IDC_BOUNDARIES_POLITICAL, kFlat = IDC_BOUNDARIES_FLAT, kThreeD = IDC_BOUNDARIES_THREE_D,
    };
    static constexpr int kTimerPeriod = 20;
    static constexpr const char* kStylePreference = "earthGLStyle";
    static constexpr const char* kThreeDPreference = "boundaries3D";

    // Filled by the caller from the map.
    struct Input {
        // Where the map's projection is defined.
        EarthGLCore::SharedInRegion naturalRegion;
        SharedUserPathSpec spec;  // may be null
        ProjectionCenter center{0, 0, 0};
        int policy = 0;           // MapParameters::BoundaryPolicy
        std::shared_ptr<const IRangeStateFactory> rangeStates;
        std::shared_ptr<const PostProjectionCropping> cropping;  // null: none
    };
    // Written on OK only.
    struct Result {
        SharedUserPathSpec spec;  // never null
        int policy = 0;
        std::shared_ptr<const PostProjectionCropping> cropping;  // null: none
    };

    static bool Run(const Input& input, Result& result);

    BoundariesDlgManager(const Input& input, Result& result);
    int Template() const override { return kTemplate; }
    int TimerPeriod() const override { return kTimerPeriod; }

    // Where the globe and the diagram go inside their placeholders: the globe two squares side
    // by side as large as fit, the diagram one square, each centred.
    static Rect GlobeBounds(const Rect& placeholder);
    static Rect DiagramBounds(const Rect& placeholder);

    // How OK waits for a sampling still running: `sleep` (milliseconds) between polls. Tests
    // pass a clock of their own.
    void SetSleep(std::function<void(int milliseconds)> sleep) { fSleep = std::move(sleep); }

    const CustomBoundariesDialogHelper& Boundary() const { return *fBoundary; }
    const PostProjectionCroppingHelper& Cropping() const { return fCropping; }

private:
    // The globe's drags, in radians, as the globe sends them; they never throw.
    void SelectionStart(double latitude, double longitude) override;
    void SelectionDrag(double latitude, double longitude) override;
    void SelectionEnd() override {}

    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;
    void OnTick(IControls& controls) override { RefreshDiagram(controls); }
    void OnMouse(IControls& controls, int id, MouseAction action, int x, int y) override;

    void ShowBoundaryTexts(IControls& controls);
    void ApplyBoundaryChange(IControls& controls);
    void CheckKind(IControls& controls, int kind);
    void ChooseKind(IControls& controls, int kind);
    void CheckCropMode(IControls& controls, int mode);
    void ShowViewMode(IControls& controls, bool threeD);
    void OnEditChange(IControls& controls, int id);
    void OnCustom(IControls& controls);
    void OnOK(IControls& controls);
    void RefreshDiagram(IControls& controls);
    void DrawDiagram(IControls& controls);

    const Input& fInput;
    Result& fResult;
    std::unique_ptr<CustomBoundariesDialogHelper> fBoundary;
    PostProjectionCroppingHelper fCropping;
    // The open dialog's globe; null before opening or where the controls make none.
    EarthGLWindowLogic* fGlobe = nullptr;
    // The open dialog's controls, for the globe's calls; null before opening.
    IControls* fControls = nullptr;
    std::uint32_t fGridSize = 0;
    // What the diagram last showed: the model's change count and whether it was sampling.
    std::uint64_t fDrawnCount = 0;
    bool fDrawnSampling = false;
    bool fDrawn = false;
    std::function<void(int milliseconds)> fSleep;
};

}  // namespace WinForms
