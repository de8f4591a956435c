#include "views/document/LumDocumentView.h"

#include "views/document/AutoTest.h"

#include "document/file/LumDocument.h"
#include "document/file/LumDocumentUtils.h"
#include "document/model/Model.h"
#include "document/pageitems/LumPageItem.h"
#include "document/pageitems/LumPageItemGroup.h"
#include "document/pageitems/PlacedImage.h"
#include "document/threadrendered/ThreadRenderedObject.h"
#include "document/undo/ModelTransactionManager.h"
#include "map/pageitem/MapPageItem.h"

#include "runtime/appinfo/AppInfo.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/persist/PreferenceStore.h"

#include <algorithm>
#include <utility>
#include <string>

namespace {

// The live document views: (model, number), by the model's owner identity, then by number.
struct ViewNumberLess {
    bool operator()(const std::pair<std::weak_ptr<Model>, std::int32_t>& a,
                    const std::pair<std::weak_ptr<Model>, std::int32_t>& b) const {
        if (a.first.owner_before(b.first)) return true;
        if (b.first.owner_before(a.first)) return false;
        return a.second < b.second;
    }
};
using ViewNumbers = std::set<std::pair<std::weak_ptr<Model>, std::int32_t>, ViewNumberLess>;

ViewNumbers& DocumentViewNumbers() {
    static ViewNumbers numbers;
    return numbers;
}

std::int32_t ReserveDocumentViewNumber(const std::shared_ptr<Model>& model) {
    auto& numbers = DocumentViewNumbers();
    const std::weak_ptr<Model> key = model;
    std::int32_t n = 0;
    for (auto it = numbers.lower_bound({key, INT32_MIN}); it != numbers.end(); ++it) {
        if (it->first.owner_before(key) || key.owner_before(it->first)) break;
        if (it->second != n) break;
        ++n;
    }
    numbers.insert({key, n});
    return n;
}

bool IsMapPageItem(const std::shared_ptr<ModelObject>& object) {
    return object && object->TypeName() == MapPageItem::kTypeName;
}

}  // namespace

LumDocumentView::LumDocumentView(const std::shared_ptr<Model>& model, IViewHost* host,
                                 std::shared_ptr<IViewController> controller, std::shared_ptr<IViewUI> ui)
    : LumViewBase(model, host), fController(std::move(controller)), fUI(std::move(ui)),
      fDocumentViewNumber(ReserveDocumentViewNumber(model)), fNumberKey(model) {}

LumDocumentView::~LumDocumentView() {
    auto& numbers = DocumentViewNumbers();
    const std::weak_ptr<Model>& key = fNumberKey;
    for (auto it = numbers.begin(); it != numbers.end();) {
        const bool same = !it->first.owner_before(key) && !key.owner_before(it->first);
        it = (same && it->second == fDocumentViewNumber) ? numbers.erase(it) : std::next(it);
    }
}

UTF8String LumDocumentView::ViewKeyPrefix() const {
    return UTF8String("view" + std::to_string(static_cast<std::uint32_t>(fDocumentViewNumber)));
}

namespace ZoomTable {

const std::vector<double>& Levels() {
    // In percent; the second is 12, not 12.5.
    static const std::vector<double> levels = [] {
        std::vector<double> factors;
        for (double percent : {5, 12, 25, 50, 75, 100, 125, 150, 200, 300, 400, 600, 800, 1200, 1600, 2400, 3200, 4000})
            factors.push_back(percent / 100);
        return factors;
    }();
    return levels;
}

double Next(double zoom) {
    const auto& levels = Levels();
    const auto e = std::upper_bound(levels.begin(), levels.end(), zoom);
    return e == levels.end() ? levels.back() : *e;
}

double Previous(double zoom) {
    const auto& levels = Levels();
    const auto e = std::lower_bound(levels.begin(), levels.end(), zoom);
    if (e == levels.end()) return levels.back();
    if (e == levels.begin()) return levels.front();
    return *std::prev(e);
}

}  // namespace ZoomTable

bool LumDocumentView::HasRulers() const {
    const auto preferences = DocumentPreferences::Get(GetModel());
    return preferences ? preferences->HasRulers(fDocumentViewNumber) : PreferenceStore::GetBool("defaultView.hasRulers", true);
}

