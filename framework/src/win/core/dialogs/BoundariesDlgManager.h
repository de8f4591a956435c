#pragma once
// The Boundaries dialog (template 137): a map's boundary before projection (the whole globe,
// corners, a small circle or boundary XML, fixed to the graticule or moving with the projection
// centre), its cropping after projection (none, an arbitrary rectangle or one of a fixed width to
// height), dragged on a diagram of the projected map, and how the globe looks (preferences
// "earthGLStyle" and "boundaries3D", kept at once, also on Cancel). It reads the caller's input
// and writes the result only on OK; it never touches the document. Core side only; UI thread.
//
// The diagram is a picture over the cropping model, whose sampling runs on a thread of
// its own: the dialog's 20 ms timer polls it and redraws. The globe sits behind BoundariesGlobe.

#include "win/core/BoundaryModels.h"
#include "win/core/CroppingModel.h"
#include "win/core/dialogs/FormDialogs.h"

#include <functional>
#include <memory>

namespace WinForms {

// The globe in the Boundaries dialog, made by the shell over the placeholder it replaces. It
// shades the boundary's regions, shows one of two textures in one of two views, and tells the
// dialog of drags on it. Without a maker installed the dialog keeps its placeholder and no globe
// is drawn. The globe's window goes with the dialog's; the object outlives it briefly and must
// not touch it from its destructor.
class BoundariesGlobe {
public:
    // What the globe tells the dialog while the user drags on it (radians).
    class Selection {
    public:
        virtual ~Selection() = default;
        virtual void SelectionStart(double latitude, double longitude) = 0;
        virtual void SelectionDrag(double latitude, double longitude) = 0;
        virtual void SelectionEnd() = 0;
    };
    // Made in place of the placeholder `id` of the open dialog, within `bounds` (the dialog's
    // client pixels), telling `selection` of drags; null: no globe.
    using Maker = std::function<std::unique_ptr<BoundariesGlobe>(IControls& controls, int id, const Rect& bounds,
                                                                   Selection& selection)>;
    // Installs the process's maker and returns the one it replaces.
    static Maker Install(Maker maker);
    static std::unique_ptr<BoundariesGlobe> Make(IControls& controls, int id, const Rect& bounds, Selection& selection);

    virtual ~BoundariesGlobe() = default;
    // What lies outside `boundary`, and what lies inside it but outside `range`, shaded apart.
    virtual void SetRegions(EarthGLCore::SharedInRegion boundary, EarthGLCore::SharedInRegion range) = 0;
    // 0 physiographic, 1 political; any other value as it comes.
    virtual void SetViewType(int type) = 0;
    // 1 the globe from the front and from the antipodal side, 2 a flat map; the orientation back
    // to latitude 0, longitude 0, rotation 0.
    virtual void SetViewMode(int mode) = 0;
};

class BoundariesDlgManager final : public IForm, private BoundariesGlobe::Selection {
public:
    static constexpr int kTemplate = 137;
    enum Control : int {
        kGlobe = 1034, kDiagram = 1036,
        kFixedToGraticule = 1030, kMovesWithCenter = 1031,
        kUnconstrained = 1131, kCorners = 1132, kSmallCircle = 1133, kCustom = 1134,
        kNorth = 1117, kSouth = 1118, kWest = 1061, kEast = 1062,
        kCenterLatitude = 1119, kCenterLongitude = 1120, kRadius = 1063, kAntipodal = 1035,
        kCropNone = 1114, kCropArbitrary = 1115, kCropConstrained = 1116, kCropWidth = 1107, kCropHeight = 1060,
        kZoomToCrop = 1125, kPhysiographic = 1104, kPolitical = 1105, kFlat = 1112, kThreeD = 1113,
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
    ~BoundariesDlgManager() override;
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

    // The globe's drags, as the globe sends them (also public for tests, which drive it so); they
    // never throw.
    void SelectionStart(double latitude, double longitude) override;
    void SelectionDrag(double latitude, double longitude) override;
    void SelectionEnd() override {}

private:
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
    std::unique_ptr<BoundariesGlobe> fGlobe;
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
