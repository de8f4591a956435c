#pragma once
// LumDocumentView: the view through which a document window shows and edits one document. On
// top of the view base it keeps the controller through which all its edits run (one transaction,
// one undo step per call), the zoom table the window steps through, a number that tells it
// apart from the other live views of the same document and names its per-view preferences, the
// selection tool's operations, and the menu commands: the edit, arrange, document, export and
// placement commands with their enabling rules. The map-setting commands (MapCommands.h) and the
// map menus' check states with their setters (MapMenuStates.h) are classes of their own, made
// over the maps selected when one is asked for.
//
// Commands take the selection at the moment they are called and do nothing when it does not fit
// them. Dialogs, the error box and the services above the views come through IViewUI. UI thread
// only.

#include "views/base/LumViewBase.h"
#include "views/document/CommandId.h"
#include "views/document/MapCommands.h"
#include "views/document/MapMenuStates.h"
#include "views/document/ViewController.h"
#include "views/document/ViewUI.h"

#include <cstdint>
#include <memory>
#include <vector>

// The zoom factors a document window steps through, 0.05 to 40 (1.0 is 100 %); the second is
// 0.12, not 0.125.
namespace ZoomTable {
const std::vector<double>& Levels();
// The smallest entry greater than `zoom`; the last entry at or above the top.
double Next(double zoom);
// The largest entry smaller than `zoom`; the first entry at or below the bottom, the last entry
// above the top.
double Previous(double zoom);
}  // namespace ZoomTable

class LumDocumentView : public LumViewBase {
public:
    static constexpr const char* kLeavesAreaText =
        "The requested action would cause one or more objects to leave the document area.";

    // Registers as LumViewBase does and reserves the smallest document view number not used by
    // a live view of the same model. `controller` and `ui` must not be null.
    LumDocumentView(const std::shared_ptr<Model>& model, IViewHost* host, std::shared_ptr<IViewController> controller,
                    std::shared_ptr<IViewUI> ui);
    ~LumDocumentView() override;

    std::int32_t GetDocumentViewNumber() const noexcept { return fDocumentViewNumber; }
    // "view" and the document view number.
    UTF8String ViewKeyPrefix() const;
    IViewController& Controller() const noexcept { return *fController; }
    IViewUI& UI() const noexcept { return *fUI; }

    // ---- zoom (1.0 is 100 %): the table below ----
    const std::vector<double>& ZoomLevels() const noexcept { return ZoomTable::Levels(); }
    double NextZoomLevel(double zoom) const { return ZoomTable::Next(zoom); }
    double PreviousZoomLevel(double zoom) const { return ZoomTable::Previous(zoom); }

    // ---- per-view preferences, in the document's store and as defaults for new views ----
    bool HasRulers() const;
    void SetHasRulers(bool show);
    bool DrawsPageBoundaries() const;
    void SetDrawsPageBoundaries(bool draw);

    // ---- the selection tool (document coordinates in points) ----
    // The first of the container's page items whose bounds hold the point (edges included) and
    // whose own hit test accepts it; empty when none does.
    std::shared_ptr<ModelObject> HitTest(const std::shared_ptr<ModelObject>& container, Vector2 point) const;
    void CapturePreSelection();
    void ClearPreSelection() { fDragStartSelection.clear(); }
    // The selection becomes the drag-start selection plus every top-level item whose bounds meet
    // `rect`.
    void RubberBandSelect(const Rect2& rect);
    // Moves the selection by the total drag `delta` in one transaction without the area check;
    // `replacePrevious` first undoes the previous step of the same drag.
    void DragSelection(Vector2 delta, bool replacePrevious);
    // Refuses a drag that left an item off the document: posts the message, undoes the drag and
    // clears the redo history.
    void FinishDrag();
    // Moves the selection by (dx, dy) window pixels mapped to the document, with the area check.
    void NudgeSelection(std::int32_t dx, std::int32_t dy);
    // True when the selected items that report a resolution agree on one; `zoom` gets it over
    // the screen's pixels per point, `centre` the centre of the last reporting item. Either may
    // be null.
    bool ActualPixelsOfSelection(double* zoom, Vector2* centre) const;

    bool HasOneMapSelected() const;
    bool HasAnyMapSelected() const;
    // The selected items that offer the map settings, in selection order.
    Objects SelectedMaps() const;