void LumDocumentView::SetHasRulers(bool show) {
    if (const auto preferences = DocumentPreferences::Get(GetModel())) preferences->SetHasRulers(fDocumentViewNumber, show);
    else PreferenceStore::SetBool("defaultView.hasRulers", show);
}

bool LumDocumentView::DrawsPageBoundaries() const {
    const auto preferences = DocumentPreferences::Get(GetModel());
    return preferences ? preferences->DrawingPageBoundaries(fDocumentViewNumber)
                       : PreferenceStore::GetBool("defaultView.drawingPageBoundaries", false);
}

void LumDocumentView::SetDrawsPageBoundaries(bool draw) {
    if (const auto preferences = DocumentPreferences::Get(GetModel()))
        preferences->SetDrawingPageBoundaries(fDocumentViewNumber, draw);
    else PreferenceStore::SetBool("defaultView.drawingPageBoundaries", draw);
}

std::shared_ptr<ModelObject> LumDocumentView::HitTest(const std::shared_ptr<ModelObject>& container, Vector2 point) const {
    if (!container) return nullptr;
    for (const auto& child : container->GetChildren()) {
        auto* item = dynamic_cast<ILumPageItem*>(child.get());
        if (item && RectContains(item->Bounds(), point) && item->HitTest(point)) return child;
    }
    return nullptr;
}

std::shared_ptr<ModelObject> LumDocumentView::TopGroup() const {
    const auto model = GetModel();
    const auto root = model ? model->GetRoot() : nullptr;
    return root && root->ChildCount() > 0 ? root->GetChild(0) : nullptr;
}

void LumDocumentView::CapturePreSelection() { fDragStartSelection = GetSelection(); }

void LumDocumentView::RubberBandSelect(const Rect2& rect) {
    std::set<std::shared_ptr<ModelObject>, std::owner_less<>> wanted(fDragStartSelection.begin(), fDragStartSelection.end());
    if (const auto top = TopGroup())
        for (const auto& child : top->GetChildren())
            if (auto* item = dynamic_cast<ILumPageItem*>(child.get()); item && item->Bounds().Intersects(rect))
                wanted.insert(child);
    Objects add, drop;
    for (const auto& object : wanted)
        if (!IsSelected(object)) add.push_back(object);
    for (const auto& object : GetSelection())
        if (!wanted.count(object)) drop.push_back(object);
    SelectList(add);
    DeselectList(drop);
}

void LumDocumentView::DragSelection(Vector2 delta, bool replacePrevious) {
    const auto model = GetModel();
    if (!model) return;
    auto& transactions = model->GetTransactionManager();
    if (replacePrevious && transactions.CanUndo()) transactions.Undo();
    fController->MoveObjects(GetSelection(), delta, true);
}

void LumDocumentView::FinishDrag() {
    const auto model = GetModel();
    if (!model || !fController->ObjectsLeaveDocumentArea()) return;
    ErrorMessages::Post(UTF8String(kLeavesAreaText));
    auto& transactions = model->GetTransactionManager();
    if (transactions.CanUndo()) transactions.Undo();
    transactions.ClearRedoHistory();
}

void LumDocumentView::NudgeSelection(std::int32_t dx, std::int32_t dy) {
    const GraphicsMatrix& m = ViewToDocument();
    const Vector2 step(dx * m[0].x + dy * m[1].x + m[2].x, dx * m[0].y + dy * m[1].y + m[2].y);
    fController->MoveObjects(GetSelection(), step, false);
}

