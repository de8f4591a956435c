/*
 * Implements the document view: its per-model number, zoom steps, selection and drag handling, and
 * the commands that act on the selection. Edits go through the shared controller and dialogs
 * through the UI interface, while the view itself mostly decides which objects take part and what
 * is selected afterwards. A command id is looked up in static tables: IsCommandEnabled evaluates
 * the rule of its row, and DoCommand tries the test-map and choice tables before the row's own
 * function. Rows run by the window or the shell are refused by DoCommand, so the caller has to
 * handle them.
 */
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
    // Compares owners, not addresses obtained by locking, so an entry keeps its place in the set
    // even after its model has expired. Two keys count as the same model when neither is ordered
    // before the other.
    bool operator()(const std::pair<std::weak_ptr<Model>, std::int32_t>& a,
                    const std::pair<std::weak_ptr<Model>, std::int32_t>& b) const {
        if (a.first.owner_before(b.first)) return true;
        if (b.first.owner_before(a.first)) return false;
        return a.second < b.second;
    }
};
using ViewNumbers = std::set<std::pair<std::weak_ptr<Model>, std::int32_t>, ViewNumberLess>;

// One set for the whole process, created on first use and shared by the constructors and
// destructors of all document views.
ViewNumbers& DocumentViewNumbers() {
    static ViewNumbers numbers;
    return numbers;
}

// Finds the smallest number not in use by another view of the same model. With 0, 1 and 3 taken
// the result is 2; with only 1 and 2 taken it is 0. The number is entered at once, so the next
// view cannot get it too.
std::int32_t ReserveDocumentViewNumber(const std::shared_ptr<Model>& model) {
    auto& numbers = DocumentViewNumbers();
    const std::weak_ptr<Model> key = model;
    std::int32_t n = 0;
    // Starting from the smallest possible number lands on the model's first entry, if it has one.
    for (auto it = numbers.lower_bound({key, INT32_MIN}); it != numbers.end(); ++it) {
        // The entries of one model are adjacent, so the first foreign owner ends the search.
        if (it->first.owner_before(key) || key.owner_before(it->first)) break;
        // Numbers come in ascending order, so the first mismatch with the counter is a gap.
        if (it->second != n) break;
        ++n;
    }
    numbers.insert({key, n});
    return n;
}

// Tests the type name, so null and page items of other types, groups included, give false.
bool IsMapPageItem(const std::shared_ptr<ModelObject>& object) {
    return object && object->TypeName() == MapPageItem::kTypeName;
}

}  // namespace

// The number is reserved during construction and given back by the destructor. fNumberKey keeps
// the model's owner identity for that, without keeping the model alive.
LumDocumentView::LumDocumentView(const std::shared_ptr<Model>& model, IViewHost* host,
                                 std::shared_ptr<IViewController> controller, std::shared_ptr<IViewUI> ui)
    : LumViewBase(model, host), fController(std::move(controller)), fUI(std::move(ui)),
      fDocumentViewNumber(ReserveDocumentViewNumber(model)), fNumberKey(model) {}

// Gives the view's number back so that a later view of the same model can take it. The match is by
// owner and number, and works even if the model has already gone.
LumDocumentView::~LumDocumentView() {
    auto& numbers = DocumentViewNumbers();
    const std::weak_ptr<Model>& key = fNumberKey;
    for (auto it = numbers.begin(); it != numbers.end();) {
        const bool same = !it->first.owner_before(key) && !key.owner_before(it->first);
        // erase returns the following iterator; advancing an erased one would be undefined.
        it = (same && it->second == fDocumentViewNumber) ? numbers.erase(it) : std::next(it);
    }
}

// The first view of a model has the prefix "view0". Numbers are reused, so a view opened after
// another was closed can get the same prefix as the closed one.
UTF8String LumDocumentView::ViewKeyPrefix() const {
    return UTF8String("view" + std::to_string(static_cast<std::uint32_t>(fDocumentViewNumber)));
}

