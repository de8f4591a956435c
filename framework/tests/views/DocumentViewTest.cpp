// The document view: the zoom table, document view numbers, per-view preferences, hit testing,
// rubber-band selection, dragging and nudging, and the actual-pixels query.

#include "ViewTestSupport.h"

#include "DrainedErrorQueue.h"

#include "document/file/LumDocument.h"
#include "document/undo/ModelTransactionManager.h"
#include "runtime/appinfo/AppInfo.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/persist/PreferenceStore.h"

#include <gtest/gtest.h>

using namespace ViewTest;

namespace {

// Exercises a document view through its public calls and checks the results on the model, the
// selection, the undo stack, the preference store and the error queue. Tests that need a single
// view take it from a fixture along with its model, while those about view numbers build several
// views on one model. Boxes added to the model are selected first, since dragging, nudging and the
// actual-pixels query work on the current selection. Preferences, the error queue and the screen
// query are reached through static calls, so their state is shared beyond any one view.
class DocumentView : public DrainedErrorQueueAndPreferences {};

// Each view gets its own controller and UI and shares only the model, so numbers that depend on
// sibling views must be worked out per document.
std::unique_ptr<LumDocumentView> ViewOf(const std::shared_ptr<Model>& model) {
    return std::make_unique<LumDocumentView>(model, nullptr, std::make_shared<TestController>(model),
                                             std::make_shared<ScriptedUI>());
}

TEST_F(DocumentView, ZoomStepsThroughTheTable) {
    const Fixture f;
    ASSERT_EQ(f.view->ZoomLevels().size(), 18u);
    EXPECT_EQ(f.view->ZoomLevels()[1], 12.0 / 100);
    struct Case {
        double zoom, next, previous;
    };
    // A zoom between two entries moves to its neighbours: 0.125 goes up to 0.25 and down to 0.12.
    // At or beyond an end the result is clamped, so 100 gives 40 both ways and 0.01 gives 0.05
    // both ways.
    for (const Case c : {Case{1.0, 1.25, 0.75}, Case{1.1, 1.25, 1.0}, Case{40, 40, 32}, Case{100, 40, 40},
                         Case{0.01, 0.05, 0.05}, Case{0.05, 0.12, 0.05}, Case{0.125, 0.25, 0.12}}) {
        EXPECT_EQ(f.view->NextZoomLevel(c.zoom), c.next) << c.zoom;
        EXPECT_EQ(f.view->PreviousZoomLevel(c.zoom), c.previous) << c.zoom;
    }
}

TEST_F(DocumentView, ANewViewTakesTheSmallestFreeNumberOfItsDocument) {
    const auto model = NewDocument();
    auto v0 = ViewOf(model);
    auto v1 = ViewOf(model);
    auto v2 = ViewOf(model);
    auto v3 = ViewOf(model);
    EXPECT_EQ(v3->GetDocumentViewNumber(), 3);
    v2.reset();  // {0, 1, 3} in use
    auto next = ViewOf(model);
    EXPECT_EQ(next->GetDocumentViewNumber(), 2);
    v0.reset();  // {1, 2, 3}
    // The temporary view dies at the end of this statement, which frees number 0 again.
    EXPECT_EQ(ViewOf(model)->GetDocumentViewNumber(), 0);
    // Another document counts from 0 on its own.
    const auto other = NewDocument();
    EXPECT_EQ(ViewOf(other)->GetDocumentViewNumber(), 0);
    EXPECT_EQ(next->ViewKeyPrefix().s, "view2");
}

TEST_F(DocumentView, PerViewPreferencesLiveUnderTheViewsNumber) {
    const auto model = NewDocument();
    auto first = ViewOf(model);
    auto second = ViewOf(model);
    EXPECT_TRUE(first->HasRulers());
    EXPECT_FALSE(first->DrawsPageBoundaries());
    first->SetHasRulers(false);
    second->SetDrawsPageBoundaries(true);
    EXPECT_FALSE(first->HasRulers());
    EXPECT_TRUE(second->DrawsPageBoundaries());
    // The last choice is the default of views whose document has no key: the second view had
    // none for rulers when the first was set and follows the default.
    EXPECT_FALSE(PreferenceStore::GetBool("defaultView.hasRulers", true));
    EXPECT_FALSE(second->HasRulers());
    second->SetHasRulers(true);
    EXPECT_FALSE(first->HasRulers());  // the document's own key wins over the default
    // A view reopened under a freed number takes that number's settings.
    second.reset();
    // The first view still holds 0, so the smallest free number is 1, the one the second view had.
    EXPECT_TRUE(ViewOf(model)->DrawsPageBoundaries());
}

TEST_F(DocumentView, HitTestCountsTheEdgeAndAsksTheItem) {
    Fixture f;
    const auto front = AddBox(f.model, Rect2(50, 50, 60, 60));  // first child: tested first
    const auto back = AddBox(f.model, Rect2(0, 0, 100, 100));
    const auto top = TopGroup(f.model);
    EXPECT_EQ(f.view->HitTest(top, Vector2(60, 60)), front);  // the edge is inside
    EXPECT_EQ(f.view->HitTest(top, Vector2(61, 60)), back);
    // The point tested next lies in both boxes; an item that declines the hit lets the search go
    // on to the one behind it.
    front->acceptsHits = false;
    EXPECT_EQ(f.view->HitTest(top, Vector2(55, 55)), back);
    EXPECT_EQ(f.view->HitTest(top, Vector2(101, 5)), nullptr);
}

TEST_F(DocumentView, RubberBandKeepsTheDragStartSelection) {
    Fixture f;
    const auto a = AddBox(f.model, Rect2(0, 0, 10, 10));
    const auto b = AddBox(f.model, Rect2(100, 0, 110, 10));
    const auto c = AddBox(f.model, Rect2(200, 0, 210, 10));
    f.view->Select(c);
    // Each rubber-band call starts again from this captured set, which is why a shrinking band can
    // drop b yet keep c.
    f.view->CapturePreSelection();
    // Partial overlap is enough: the band ends at x 105, y 5, inside b's box of 100 to 110 by 0 to
    // 10.
    f.view->RubberBandSelect(Rect2(-5, -5, 105, 5));
    EXPECT_TRUE(f.view->IsSelected(a) && f.view->IsSelected(b) && f.view->IsSelected(c));
    f.view->RubberBandSelect(Rect2(-5, -5, 50, 5));  // shrunk: b no longer touched
    EXPECT_TRUE(f.view->IsSelected(a));
    EXPECT_FALSE(f.view->IsSelected(b));
    EXPECT_TRUE(f.view->IsSelected(c));
    f.view->RubberBandSelect(Rect2(500, 500, 600, 600));
    EXPECT_EQ(f.view->GetSelection(), LumViewBase::Objects{c});
    f.view->ClearPreSelection();
}

TEST_F(DocumentView, ADragIsOneUndoStepAndARefusedDragIsUndone) {
    Fixture f;
    const auto a = AddBox(f.model, Rect2(100, 100, 110, 110));
    f.view->Select(a);
    // The flag is false for the first move of a drag and true for those that continue it, which
    // keeps the whole drag in one undo step.
    f.view->DragSelection(Vector2(5, 0), false);
    f.view->DragSelection(Vector2(10, 0), true);
    f.view->DragSelection(Vector2(20, 3), true);
    // Offsets count from the start of the drag and don't add up: 100 + 20 gives 120, where summing
    // the moves would give 135.
    EXPECT_EQ(a->box.x0, 120);
    EXPECT_EQ(a->box.y0, 103);
    EXPECT_EQ(UndoSteps(f.model), 1u);
    f.view->FinishDrag();
    EXPECT_EQ(a->box.x0, 120);  // still on the page: kept
    // A new drag, far off the page. The refusal comes at the finish, which restores the box,
    // leaves nothing to redo and queues a message.
    f.view->DragSelection(Vector2(-2000, 0), false);
    f.view->FinishDrag();
    EXPECT_EQ(a->box.x0, 120);
    EXPECT_FALSE(f.model->GetTransactionManager().CanRedo());
    UTF8String message;
    ASSERT_TRUE(ErrorMessages::Pop(message));
    EXPECT_EQ(message.s, LumDocumentView::kLeavesAreaText);
}

TEST_F(DocumentView, NudgeStepsAreWindowPixelsMappedToTheDocument) {
    struct Case {
        double zoom;
        std::int32_t dx, dy;
        double x, y;
    };
    // The document offset is the pixel step divided by the zoom: 10 pixels at zoom 2 move 5
    // points, and -1 pixel at 0.5 moves -2.
    for (const Case c : {Case{1, 1, 0, 1, 0}, Case{1, -10, 0, -10, 0}, Case{2, 0, 10, 0, 5}, Case{0.5, -1, -10, -2, -20}}) {
        Fixture f;
        const auto a = AddBox(f.model, Rect2(100, 100, 110, 110));
        // The second matrix is the inverse of the first, and the two must be kept matching.
        f.view->SetMatrices(GraphicsMatrix(c.zoom, 0, 0, c.zoom, 0, 0), GraphicsMatrix(1 / c.zoom, 0, 0, 1 / c.zoom, 0, 0));
        f.view->Select(a);
        f.view->NudgeSelection(c.dx, c.dy);
        EXPECT_DOUBLE_EQ(a->box.x0, 100 + c.x) << c.zoom << " " << c.dx;
        EXPECT_DOUBLE_EQ(a->box.y0, 100 + c.y) << c.zoom << " " << c.dy;
        EXPECT_EQ(UndoSteps(f.model), 1u);
    }
}

TEST_F(DocumentView, ANudgeOffThePageIsRefusedButPartlyOutsideIsAllowed) {
    Fixture f;
    const auto a = AddBox(f.model, Rect2(0, 100, 10, 110));  // partly outside the 5-point inset
    f.view->Select(a);
    f.view->NudgeSelection(-1, 0);
    EXPECT_EQ(a->box.x0, -1);
    f.view->NudgeSelection(-10, 0);  // bounds -11 .. -1: disjoint from the area
    EXPECT_EQ(a->box.x0, -1);
    // Only the accepted nudge counts; the refused one leaves no undo step.
    EXPECT_EQ(UndoSteps(f.model), 1u);
}

TEST_F(DocumentView, ActualPixelsNeedsOneAgreedResolution) {
    Fixture f;
    // The screen's own resolution while no custom one is used.
    PreferenceStore::SetBool("useCustomResolution", false);
    AppInfo::SetScreenQuery([] { return 2.0; });
    const auto a = AddBox(f.model, Rect2(0, 0, 10, 10));
    const auto b = AddBox(f.model, Rect2(20, 0, 40, 10));
    const auto plain = AddBox(f.model, Rect2(0, 50, 10, 60));
    f.view->Select(plain);
    // An item that reports no resolution gives no answer. Both output pointers may be null.
    EXPECT_FALSE(f.view->ActualPixelsOfSelection(nullptr, nullptr));
    a->resolution = 3;
    b->resolution = 3;
    f.view->SelectList({a, b});
    double zoom = 0;
    Vector2 centre;
    ASSERT_TRUE(f.view->ActualPixelsOfSelection(&zoom, &centre));
    // Item resolution over screen resolution: 3 / 2.0.
    EXPECT_EQ(zoom, 1.5);
    // The centre of the last item in selection order that reports a resolution.
    std::shared_ptr<ModelObject> last;
    // The selection's order isn't assumed to follow the list passed in, so the expected item is
    // found by walking it.
    for (const auto& object : f.view->GetSelection())
        if (object == a || object == b) last = object;
    EXPECT_EQ(centre, last == b ? Vector2(30, 5) : Vector2(5, 5));
    PreferenceStore::SetBool("useCustomResolution", true);
    PreferenceStore::SetDouble("customResolution", 0.5);
    ASSERT_TRUE(f.view->ActualPixelsOfSelection(&zoom, nullptr));
    // The custom resolution now replaces the screen's: 3 / 0.5.
    EXPECT_EQ(zoom, 6);
    // With 3 and 4 selected together no single zoom suits both, so the query fails.
    b->resolution = 4;
    EXPECT_FALSE(f.view->ActualPixelsOfSelection(nullptr, nullptr));
    // The query is static state and would otherwise outlast this test.
    AppInfo::SetScreenQuery(nullptr);
}

}  // namespace