bool LumDocumentView::ActualPixelsOfSelection(double* zoom, Vector2* centre) const {
    bool found = false;
    double reference = 0;
    for (const auto& object : GetSelection()) {
        auto* item = dynamic_cast<ILumPageItem*>(object.get());
        double resolution = 0;
        if (!item || !item->GetResolution(resolution)) continue;
        if (!found) {
            reference = resolution;
            found = true;
        } else if (resolution != reference) {
            return false;
        }
        if (centre) {
            const Rect2 b = item->Bounds();
            *centre = Vector2((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
        }
    }
    if (!found) return false;
    if (zoom) {
        *zoom = reference / AppInfo::ScreenResolution();
    }
    return true;
}

bool LumDocumentView::HasOneMapSelected() const { return MapSelection::Of(GetSelection()).OneMap() != nullptr; }

bool LumDocumentView::HasAnyMapSelected() const { return !SelectedMaps().empty(); }

LumViewBase::Objects LumDocumentView::SelectedMaps() const { return MapSelection::Of(GetSelection()).maps; }

MapCommands LumDocumentView::SelectedMapCommands() const {
    return MapCommands(MapSelection::Of(GetSelection()), *fController, *fUI);
}

MapMenuStates LumDocumentView::SelectedMapMenus() const {
    return MapMenuStates(MapSelection::Of(GetSelection()), *fController, *fUI);
}

void LumDocumentView::ChooseProjectionFromMenu(const UTF8String& projectionName, bool placeNewMap) {
    if (placeNewMap) PlaceNewMap(1, projectionName, 0);
    else SelectedMapMenus().ChooseProjection(projectionName);
}

// ---- edit, arrange, document, export and placement commands ----

void LumDocumentView::Undo() {
    if (const auto model = GetModel(); model && model->GetTransactionManager().CanUndo()) model->GetTransactionManager().Undo();
}

void LumDocumentView::Redo() {
    if (const auto model = GetModel(); model && model->GetTransactionManager().CanRedo()) model->GetTransactionManager().Redo();
}

void LumDocumentView::Cut() {
    const Objects selection = GetSelection();
    DeselectAll();
    if (fController->Copy(selection)) fController->DeleteObjects(selection);
}

void LumDocumentView::Copy() { fController->Copy(GetSelection()); }

void LumDocumentView::Paste() {
    const Objects selection = GetSelection();
    DeselectAll();
    Objects pasted;
    SelectList(fController->Paste(pasted) ? pasted : selection);
}

void LumDocumentView::Delete() {
    const Objects selection = GetSelection();
    DeselectAll();
    if (!fController->DeleteObjects(selection)) SelectList(selection);
}

void LumDocumentView::SelectAll() {
    if (const auto top = TopGroup()) SelectList(top->GetChildren());
}

void LumDocumentView::BringToFront() {
    const Objects s = GetSelection();
    if (fController->BringToFront(s)) ObjectsChanged(s);
}
void LumDocumentView::SendToBack() {
    const Objects s = GetSelection();
    if (fController->SendToBack(s)) ObjectsChanged(s);
}
void LumDocumentView::BringForward() {
    const Objects s = GetSelection();
    if (fController->BringForward(s)) ObjectsChanged(s);
}
void LumDocumentView::SendBackward() {
    const Objects s = GetSelection();
    if (fController->SendBackward(s)) ObjectsChanged(s);
}

void LumDocumentView::Group() {
    const Objects selection = GetSelection();
    DeselectAll();
    std::shared_ptr<ModelObject> group;
    if (fController->Group(selection, group) && group) Select(group);
    else SelectList(selection);
}

void LumDocumentView::Ungroup() {
    const Objects selection = GetSelection();
    DeselectAll();
    Objects members;
    SelectList(fController->Ungroup(selection, members) ? members : selection);
}

void LumDocumentView::AlignMultiple() { fController->AlignObjects(GetSelection()); }
void LumDocumentView::CenterSelection(const Rect2& rect) { fController->CenterObjects(GetSelection(), rect); }
void LumDocumentView::ScaleMapsToRect(const Rect2& rect) { fController->ScaleMapsToRect(SelectedMaps(), rect); }
void LumDocumentView::Redraw() { fController->RedrawObjects(GetSelection()); }

void LumDocumentView::CancelDrawing() {
    for (const auto& object : GetSelection())
        if (auto* rendered = dynamic_cast<IThreadRenderedObject*>(object.get()); rendered && rendered->IsDrawing())
            rendered->CancelDrawing();
}

void LumDocumentView::ExportDocument() { fUI->ExportDocument(GetModel(), {}); }
void LumDocumentView::ExportSelectedItems() { fUI->ExportDocument(GetModel(), GetSelection()); }

bool LumDocumentView::TwoMapsLeftToRight(std::shared_ptr<ModelObject>& left, std::shared_ptr<ModelObject>& right) const {
    const Objects selection = GetSelection();
    if (selection.size() != 2 || !IsMapPageItem(selection[0]) || !IsMapPageItem(selection[1])) return false;
    left = selection[0];
    right = selection[1];
    if (dynamic_cast<ILumPageItem&>(*left).Bounds().x0 > dynamic_cast<ILumPageItem&>(*right).Bounds().x0) std::swap(left, right);
    return true;
}

void LumDocumentView::ExportAnimationFrames() {
    std::shared_ptr<ModelObject> left, right;
    if (TwoMapsLeftToRight(left, right)) fUI->ExportAnimationFrames(left, right);
}

void LumDocumentView::NewBlended() {
    std::shared_ptr<ModelObject> left, right;
    if (!TwoMapsLeftToRight(left, right)) return;
    double fraction = 0.5;
    if (!fUI->RunBlend(left, right, fraction)) return;
    if (fraction < 0) throw std::range_error("RangeError: rangeUnderflow");
    if (fraction > 1) throw std::range_error("RangeError: rangeOverflow");
    fUI->PlaceBlendedMap(left, right, fraction);
}

void LumDocumentView::SetPlacedImageResolution() {
    const Objects selection = GetSelection();
    if (selection.size() != 1 || selection.front()->TypeName() != PlacedImage::kTypeName) return;
    auto* placed = dynamic_cast<PlacedImage*>(selection.front().get());
    if (!placed) return;
    double x = 0, y = 0;
    placed->GetResolution(x, y);
    double resolution = std::max(x, y);
    if (!fUI->RunPlacedImageResolution(resolution)) return;
    fController->SetPlacedImageResolution(selection.front(), resolution, resolution);
}

void LumDocumentView::DocumentLayout(Vector2 pageSize) {
    const auto model = GetModel();
    auto* document = model ? dynamic_cast<ILumDocument*>(model->GetRoot().get()) : nullptr;
    if (!document) return;
    Vector2 size = document->GetSize();
    if (fUI->RunDocumentLayout(size, pageSize)) fController->SetDocumentSize(size);
}

void LumDocumentView::SizeDocumentToContent() {
    double margin = LumDocumentUtils::SizeToContentMargin();
    if (!fUI->RunSizeToContent(margin)) return;
    LumDocumentUtils::SetSizeToContentMargin(margin);
    fController->SizeDocumentToContent(margin);
}

void LumDocumentView::NewMap() { PlaceNewMap(1, UTF8String("sinusoidal"), 0); }

void LumDocumentView::PlaceNewMap(std::int32_t kind, const UTF8String& projectionName, std::int32_t variant) {
    const auto top = TopGroup();
    if (!top) return;
    const Objects before = top->GetChildren();
    fController->AddMap(kind, projectionName, variant, 2.0);
    Objects added;
    for (const auto& child : top->GetChildren())
        if (std::find(before.begin(), before.end(), child) == before.end()) added.push_back(child);
    DeselectAll();
    SelectList(added);
}

// ---- the command table ----

namespace DocumentViewCommands {

const std::vector<Command>& Table() {
    using R = Rule;
    static const std::vector<Command> table = {
        // Edit
        {57643, "Undo", R::kCanUndo, false}, {57644, "Redo", R::kCanRedo, false},
        {57635, "Cut", R::kSelection, false}, {57634, "Copy", R::kSelection, false},
        {57637, "Paste", R::kCanPaste, false}, {40029, "Delete", R::kSelection, false},
        {40030, "Select All", R::kAlways, false}, {40114, "Deselect All", R::kAlways, false},
        // Object
        {40018, "Bring to Front", R::kSelection, false}, {40019, "Send to Back", R::kSelection, false},
        {40020, "Bring Forward", R::kSelection, false}, {40021, "Send Backward", R::kSelection, false},
        {40022, "Group", R::kTwoOrMore, false}, {40023, "Ungroup", R::kCanUngroup, false},
        {40167, "Align Multiple", R::kTwoOrMore, false}, {40178, "Center in Window", R::kSelection, true},
        {40179, "Center in Document", R::kSelection, true}, {40181, "Cancel Drawing", R::kCanCancelDrawing, false},
        {40182, "Redraw", R::kSelection, false},
        // File
        {40112, "Export Document...", R::kAlways, false}, {40113, "Export Selected Items...", R::kSelection, false},
        {40231, "Export Animation Frames...", R::kTwoMaps, false}, {40055, "Place Image...", R::kAlways, true},
        {40214, "Set Placed Image Resolution...", R::kOnePlacedImage, false},
        {40039, "Document Layout...", R::kAlways, true}, {40191, "Size Document to Content...", R::kHasPageItems, false},
        {57607, "Print...", R::kAlways, true}, {57602, "Close", R::kAlways, true},
        // Map
        {40156, "New", R::kAlways, false}, {40232, "New Blended...", R::kTwoMaps, false},
        {40147, "Databases...", R::kAnyMap, false}, {40157, "Nominal Scale...", R::kOneMap, false},
        {40158, "Map Size and Resolution...", R::kOneMap, false}, {40176, "Scale to Window", R::kAnyMap, true},
        {40177, "Scale to Document", R::kAnyMap, true}, {40155, "Boundaries...", R::kOneMap, false},
        {40159, "Graticule...", R::kAnyMap, false}, {40160, "Line Styles...", R::kOneMap, false},
        {40186, "Distortion Visualization...", R::kOneMap, false}, {40169, "Tissot Indicatrices", R::kTissot, false},
        {40170, "Copy Attributes", R::kOneMap, false}, {40172, "Paste Attributes...", R::kPasteAttributes, false},
        {40230, "Generalization Level...", R::kAnyMap, false}, {40226, "None", R::kGeneralization, false},
        {40227, "Douglas-Peucker", R::kGeneralization, false}, {40229, "Visvalingam-Whyatt", R::kGeneralization, false},
        {40228, "Bézier", R::kGeneralization, false}, {40165, "Draft Quality", R::kQuality, false},
        {40168, "Proof Quality", R::kQuality, false}, {40166, "Final Quality", R::kQuality, false},
        // Projection
        {40154, "Change Projection...", R::kAnyMap, false}, {40146, "Reset Projection", R::kAnyMap, false},
        {40145, "Projection Center...", R::kOneMap, false}, {40115, "Parameters...", R::kCanEditParameters, false},
        {40128, "Stretch and Rotation...", R::kOneMap, false}, {40189, "Undistorted Location...", R::kOneMap, false},
        {40148, "Datum...", R::kAnyMap, false},
        {40204, "None", R::kInterruption, false}, {40207, "Boggs", R::kInterruption, false},
        {40208, "Goode continental", R::kInterruption, false}, {40213, "Goode oceanic", R::kInterruption, false},
        {40205, "Gores", R::kInterruption, false}, {40212, "Hemispheric", R::kInterruption, false},
        {40206, "McBryde", R::kInterruption, false}, {40216, "Philbrick", R::kInterruption, false},
        {40215, "Rosette", R::kInterruption, false}, {40210, "Segmented", R::kInterruption, false},
        {40211, "Sinoidal", R::kInterruption, false},
        // View
        {40131, "Zoom In", R::kAlways, true}, {40132, "Zoom Out", R::kAlways, true},
        {40133, "Fit in Window", R::kAlways, true}, {40134, "Actual Size", R::kAlways, true},
        {40135, "Rulers", R::kAlways, true}, {40136, "Page Boundaries", R::kAlways, true},
        {40180, "Actual Pixels of Selected Object", R::kActualPixels, true},
        // Test
        {40102, "Project Point...", R::kOneMap, false},
        {40116, "Add all maps to current document", R::kAlways, false},
        {40129, "Add all reprojections to current document", R::kAlways, false},
        {40130, "Add all distortions to current document", R::kAlways, false},
        {40117, "Add test page items", R::kAlways, true}, {40143, "Place TestVectorItem...", R::kAlways, true},
        {40079, "Add Layer to Placed Image...", R::kOnePlacedImage, true},
    };
    return table;
}

const std::vector<TestMap>& TestMaps() {
    static const std::vector<TestMap> maps = {
        {40061, 40099, "sinusoidal", 0}, {40062, 40098, "Peirce quincuncial", 0},
        {40063, 40097, "Gauss conformal", 0}, {40064, 40096, "Eisenlohr", 0},
        {40065, 40094, "Canters EU", 0}, {40066, 40100, "Lambert conformal conic", 0},
        {40067, 40091, "Mercator", 1}, {40069, 40089, "stereographic", 0},
        {40070, 40088, "GS50", 0}, {40071, 40087, "van Leeuwen", 0},
        {40072, 40086, "Hammer retroazimuthal back hemisphere", 0},
        {40073, 40084, "ellipsoidal transverse Mercator", 2}, {40074, 40083, "ellipsoidal transverse Mercator", 3},
        {40075, 40082, "quasiazimuthal equal-area apple", 0},
        {40076, 40081, "Hammer retroazimuthal front hemisphere", 1}, {40077, 40101, "plate carrée", 0},
        {40058, 40095, "August epicycloidal", 0}, {40078, 40093, "Dietrich-Kitada", 0},
    };
    return maps;
}

const std::vector<ChoiceItem>& GeneralizationItems() {
    static const std::vector<ChoiceItem> items = {{40226, 0}, {40227, 1}, {40229, 2}, {40228, MapMenuStates::kBezierKey}};
    return items;
}

const std::vector<ChoiceItem>& QualityItems() {
    static const std::vector<ChoiceItem> items = {{40165, 0}, {40168, 1}, {40166, 2}};
    return items;
}

const std::vector<ChoiceItem>& InterruptionItems() {
    static const std::vector<ChoiceItem> items = {{40204, 0}, {40207, 1}, {40208, 2}, {40213, 3}, {40205, 4}, {40212, 5},
                                                  {40206, 6}, {40216, 7}, {40215, 8}, {40210, 9}, {40211, 10}};
    return items;
}

}  // namespace DocumentViewCommands

bool LumDocumentView::IsCommandEnabled(std::int32_t id) const {
    using R = DocumentViewCommands::Rule;
    for (const auto& map : DocumentViewCommands::TestMaps())
        if (map.distortionId == id || map.reprojectionId == id) return true;
    const auto& table = DocumentViewCommands::Table();
    const auto found = std::find_if(table.begin(), table.end(), [id](const auto& c) { return c.id == id; });
    if (found == table.end()) return false;
    const auto model = GetModel();
    const Objects selection = GetSelection();
    switch (found->rule) {
    case R::kAlways: return true;
    case R::kCanUndo: return model && model->GetTransactionManager().CanUndo();
    case R::kCanRedo: return model && model->GetTransactionManager().CanRedo();
    case R::kSelection: return !selection.empty();
    case R::kCanPaste: return fController->CanPaste();
    case R::kTwoOrMore: return selection.size() >= 2;
    case R::kCanUngroup:
        return !selection.empty() && std::all_of(selection.begin(), selection.end(), [](const auto& o) {
                   return o->TypeName() == LumPageItemGroup::kTypeName;
               });
    case R::kCanCancelDrawing:
        return std::any_of(selection.begin(), selection.end(), [](const auto& o) {
            auto* rendered = dynamic_cast<IThreadRenderedObject*>(o.get());
            return rendered && rendered->IsDrawing();
        });
    case R::kOnePlacedImage: return selection.size() == 1 && selection.front()->TypeName() == PlacedImage::kTypeName;
    case R::kHasPageItems: {
        const auto top = TopGroup();
        return top && top->ChildCount() > 0;
    }
    case R::kTwoMaps: return selection.size() == 2 && IsMapPageItem(selection[0]) && IsMapPageItem(selection[1]);
    case R::kOneMap: return HasOneMapSelected();
    case R::kAnyMap: return HasAnyMapSelected();
    case R::kPasteAttributes: return HasAnyMapSelected() && fUI->HasCopiedAttributes();
    case R::kCanEditParameters: return SelectedMapCommands().CanEditParameters();
    case R::kQuality: return SelectedMapMenus().GetQualityState() != 0;
    case R::kTissot: return SelectedMapMenus().GetTissotState() != 0;
    case R::kGeneralization: return !SelectedMapMenus().GetGeneralizationState().empty();
    case R::kInterruption: return !SelectedMapMenus().GetInterruptionState().empty();
    case R::kActualPixels: return ActualPixelsOfSelection(nullptr, nullptr);
    }
    return false;
}

bool LumDocumentView::DoCommand(std::int32_t id) {
    for (const auto& map : DocumentViewCommands::TestMaps()) {
        if (map.distortionId == id || map.reprojectionId == id) {
            PlaceNewMap(map.distortionId == id ? 2 : 1, UTF8String(map.projection), map.variant);
            return true;
        }
    }
    for (const auto& [item, value] : DocumentViewCommands::GeneralizationItems()) {
        if (item != id) continue;
        SelectedMapMenus().SetGeneralization(value);
        return true;
    }
    for (const auto& [item, quality] : DocumentViewCommands::QualityItems()) {
        if (item != id) continue;
        SelectedMapMenus().SetQuality(static_cast<std::uint16_t>(quality));
        return true;
    }
    for (const auto& [item, kind] : DocumentViewCommands::InterruptionItems()) {
        if (item != id) continue;
        SelectedMapMenus().SetInterruption(kind);
        return true;
    }
    switch (id) {
    case 57643: Undo(); return true;
    case 57644: Redo(); return true;
    case 57635: Cut(); return true;
    case 57634: Copy(); return true;
    case 57637: Paste(); return true;
    case 40029: Delete(); return true;
    case 40030: SelectAll(); return true;
    case 40114: DeselectAll(); return true;
    case 40018: BringToFront(); return true;
    case 40019: SendToBack(); return true;
    case 40020: BringForward(); return true;
    case 40021: SendBackward(); return true;
    case 40022: Group(); return true;
    case 40023: Ungroup(); return true;
    case 40167: AlignMultiple(); return true;
    case 40181: CancelDrawing(); return true;
    case 40182: Redraw(); return true;
    case 40112: ExportDocument(); return true;
    case 40113: ExportSelectedItems(); return true;
    case 40231: ExportAnimationFrames(); return true;
    case 40214: SetPlacedImageResolution(); return true;
    case 40191: SizeDocumentToContent(); return true;
    case 40156: NewMap(); return true;
    case 40232: NewBlended(); return true;
    case 40147: SelectedMapCommands().EditDatabases(); return true;
    case 40157: SelectedMapCommands().SetNominalScale(); return true;
    case 40158: SelectedMapCommands().SetMapSizeAndResolution(); return true;
    case 40155: SelectedMapCommands().EditBoundaries(); return true;
    case 40159: SelectedMapCommands().EditGraticule(); return true;
    case 40160: SelectedMapCommands().EditLineStyles(); return true;
    case 40186: SelectedMapCommands().VisualizeDistortion(); return true;
    case 40169: SelectedMapMenus().ToggleTissot(); return true;
    case 40170: SelectedMapCommands().CopyAttributes(); return true;
    case 40172: SelectedMapCommands().PasteAttributes(); return true;
    case 40230: SelectedMapCommands().SetGeneralizationLevel(); return true;
    case 40154: SelectedMapCommands().ChangeProjection(); return true;
    case 40146: SelectedMapCommands().ResetProjection(); return true;
    case 40145: SelectedMapCommands().SetProjectionCenter(); return true;
    case 40115: SelectedMapCommands().EditParameters(); return true;
    case 40128: SelectedMapCommands().SetStretchAndRotation(); return true;
    case 40189: SelectedMapCommands().SetUndistortedLocation(); return true;
    case 40148: SelectedMapCommands().EditDatum(); return true;
    case 40102: SelectedMapCommands().ProjectPoint(); return true;
    case 40116: AutoTest::Start(GetModel(), 3, fController, fUI); return true;
    case 40129: AutoTest::Start(GetModel(), 1, fController, fUI); return true;
    case 40130: AutoTest::Start(GetModel(), 2, fController, fUI); return true;
    default: return false;
    }
}