    // ---- menu commands ----
    // Whether the window's command `id` is enabled; ids the view does not know are false.
    bool IsCommandEnabled(std::int32_t id) const;
    // Runs the view's command `id`; false for ids the window handles itself or does not know.
    bool DoCommand(std::int32_t id);
    // The Test menu's galleries: `kinds` 1 reprojections, 2 distortions, 3 both (AutoTest.h).
    void AddGallery(std::int32_t kinds);

    void Undo();
    void Redo();
    void Cut();
    void Copy();
    void Paste();
    void Delete();
    void SelectAll();
    void BringToFront();
    void SendToBack();
    void BringForward();
    void SendBackward();
    void Group();
    void Ungroup();
    void AlignMultiple();
    void CenterSelection(const Rect2& rect);
    void ScaleMapsToRect(const Rect2& rect);
    void CancelDrawing();
    void Redraw();
    void ExportDocument();
    void ExportSelectedItems();
    void ExportAnimationFrames();
    void SetPlacedImageResolution();
    // `pageSize`: the printer's paper in points, 1e99 each without a printer.
    void DocumentLayout(Vector2 pageSize);
    void SizeDocumentToContent();
    void NewMap();
    // Places a map and selects it alone.
    void PlaceNewMap(std::int32_t kind, const UTF8String& projectionName, std::int32_t variant);
    void NewBlended();

    // ---- the map commands and menus, over the maps selected now ----
    MapCommands SelectedMapCommands() const;
    MapMenuStates SelectedMapMenus() const;
    // With `placeNewMap` (a modifier key was held when the menus were updated) a new map of that
    // projection; otherwise the selected maps of another projection change to it.
    void ChooseProjectionFromMenu(const UTF8String& projectionName, bool placeNewMap);

private:
    std::shared_ptr<ModelObject> TopGroup() const;
    bool TwoMapsLeftToRight(std::shared_ptr<ModelObject>& left, std::shared_ptr<ModelObject>& right) const;

    std::shared_ptr<IViewController> fController;
    std::shared_ptr<IViewUI> fUI;
    Objects fDragStartSelection;
    std::int32_t fDocumentViewNumber;
    // The model as the number registry knows it, so that the number is freed even when the
    // model went first.
    std::weak_ptr<Model> fNumberKey;
};

namespace DocumentViewCommands {

// How the document view answers the menu-state question for a command; kNotTheView for the
// commands that never reach the view.
enum class Rule {
    kAlways, kCanUndo, kCanRedo, kSelection, kCanPaste, kTwoOrMore, kCanUngroup, kCanCancelDrawing,
    kOnePlacedImage, kHasPageItems, kTwoMaps, kOneMap, kAnyMap, kPasteAttributes, kCanEditParameters,
    kQuality, kTissot, kGeneralization, kInterruption, kActualPixels, kNotTheView,
};

// Who runs a command: the view; the document window (the view only answers whether it is
// enabled); or the shell around the documents (frame and document window alike), which answers
// for itself.
enum class RunBy { kView, kWindow, kShell };

struct Command {
    CommandId id;
    // The menu item's text without its mnemonic and key.
    const char* item;
    Rule rule;
    RunBy by;
    // The frame asks whether the command is enabled before it runs it (keys included) and each
    // time the menu bar opens.
    bool frameAsks;
    // The view's operation; null for a command the view runs from its choice or test-map tables,
    // and for every command the view does not run.
    void (*run)(LumDocumentView& view);
};

// Every command of the program's menus and keys, in menu order: first those that reach the view
// (the window's and the view's own), then the shell's.
const std::vector<Command>& Table();
// The row of the command; null for a number no row has.
const Command* Find(std::int32_t id);
// The test-map items: (distortion id, reprojection id, projection name, variant).
struct TestMap {
    CommandId distortionId, reprojectionId;
    const char* projection;
    std::int32_t variant;
};
const std::vector<TestMap>& TestMaps();
// The check-marked items of the map menus, each with the choice it sets: the generalization
// methods (0, 1, 2, MapMenuStates::kBezierKey), the qualities (0 to 2) and the interruption
// kinds (0 to 10), in menu order.
struct ChoiceItem {
    CommandId id;
    std::int32_t choice;
};
const std::vector<ChoiceItem>& GeneralizationItems();
const std::vector<ChoiceItem>& QualityItems();
const std::vector<ChoiceItem>& InterruptionItems();

}  // namespace DocumentViewCommands