namespace ZoomTable {

// Built once, as factors where 1.0 is 100 percent. The order must stay ascending, because Next and
// Previous search it by bisection.
const std::vector<double>& Levels() {
    // In percent; the second is 12, not 12.5.
    static const std::vector<double> levels = [] {
        std::vector<double> factors;
        // The loop variable is a double, so the division below is not an integer one: 12 gives
        // 0.12 and not 0.
        for (double percent : {5, 12, 25, 50, 75, 100, 125, 150, 200, 300, 400, 600, 800, 1200, 1600, 2400, 3200, 4000})
            factors.push_back(percent / 100);
        return factors;
    }();
    return levels;
}

// Finds the first level strictly above the zoom, so both 1.0 and 1.1 give 1.25. From 40 upward
// there is none and the largest level, 40, is returned.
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

// Reads the setting stored with the document under this view's number. Without document
// preferences the application-wide default is used, which is true if never set.
bool LumDocumentView::HasRulers() const {
    const auto preferences = DocumentPreferences::Get(GetModel());
    return preferences ? preferences->HasRulers(fDocumentViewNumber) : PreferenceStore::GetBool("defaultView.hasRulers", true);
}

// Writes to the same place HasRulers reads from: the document's preferences when there are some,
// otherwise the default for views.
void LumDocumentView::SetHasRulers(bool show) {
    if (const auto preferences = DocumentPreferences::Get(GetModel())) preferences->SetHasRulers(fDocumentViewNumber, show);
    else PreferenceStore::SetBool("defaultView.hasRulers", show);
}

// Chooses its source as HasRulers does, but the default is off.
bool LumDocumentView::DrawsPageBoundaries() const {
    const auto preferences = DocumentPreferences::Get(GetModel());
    return preferences ? preferences->DrawingPageBoundaries(fDocumentViewNumber)
                       : PreferenceStore::GetBool("defaultView.drawingPageBoundaries", false);
}

// Must choose between document and default store by the same test as DrawsPageBoundaries, or a
// change would not be read back.
void LumDocumentView::SetDrawsPageBoundaries(bool draw) {
    if (const auto preferences = DocumentPreferences::Get(GetModel()))
        preferences->SetDrawingPageBoundaries(fDocumentViewNumber, draw);
    else PreferenceStore::SetBool("defaultView.drawingPageBoundaries", draw);
}

// Returns the first direct child hit, so where items overlap the one earlier in the list wins.
// Children of a group are not returned themselves; the group is.
std::shared_ptr<ModelObject> LumDocumentView::HitTest(const std::shared_ptr<ModelObject>& container, Vector2 point) const {
    if (!container) return nullptr;
    for (const auto& child : container->GetChildren()) {
        auto* item = dynamic_cast<ILumPageItem*>(child.get());
        // The bounds test comes first as a cheap filter before the item's own, possibly finer,
        // test.
        if (item && RectContains(item->Bounds(), point) && item->HitTest(point)) return child;
    }
    return nullptr;
}

// The page items live in the first child of the root. Null stands for a missing model, a missing
// root or a root without children, so callers have to check.
std::shared_ptr<ModelObject> LumDocumentView::TopGroup() const {
    const auto model = GetModel();
    const auto root = model ? model->GetRoot() : nullptr;
    return root && root->ChildCount() > 0 ? root->GetChild(0) : nullptr;
}

// Has to run when a rubber band starts. RubberBandSelect works from this snapshot on every call,
// not from the selection left by its previous call.
void LumDocumentView::CapturePreSelection() { fDragStartSelection = GetSelection(); }

// The wanted selection is the snapshot plus every item of the top group touching the rectangle. If
// A was selected at the start and the band covers B, both are selected; when the band shrinks away
// from B, only B is dropped.
void LumDocumentView::RubberBandSelect(const Rect2& rect) {
    std::set<std::shared_ptr<ModelObject>, std::owner_less<>> wanted(fDragStartSelection.begin(), fDragStartSelection.end());
    if (const auto top = TopGroup())
        for (const auto& child : top->GetChildren())
            if (auto* item = dynamic_cast<ILumPageItem*>(child.get()); item && item->Bounds().Intersects(rect))
                wanted.insert(child);
    // Both differences are complete before the selection is changed, so no loop runs over a list
    // that SelectList or DeselectList is altering. Objects already in the right state are left
    // alone.
    Objects add, drop;
    for (const auto& object : wanted)
        if (!IsSelected(object)) add.push_back(object);
    for (const auto& object : GetSelection())
        if (!wanted.count(object)) drop.push_back(object);
    SelectList(add);
    DeselectList(drop);
}

// Moves the selection by one drag step. With replacePrevious the last step is undone first, so
// delta counts from the start of the drag: 5 and then 8 ends at 8, not 13, and one undo entry
// remains.
void LumDocumentView::DragSelection(Vector2 delta, bool replacePrevious) {
    const auto model = GetModel();
    if (!model) return;
    auto& transactions = model->GetTransactionManager();
    // Undoes whatever transaction is on top, so replacePrevious may be set only when that is the
    // previous step of the same drag.
    if (replacePrevious && transactions.CanUndo()) transactions.Undo();
    fController->MoveObjects(GetSelection(), delta, true);
}

// Takes the drag back if it pushed objects out of the document area. It relies on the drag being
// the latest transaction, which DragSelection's replacing steps provide.
void LumDocumentView::FinishDrag() {
    const auto model = GetModel();
    if (!model || !fController->ObjectsLeaveDocumentArea()) return;
    ErrorMessages::Post(UTF8String(kLeavesAreaText));
    auto& transactions = model->GetTransactionManager();
    if (transactions.CanUndo()) transactions.Undo();
    // The undone move would otherwise stay available to Redo and could bring the rejected position
    // back.
    transactions.ClearRedoHistory();
}

void LumDocumentView::NudgeSelection(std::int32_t dx, std::int32_t dy) {
    const GraphicsMatrix& m = ViewToDocument();
    const Vector2 step(dx * m[0].x + dy * m[1].x + m[2].x, dx * m[0].y + dy * m[1].y + m[2].y);
    fController->MoveObjects(GetSelection(), step, false);
}

// Succeeds only if at least one selected item has a resolution and all that have one agree
// exactly; objects without one are ignored. Either pointer may be null. The outputs count only
// when the result is true, since centre can be written before a disagreement is found.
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
            // Overwritten for each matching item, so with several of them the centre is that of
            // the last one.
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

// Asks MapSelection, which does its own sorting of the selection, so this answer and the enabling
// of the one-map commands follow the same test.
bool LumDocumentView::HasOneMapSelected() const { return MapSelection::Of(GetSelection()).OneMap() != nullptr; }

bool LumDocumentView::HasAnyMapSelected() const { return !SelectedMaps().empty(); }

LumViewBase::Objects LumDocumentView::SelectedMaps() const { return MapSelection::Of(GetSelection()).maps; }

// Built anew on each call from the current selection. A result kept by the caller would not follow
// later selection changes.
MapCommands LumDocumentView::SelectedMapCommands() const {
    return MapCommands(MapSelection::Of(GetSelection()), *fController, *fUI);
}

// Like SelectedMapCommands a snapshot of the selection, but for the menu items that show a state
// as well as change it.
MapMenuStates LumDocumentView::SelectedMapMenus() const {
    return MapMenuStates(MapSelection::Of(GetSelection()), *fController, *fUI);
}

// Either adds a new reprojection map, kind 1, or applies the projection to the selected maps
// through the menu states.
void LumDocumentView::ChooseProjectionFromMenu(const UTF8String& projectionName, bool placeNewMap) {
    if (placeNewMap) PlaceNewMap(1, projectionName, 0);
    else SelectedMapMenus().ChooseProjection(projectionName);
}

// ---- edit, arrange, document, export and placement commands ----

void LumDocumentView::Undo() {
    // Does nothing without a model or with an empty history, so the command can be called without
    // asking IsCommandEnabled first.
    if (const auto model = GetModel(); model && model->GetTransactionManager().CanUndo()) model->GetTransactionManager().Undo();
}

void LumDocumentView::Redo() {
    if (const auto model = GetModel(); model && model->GetTransactionManager().CanRedo()) model->GetTransactionManager().Redo();
}

// Deletes only after a successful copy, so a failed copy loses no objects. The selection is copied
// to a local first because DeselectAll empties it.
void LumDocumentView::Cut() {
    const Objects selection = GetSelection();
    DeselectAll();
    if (fController->Copy(selection)) fController->DeleteObjects(selection);
}

void LumDocumentView::Copy() { fController->Copy(GetSelection()); }

// Selects the pasted objects, or restores the earlier selection if the paste failed.
void LumDocumentView::Paste() {
    const Objects selection = GetSelection();
    DeselectAll();
    Objects pasted;
    SelectList(fController->Paste(pasted) ? pasted : selection);
}

// Deselects before deleting so that the view does not keep deleted objects selected; if the
// deletion fails, the saved selection comes back.
void LumDocumentView::Delete() {
    const Objects selection = GetSelection();
    DeselectAll();
    if (!fController->DeleteObjects(selection)) SelectList(selection);
}

// Selects the direct children of the top group; a group counts as one object and its members are
// not selected separately.
void LumDocumentView::SelectAll() {
    if (const auto top = TopGroup()) SelectList(top->GetChildren());
}

// This and the three commands below announce a change only when the controller reports that it
// reordered something.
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

// The new group replaces its members as the selection. Both a failure and a null group restore the
// members, so nothing null is ever selected.
void LumDocumentView::Group() {
    const Objects selection = GetSelection();
    DeselectAll();
    std::shared_ptr<ModelObject> group;
    if (fController->Group(selection, group) && group) Select(group);
    else SelectList(selection);
}

// The reverse of Group: on success the freed members are selected, on failure the groups again.
void LumDocumentView::Ungroup() {
    const Objects selection = GetSelection();
    DeselectAll();
    Objects members;
    SelectList(fController->Ungroup(selection, members) ? members : selection);
}

void LumDocumentView::AlignMultiple() { fController->AlignObjects(GetSelection()); }
void LumDocumentView::CenterSelection(const Rect2& rect) { fController->CenterObjects(GetSelection(), rect); }
// Passes on only the maps of the selection, whereas centring and aligning take every selected
// object.
void LumDocumentView::ScaleMapsToRect(const Rect2& rect) { fController->ScaleMapsToRect(SelectedMaps(), rect); }
void LumDocumentView::Redraw() { fController->RedrawObjects(GetSelection()); }

// Asks each selected object whether it is thread-rendered and still drawing; others are skipped,
// so a mixed selection is fine.
void LumDocumentView::CancelDrawing() {
    for (const auto& object : GetSelection())
        if (auto* rendered = dynamic_cast<IThreadRenderedObject*>(object.get()); rendered && rendered->IsDrawing())
            rendered->CancelDrawing();
}

// An empty object list stands for the whole document here, while the command below passes the
// selection.
void LumDocumentView::ExportDocument() { fUI->ExportDocument(GetModel(), {}); }
void LumDocumentView::ExportSelectedItems() { fUI->ExportDocument(GetModel(), GetSelection()); }

// Succeeds only for exactly two selected maps and then orders them by their left edges, whatever
// the order of selection. Equal edges keep the selection order. On failure the arguments are not
// touched.
bool LumDocumentView::TwoMapsLeftToRight(std::shared_ptr<ModelObject>& left, std::shared_ptr<ModelObject>& right) const {
    const Objects selection = GetSelection();
    if (selection.size() != 2 || !IsMapPageItem(selection[0]) || !IsMapPageItem(selection[1])) return false;
    left = selection[0];
    right = selection[1];
    if (dynamic_cast<ILumPageItem&>(*left).Bounds().x0 > dynamic_cast<ILumPageItem&>(*right).Bounds().x0) std::swap(left, right);
    return true;
}

// The left map becomes the first argument, so the maps' placement on the page decides their roles.
void LumDocumentView::ExportAnimationFrames() {
    std::shared_ptr<ModelObject> left, right;
    if (TwoMapsLeftToRight(left, right)) fUI->ExportAnimationFrames(left, right);
}

// Asks for a blending fraction between the left and the right map, starting from one half, and has
// the UI place the result. Cancelling the dialog changes nothing.
void LumDocumentView::NewBlended() {
    std::shared_ptr<ModelObject> left, right;
    if (!TwoMapsLeftToRight(left, right)) return;
    double fraction = 0.5;
    if (!fUI->RunBlend(left, right, fraction)) return;
    // Only values from 0 to 1, both ends included, go on; others leave as an exception that the
    // caller has to handle.
    if (fraction < 0) throw std::range_error("RangeError: rangeUnderflow");
    if (fraction > 1) throw std::range_error("RangeError: rangeOverflow");
    fUI->PlaceBlendedMap(left, right, fraction);
}

// Works on a single selected placed image. An image of 300 by 150 shows 300 in the dialog, and the
// accepted value is then set for both axes, so unequal resolutions become equal.
void LumDocumentView::SetPlacedImageResolution() {
    const Objects selection = GetSelection();
    if (selection.size() != 1 || selection.front()->TypeName() != PlacedImage::kTypeName) return;
    // The type name was compared above, yet the cast is checked as well before the pointer is
    // used.
    auto* placed = dynamic_cast<PlacedImage*>(selection.front().get());
    if (!placed) return;
    double x = 0, y = 0;
    placed->GetResolution(x, y);
    double resolution = std::max(x, y);
    if (!fUI->RunPlacedImageResolution(resolution)) return;
    fController->SetPlacedImageResolution(selection.front(), resolution, resolution);
}

// The dialog edits a copy of the document's size, so cancelling leaves the document as it was. The
// local model pointer keeps the raw document pointer valid while the dialog is open.
void LumDocumentView::DocumentLayout(Vector2 pageSize) {
    const auto model = GetModel();
    auto* document = model ? dynamic_cast<ILumDocument*>(model->GetRoot().get()) : nullptr;
    if (!document) return;
    Vector2 size = document->GetSize();
    if (fUI->RunDocumentLayout(size, pageSize)) fController->SetDocumentSize(size);
}

// The dialog starts from the margin used last. The new one is remembered only after the dialog is
// accepted, and before the document is resized.
void LumDocumentView::SizeDocumentToContent() {
    double margin = LumDocumentUtils::SizeToContentMargin();
    if (!fUI->RunSizeToContent(margin)) return;
    LumDocumentUtils::SetSizeToContentMargin(margin);
    fController->SizeDocumentToContent(margin);
}

// Uses the fixed starting values for a new map: a sinusoidal reprojection with variant 0.
void LumDocumentView::NewMap() { PlaceNewMap(1, UTF8String("sinusoidal"), 0); }

// Adds a map, kind 1 a reprojection and 2 a distortion map, and selects it. The new objects are
// found by comparing the top group's children before and after the call. If none was added, the
// selection ends up empty.
void LumDocumentView::PlaceNewMap(std::int32_t kind, const UTF8String& projectionName, std::int32_t variant) {
    const auto top = TopGroup();
    if (!top) return;
    // Has to be a copy: a reference to the live list would also contain the new map and the
    // comparison would find nothing.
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

namespace {
using V = LumDocumentView;
using C = CommandId;
using R = Rule;
using B = RunBy;
// Named values for the frameAsks column, so that the rows below read without bare booleans.
constexpr bool kAsks = true, kUnasked = false;
// The commands the view runs from its choice and test-map tables.
constexpr void (*kFromTables)(V&) = nullptr;
// Null like kFromTables, but for rows that DoCommand must refuse. It does so by the RunBy column
// and, as a second guard, by the null function.
constexpr void (*kNotRunByView)(V&) = nullptr;

// A row of a command the shell runs and answers for (the view never sees it).
Command Shell(C id, const char* item, bool frameAsks) {
    // kNotTheView makes IsCommandEnabled answer false for these rows, whatever is selected.
    return {id, item, R::kNotTheView, B::kShell, frameAsks, kNotRunByView};
}
// A row of a command the document window runs, enabled by the view's rule.
Command Window(C id, const char* item, R rule, bool frameAsks) { return {id, item, rule, B::kWindow, frameAsks, kNotRunByView}; }
// A test-map item: always enabled, placed by the view from TestMaps().
Command TestMapItem(C id, const char* item) { return {id, item, R::kAlways, B::kView, kUnasked, kFromTables}; }
}  // namespace

// Each row holds the id, menu text, enabling rule, runner, frameAsks flag and function. It is
// built once and never changed, so pointers into it stay valid. Ids must be unique, because Find
// takes the first match; texts need not be, as "None" and "New" occur more than once. The lambdas
// capture nothing, which lets them convert to plain function pointers.
const std::vector<Command>& Table() {
    static const std::vector<Command> table = {
        // Edit
        {C::kUndo, "Undo", R::kCanUndo, B::kView, kAsks, [](V& v) { v.Undo(); }},
        {C::kRedo, "Redo", R::kCanRedo, B::kView, kAsks, [](V& v) { v.Redo(); }},
        {C::kCut, "Cut", R::kSelection, B::kView, kAsks, [](V& v) { v.Cut(); }},
        {C::kCopy, "Copy", R::kSelection, B::kView, kAsks, [](V& v) { v.Copy(); }},
        {C::kPaste, "Paste", R::kCanPaste, B::kView, kAsks, [](V& v) { v.Paste(); }},
        {C::kDelete, "Delete", R::kSelection, B::kView, kAsks, [](V& v) { v.Delete(); }},
        {C::kSelectAll, "Select All", R::kAlways, B::kView, kAsks, [](V& v) { v.SelectAll(); }},
        {C::kDeselectAll, "Deselect All", R::kAlways, B::kView, kAsks, [](V& v) { v.DeselectAll(); }},
        // Object
        {C::kBringToFront, "Bring to Front", R::kSelection, B::kView, kAsks, [](V& v) { v.BringToFront(); }},
        {C::kSendToBack, "Send to Back", R::kSelection, B::kView, kAsks, [](V& v) { v.SendToBack(); }},
        {C::kBringForward, "Bring Forward", R::kSelection, B::kView, kAsks, [](V& v) { v.BringForward(); }},
        {C::kSendBackward, "Send Backward", R::kSelection, B::kView, kAsks, [](V& v) { v.SendBackward(); }},
        {C::kGroup, "Group", R::kTwoOrMore, B::kView, kAsks, [](V& v) { v.Group(); }},
        {C::kUngroup, "Ungroup", R::kCanUngroup, B::kView, kAsks, [](V& v) { v.Ungroup(); }},
        {C::kAlignMultiple, "Align Multiple", R::kTwoOrMore, B::kView, kAsks, [](V& v) { v.AlignMultiple(); }},
        Window(C::kCenterInWindow, "Center in Window", R::kSelection, kAsks),
        Window(C::kCenterInDocument, "Center in Document", R::kSelection, kAsks),
        {C::kCancelDrawing, "Cancel Drawing", R::kCanCancelDrawing, B::kView, kAsks, [](V& v) { v.CancelDrawing(); }},
        {C::kRedraw, "Redraw", R::kSelection, B::kView, kAsks, [](V& v) { v.Redraw(); }},
        // File
        {C::kExportDocument, "Export Document...", R::kAlways, B::kView, kAsks, [](V& v) { v.ExportDocument(); }},
        {C::kExportSelectedItems, "Export Selected Items...", R::kSelection, B::kView, kAsks,
         [](V& v) { v.ExportSelectedItems(); }},
        {C::kExportAnimationFrames, "Export Animation Frames...", R::kTwoMaps, B::kView, kAsks,
         [](V& v) { v.ExportAnimationFrames(); }},
        Window(C::kPlaceImage, "Place Image...", R::kAlways, kAsks),
        {C::kSetPlacedImageResolution, "Set Placed Image Resolution...", R::kOnePlacedImage, B::kView, kAsks,
         [](V& v) { v.SetPlacedImageResolution(); }},
        Window(C::kDocumentLayout, "Document Layout...", R::kAlways, kAsks),
        {C::kSizeDocumentToContent, "Size Document to Content...", R::kHasPageItems, B::kView, kAsks,
         [](V& v) { v.SizeDocumentToContent(); }},
        Window(C::kPrint, "Print...", R::kAlways, kAsks),
        Window(C::kClose, "Close", R::kAlways, kAsks),
        // Map
        {C::kNewMap, "New", R::kAlways, B::kView, kAsks, [](V& v) { v.NewMap(); }},
        {C::kNewBlended, "New Blended...", R::kTwoMaps, B::kView, kAsks, [](V& v) { v.NewBlended(); }},
        {C::kDatabases, "Databases...", R::kAnyMap, B::kView, kAsks, [](V& v) { v.SelectedMapCommands().EditDatabases(); }},
        {C::kNominalScale, "Nominal Scale...", R::kOneMap, B::kView, kAsks,
         [](V& v) { v.SelectedMapCommands().SetNominalScale(); }},
        {C::kMapSizeAndResolution, "Map Size and Resolution...", R::kOneMap, B::kView, kAsks,
         [](V& v) { v.SelectedMapCommands().SetMapSizeAndResolution(); }},
        Window(C::kScaleToWindow, "Scale to Window", R::kAnyMap, kAsks),
        Window(C::kScaleToDocument, "Scale to Document", R::kAnyMap, kAsks),
        {C::kBoundaries, "Boundaries...", R::kOneMap, B::kView, kAsks, [](V& v) { v.SelectedMapCommands().EditBoundaries(); }},
        {C::kGraticule, "Graticule...", R::kAnyMap, B::kView, kAsks, [](V& v) { v.SelectedMapCommands().EditGraticule(); }},
        {C::kLineStyles, "Line Styles...", R::kOneMap, B::kView, kAsks, [](V& v) { v.SelectedMapCommands().EditLineStyles(); }},
        {C::kDistortionVisualization, "Distortion Visualization...", R::kOneMap, B::kView, kAsks,
         [](V& v) { v.SelectedMapCommands().VisualizeDistortion(); }},
        {C::kTissotIndicatrices, "Tissot Indicatrices", R::kTissot, B::kView, kUnasked,
         [](V& v) { v.SelectedMapMenus().ToggleTissot(); }},
        {C::kCopyAttributes, "Copy Attributes", R::kOneMap, B::kView, kAsks,
         [](V& v) { v.SelectedMapCommands().CopyAttributes(); }},
        {C::kPasteAttributes, "Paste Attributes...", R::kPasteAttributes, B::kView, kAsks,
         [](V& v) { v.SelectedMapCommands().PasteAttributes(); }},
        {C::kGeneralizationLevel, "Generalization Level...", R::kAnyMap, B::kView, kUnasked,
         [](V& v) { v.SelectedMapCommands().SetGeneralizationLevel(); }},
        {C::kGeneralizeNone, "None", R::kGeneralization, B::kView, kUnasked, kFromTables},
        {C::kGeneralizeDouglasPeucker, "Douglas-Peucker", R::kGeneralization, B::kView, kUnasked, kFromTables},
        {C::kGeneralizeVisvalingamWhyatt, "Visvalingam-Whyatt", R::kGeneralization, B::kView, kUnasked, kFromTables},
        {C::kGeneralizeBezier, "Bézier", R::kGeneralization, B::kView, kUnasked, kFromTables},
        {C::kDraftQuality, "Draft Quality", R::kQuality, B::kView, kUnasked, kFromTables},
        {C::kProofQuality, "Proof Quality", R::kQuality, B::kView, kUnasked, kFromTables},
        {C::kFinalQuality, "Final Quality", R::kQuality, B::kView, kUnasked, kFromTables},
        // Projection
        {C::kChangeProjection, "Change Projection...", R::kAnyMap, B::kView, kAsks,
         [](V& v) { v.SelectedMapCommands().ChangeProjection(); }},
        {C::kResetProjection, "Reset Projection", R::kAnyMap, B::kView, kAsks,
         [](V& v) { v.SelectedMapCommands().ResetProjection(); }},
        {C::kProjectionCenter, "Projection Center...", R::kOneMap, B::kView, kAsks,
         [](V& v) { v.SelectedMapCommands().SetProjectionCenter(); }},
        {C::kParameters, "Parameters...", R::kCanEditParameters, B::kView, kAsks,
         [](V& v) { v.SelectedMapCommands().EditParameters(); }},
        {C::kStretchAndRotation, "Stretch and Rotation...", R::kOneMap, B::kView, kAsks,
         [](V& v) { v.SelectedMapCommands().SetStretchAndRotation(); }},
        {C::kUndistortedLocation, "Undistorted Location...", R::kOneMap, B::kView, kAsks,
         [](V& v) { v.SelectedMapCommands().SetUndistortedLocation(); }},
        {C::kDatum, "Datum...", R::kAnyMap, B::kView, kAsks, [](V& v) { v.SelectedMapCommands().EditDatum(); }},
        {C::kInterruptNone, "None", R::kInterruption, B::kView, kUnasked, kFromTables},
        {C::kInterruptBoggs, "Boggs", R::kInterruption, B::kView, kUnasked, kFromTables},
        {C::kInterruptGoodeContinental, "Goode continental", R::kInterruption, B::kView, kUnasked, kFromTables},
        {C::kInterruptGoodeOceanic, "Goode oceanic", R::kInterruption, B::kView, kUnasked, kFromTables},
        {C::kInterruptGores, "Gores", R::kInterruption, B::kView, kUnasked, kFromTables},
        {C::kInterruptHemispheric, "Hemispheric", R::kInterruption, B::kView, kUnasked, kFromTables},
        {C::kInterruptMcBryde, "McBryde", R::kInterruption, B::kView, kUnasked, kFromTables},
        {C::kInterruptPhilbrick, "Philbrick", R::kInterruption, B::kView, kUnasked, kFromTables},
        {C::kInterruptRosette, "Rosette", R::kInterruption, B::kView, kUnasked, kFromTables},
        {C::kInterruptSegmented, "Segmented", R::kInterruption, B::kView, kUnasked, kFromTables},
        {C::kInterruptSinoidal, "Sinoidal", R::kInterruption, B::kView, kUnasked, kFromTables},
        // View
        Window(C::kZoomIn, "Zoom In", R::kAlways, kAsks),
        Window(C::kZoomOut, "Zoom Out", R::kAlways, kAsks),
        Window(C::kFitInWindow, "Fit in Window", R::kAlways, kAsks),
        Window(C::kActualSize, "Actual Size", R::kAlways, kAsks),
        Window(C::kRulers, "Rulers", R::kAlways, kAsks),
        Window(C::kPageBoundaries, "Page Boundaries", R::kAlways, kAsks),
        Window(C::kActualPixels, "Actual Pixels of Selected Object", R::kActualPixels, kAsks),
        // Test
        {C::kProjectPoint, "Project Point...", R::kOneMap, B::kView, kUnasked,
         [](V& v) { v.SelectedMapCommands().ProjectPoint(); }},
        {C::kAddAllMaps, "Add all maps to current document", R::kAlways, B::kView, kUnasked, [](V& v) { v.AddGallery(3); }},
        {C::kAddAllReprojections, "Add all reprojections to current document", R::kAlways, B::kView, kUnasked,
         [](V& v) { v.AddGallery(1); }},
        {C::kAddAllDistortions, "Add all distortions to current document", R::kAlways, B::kView, kUnasked,
         [](V& v) { v.AddGallery(2); }},
        Window(C::kAddTestPageItems, "Add test page items", R::kAlways, kUnasked),
        Window(C::kPlaceTestVectorItem, "Place TestVectorItem...", R::kAlways, kAsks),
        Window(C::kAddLayerToPlacedImage, "Add Layer to Placed Image...", R::kOnePlacedImage, kAsks),
        TestMapItem(C::kSinusoidalDistortion, "sinusoidal distortion"),
        TestMapItem(C::kSinusoidalReprojection, "sinusoidal reprojection"),
        TestMapItem(C::kPeirceDistortion, "Peirce distortion"),
        TestMapItem(C::kPeirceReprojection, "Peirce reprojection"),
        TestMapItem(C::kFullTransverseMercatorDistortion, "full transverse Mercator disortion"),
        TestMapItem(C::kFullTransverseMercatorReprojection, "full transverse Mercator reprojection"),
        TestMapItem(C::kEisenlohrDistortion, "Eisenlohr distortion"),
        TestMapItem(C::kEisenlohrReprojection, "Eisenlohr reprojection"),
        TestMapItem(C::kAugustDistortion, "August distortion"),
        TestMapItem(C::kAugustReprojection, "August reprojection"),
        TestMapItem(C::kCantersDistortion, "Canters distortion"),
        TestMapItem(C::kCantersReprojection, "Canters reprojection"),
        TestMapItem(C::kDietrichDistortion, "Dietrich distortion"),
        TestMapItem(C::kDietrichReprojection, "Dietrich reprojection"),
        TestMapItem(C::kLambertConformalConicDistortion, "Lambert conformal conic distortion"),
        TestMapItem(C::kLambertConformalConicReprojection, "Lambert conformal conic reprojection"),
        TestMapItem(C::kFullMercatorDistortion, "full Mercator distortion"),
        TestMapItem(C::kFullMercatorReprojection, "full Mercator reprojection"),
        TestMapItem(C::kPlateCarreeDistortion, "plate carrée distortion"),
        TestMapItem(C::kPlateCarreeReprojection, "plate carrée reprojection"),
        TestMapItem(C::kStereographicDistortion, "stereographic distortion"),
        TestMapItem(C::kStereographicReprojection, "stereographic reprojection"),
        TestMapItem(C::kGS50Distortion, "GS50 distortion"),
        TestMapItem(C::kGS50Reprojection, "GS50 reprojection"),
        TestMapItem(C::kVanLeeuwenDistortion, "van Leeuwen distortion"),
        TestMapItem(C::kVanLeeuwenReprojection, "van Leeuwen reprojection"),
        TestMapItem(C::kHammerRetroBackDistortion, "Hammer retro back distortion"),
        TestMapItem(C::kHammerRetroBackReprojection, "Hammer retro back reprojection"),
        TestMapItem(C::kTransverseMercatorSliverDistortion, "transverse Mercator sliver distortion"),
        TestMapItem(C::kTransverseMercatorSliverReprojection, "transverse Mercator sliver reprojection"),
        TestMapItem(C::kTransverseMercatorCutoutDistortion, "transverse Mercator cutout distortion"),
        TestMapItem(C::kTransverseMercatorCutoutReprojection, "transverse Mercator cutout reprojection"),
        TestMapItem(C::kAppleDistortion, "quasiazimuthal equal-area apple distortion"),
        TestMapItem(C::kAppleReprojection, "quasiazimuthal equal-area apple reprojection"),
        TestMapItem(C::kHammerRetroFrontDistortion, "Hammer retro front distortion"),
        TestMapItem(C::kHammerRetroFrontReprojection, "Hammer retro front reprojection"),

        // The shell's own: the document window's file and view commands, and the frame's.
        Shell(C::kNew, "New", kUnasked),
        Shell(C::kOpen, "Open...", kUnasked),
        Shell(C::kSave, "Save", kAsks),
        Shell(C::kSaveAs, "Save As...", kAsks),
        Shell(C::kSaveACopy, "Save a Copy...", kAsks),
        Shell(C::kRevert, "Revert", kAsks),
        Shell(C::kExportDatabase, "Export Database...", kAsks),
        Shell(C::kPreferencesGeneral, "General...", kUnasked),
        Shell(C::kEditNewMapDatabases, "New Map Databases...", kUnasked),
        Shell(C::kEditNewMapGraticule, "New Map Graticule...", kUnasked),
        Shell(C::kEditNewMapLineStyles, "New Map Line Styles...", kUnasked),
        Shell(C::kResetNewMapDatabases, "Reset New Map Databases", kAsks),
        Shell(C::kResetNewMapGraticule, "Reset New Map Graticule", kAsks),
        Shell(C::kResetNewMapLineStyles, "Reset New Map Line Styles", kAsks),
        Shell(C::kPersistHistory, "Persist History...", kAsks),
        Shell(C::kExit, "Exit", kUnasked),
        Shell(C::kUnlistedEnableQuery, "", kAsks),
        Shell(C::kCopyInfoPaletteText, "Copy Info Palette Text", kAsks),
        Shell(C::kNewView, "New", kAsks),
        Shell(C::kCascade, "Cascade", kUnasked),
        Shell(C::kTile, "Tile", kUnasked),
        Shell(C::kArrangeIcons, "Arrange Icons", kUnasked),
        Shell(C::kCloseAll, "Close All", kUnasked),
        Shell(C::kShowNavigator, "Navigator", kUnasked),
        Shell(C::kShowInformation, "Information", kUnasked),
        Shell(C::kRunTests, "Run Tests", kUnasked),
        Shell(C::kRunBenchmarks, "Run Benchmarks", kUnasked),
        Shell(C::kToggleReprojectionContributions, "Toggle Visualize Reprojection Contributions", kUnasked),
        Shell(C::kAbout, "About Lumora", kUnasked),
        Shell(C::kUsersManual, "User's Manual...", kUnasked),
        Shell(C::kAvailableFonts, "Available Fonts...", kUnasked),
        Shell(C::kSampleDocuments, "Sample Documents...", kUnasked),
        Shell(C::kReleaseNotes, "Release Notes...", kUnasked),
        Shell(C::kCheckForUpdates, "Check for Updates...", kUnasked),
        Shell(C::kForums, "Lumora Forums...", kUnasked),
        Shell(C::kReportBug, "Report a Bug...", kUnasked),
        Shell(C::kCredits, "Credits...", kUnasked),
    };
    return table;
}

// Searches linearly by number and returns null for an unknown id. The pointer refers to the static
// table, so the caller may keep it but does not own it.
const Command* Find(std::int32_t id) {
    const auto& table = Table();
    const auto found = std::find_if(table.begin(), table.end(), [id](const Command& c) { return Number(c.id) == id; });
    return found == table.end() ? nullptr : &*found;
}

// Each row ties two command ids to one projection and variant; which of the two ids matched tells
// DoCommand the kind of map. A TestMapItem in the command table needs its row here, since its
// function there is null and DoCommand would otherwise return false.
const std::vector<TestMap>& TestMaps() {
    static const std::vector<TestMap> maps = {
        {C::kSinusoidalDistortion, C::kSinusoidalReprojection, "sinusoidal", 0},
        {C::kPeirceDistortion, C::kPeirceReprojection, "Peirce quincuncial", 0},
        {C::kFullTransverseMercatorDistortion, C::kFullTransverseMercatorReprojection, "Gauss conformal", 0},
        {C::kEisenlohrDistortion, C::kEisenlohrReprojection, "Eisenlohr", 0},
        {C::kCantersDistortion, C::kCantersReprojection, "Canters EU", 0},
        {C::kLambertConformalConicDistortion, C::kLambertConformalConicReprojection, "Lambert conformal conic", 0},
        {C::kFullMercatorDistortion, C::kFullMercatorReprojection, "Mercator", 1},
        {C::kStereographicDistortion, C::kStereographicReprojection, "stereographic", 0},
        {C::kGS50Distortion, C::kGS50Reprojection, "GS50", 0},
        {C::kVanLeeuwenDistortion, C::kVanLeeuwenReprojection, "van Leeuwen", 0},
        {C::kHammerRetroBackDistortion, C::kHammerRetroBackReprojection, "Hammer retroazimuthal back hemisphere", 0},
        {C::kTransverseMercatorSliverDistortion, C::kTransverseMercatorSliverReprojection,
         "ellipsoidal transverse Mercator", 2},
        {C::kTransverseMercatorCutoutDistortion, C::kTransverseMercatorCutoutReprojection,
         "ellipsoidal transverse Mercator", 3},
        {C::kAppleDistortion, C::kAppleReprojection, "quasiazimuthal equal-area apple", 0},
        {C::kHammerRetroFrontDistortion, C::kHammerRetroFrontReprojection, "Hammer retroazimuthal front hemisphere", 1},
        {C::kPlateCarreeDistortion, C::kPlateCarreeReprojection, "plate carrée", 0},
        {C::kAugustDistortion, C::kAugustReprojection, "August epicycloidal", 0},
        {C::kDietrichDistortion, C::kDietrichReprojection, "Dietrich-Kitada", 0},
    };
    return maps;
}

// Maps menu ids to the keys SetGeneralization takes. The Bézier item uses the key defined by
// MapMenuStates instead of the next number, so the two cannot drift apart.
const std::vector<ChoiceItem>& GeneralizationItems() {
    static const std::vector<ChoiceItem> items = {{C::kGeneralizeNone, 0},
                                                  {C::kGeneralizeDouglasPeucker, 1},
                                                  {C::kGeneralizeVisvalingamWhyatt, 2},
                                                  {C::kGeneralizeBezier, MapMenuStates::kBezierKey}};
    return items;
}

// The values 0 to 2 go to SetQuality after a cast to 16 bits, so entries must fit that type.
const std::vector<ChoiceItem>& QualityItems() {
    static const std::vector<ChoiceItem> items = {{C::kDraftQuality, 0}, {C::kProofQuality, 1}, {C::kFinalQuality, 2}};
    return items;
}

// The numbers are the interruption kinds passed to SetInterruption. They are written out beside
// each id, so reordering the rows does not change their meaning.
const std::vector<ChoiceItem>& InterruptionItems() {
    static const std::vector<ChoiceItem> items = {
        {C::kInterruptNone, 0},      {C::kInterruptBoggs, 1},      {C::kInterruptGoodeContinental, 2},
        {C::kInterruptGoodeOceanic, 3}, {C::kInterruptGores, 4},   {C::kInterruptHemispheric, 5},
        {C::kInterruptMcBryde, 6},   {C::kInterruptPhilbrick, 7},  {C::kInterruptRosette, 8},
        {C::kInterruptSegmented, 9}, {C::kInterruptSinoidal, 10}};
    return items;
}

}  // namespace DocumentViewCommands

// Evaluates the rule of the command's row against the current model and selection. An unknown id
// is disabled. This only answers; DoCommand does not call it.
bool LumDocumentView::IsCommandEnabled(std::int32_t id) const {
    using R = DocumentViewCommands::Rule;
    const DocumentViewCommands::Command* found = DocumentViewCommands::Find(id);
    if (!found) return false;
    // May be null, which is why the undo and redo rules test it before asking for the transaction
    // manager.
    const auto model = GetModel();
    const Objects selection = GetSelection();
    // There is no default case, so a compiler that checks switches over enumerations can point out
    // a rule added without an answer. The return after the switch covers values outside the
    // enumeration.
    switch (found->rule) {
    case R::kAlways: return true;
    case R::kCanUndo: return model && model->GetTransactionManager().CanUndo();
    case R::kCanRedo: return model && model->GetTransactionManager().CanRedo();
    case R::kSelection: return !selection.empty();
    case R::kCanPaste: return fController->CanPaste();
    case R::kTwoOrMore: return selection.size() >= 2;
    case R::kCanUngroup:
        // The test for an empty selection is needed because all_of is true for an empty range,
        // which would enable Ungroup with nothing selected.
        return !selection.empty() && std::all_of(selection.begin(), selection.end(), [](const auto& o) {
                   return o->TypeName() == LumPageItemGroup::kTypeName;
               });
    case R::kCanCancelDrawing:
        // One object still drawing is enough, matching CancelDrawing, which skips the others. An
        // empty selection gives false.
        return std::any_of(selection.begin(), selection.end(), [](const auto& o) {
            auto* rendered = dynamic_cast<IThreadRenderedObject*>(o.get());
            return rendered && rendered->IsDrawing();
        });
    // The size is tested first, so front is never called on an empty selection.
    // SetPlacedImageResolution repeats the same condition before it acts.
    case R::kOnePlacedImage: return selection.size() == 1 && selection.front()->TypeName() == PlacedImage::kTypeName;
    // Looks at the document's content and not at the selection: any child of the top group will
    // do.
    case R::kHasPageItems: {
        const auto top = TopGroup();
        return top && top->ChildCount() > 0;
    }
    // The same condition as in TwoMapsLeftToRight; if one changes, the other has to follow, or an
    // enabled command would do nothing.
    case R::kTwoMaps: return selection.size() == 2 && IsMapPageItem(selection[0]) && IsMapPageItem(selection[1]);
    case R::kOneMap: return HasOneMapSelected();
    case R::kAnyMap: return HasAnyMapSelected();
    // Needs both a target and a source: a selected map and attributes copied earlier.
    case R::kPasteAttributes: return HasAnyMapSelected() && fUI->HasCopiedAttributes();
    case R::kCanEditParameters: return SelectedMapCommands().CanEditParameters();
    // State 0 disables the quality items. The Tissot rule reads its state the same way, while
    // generalization and interruption are disabled by an empty state.
    case R::kQuality: return SelectedMapMenus().GetQualityState() != 0;
    case R::kTissot: return SelectedMapMenus().GetTissotState() != 0;
    case R::kGeneralization: return !SelectedMapMenus().GetGeneralizationState().empty();
    case R::kInterruption: return !SelectedMapMenus().GetInterruptionState().empty();
    // With null outputs the function only answers whether the selected items share one resolution.
    case R::kActualPixels: return ActualPixelsOfSelection(nullptr, nullptr);
    // The shell answers for its own commands, so false here says nothing about whether they are
    // available.
    case R::kNotTheView: return false;
    }
    return false;
}

// Runs the command if it belongs to the view and returns whether it did; false tells the caller to
// handle the id itself. It does not ask IsCommandEnabled, so each command has to cope with an
// unsuitable selection on its own. The special tables come first, because their rows in the main
// table carry no function.
bool LumDocumentView::DoCommand(std::int32_t id) {
    for (const auto& map : DocumentViewCommands::TestMaps()) {
        // Both ids of a row lead here. The Peirce reprojection id, for example, calls PlaceNewMap
        // with kind 1 and "Peirce quincuncial", and its distortion id does so with kind 2.
        if (Number(map.distortionId) == id || Number(map.reprojectionId) == id) {
            PlaceNewMap(Number(map.distortionId) == id ? 2 : 1, UTF8String(map.projection), map.variant);
            return true;
        }
    }
    // An id occurs in at most one of the three choice tables, so the order of these loops does not
    // matter.
    for (const auto& [item, value] : DocumentViewCommands::GeneralizationItems()) {
        if (Number(item) != id) continue;
        SelectedMapMenus().SetGeneralization(value);
        return true;
    }
    for (const auto& [item, quality] : DocumentViewCommands::QualityItems()) {
        if (Number(item) != id) continue;
        // The table stores plain integers and the setter takes 16 bits; the entries 0 to 2 fit
        // without loss.
        SelectedMapMenus().SetQuality(static_cast<std::uint16_t>(quality));
        return true;
    }
    for (const auto& [item, kind] : DocumentViewCommands::InterruptionItems()) {
        if (Number(item) != id) continue;
        // Builds the menu states from the selection at this moment, so the choice applies to the
        // maps selected now.
        SelectedMapMenus().SetInterruption(kind);
        return true;
    }
    const DocumentViewCommands::Command* row = DocumentViewCommands::Find(id);
    // Unknown ids, rows of the window or the shell, and rows without a function all end here with
    // false.
    if (!row || row->by != DocumentViewCommands::RunBy::kView || !row->run) return false;
    row->run(*this);
    // True means that the command was dispatched, not that it changed anything: a cancelled dialog
    // also ends here.
    return true;
}

// The kinds are bits: 1 for reprojections, 2 for distortions, 3 for both. The call returns once
// the dialog closes, and the maps follow on later ticks. The gallery shares the controller, so it
// does not depend on this view staying open, only on the model.
void LumDocumentView::AddGallery(std::int32_t kinds) { AutoTest::Start(GetModel(), kinds, fController, fUI); }
