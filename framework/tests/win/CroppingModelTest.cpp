#include "win/portable/CroppingModel.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "reprojection/rangemap/IRangeMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace {

// A range state whose cells and points the test chooses: the point of cell (column, row) is
// (column, row) scaled and shifted by the bounds it was made for.
class ScriptedRangeState final : public IRangeState {
public:
    ScriptedRangeState(std::uint32_t n, std::vector<std::uint8_t> states) : fN(n), fStates(std::move(states)) {}
    void ComputeStates(std::vector<std::uint8_t>& states) const override { states = fStates; }
    void CellOfPoint(Vector2, int& column, int& row) const override { column = row = 0; }
    Vector2 PointOfCell(std::uint32_t column, std::uint32_t row) const override { return Vector2(column, row); }
    std::uint32_t GridSize() const override { return fN; }

private:
    std::uint32_t fN;
    std::vector<std::uint8_t> fStates;
};

class ScriptedFactory final : public IRangeStateFactory {
public:
    std::shared_ptr<IRangeState> Create(std::uint32_t n, const std::shared_ptr<const UserPathSpec>&, bool,
                                        const Rect2& crop) const override {
        std::lock_guard<std::mutex> lock(fLock);
        ++creates;
        lastBounds = crop;
        if (throwCode >= 0) throw IRangeMap::Error(throwCode);
        std::vector<std::uint8_t> states = cells;
        if (!std::isnan(crop.x0) && !zoomedCells.empty()) states = zoomedCells;
        states.resize(std::size_t(n) * n, 0);
        return std::make_shared<ScriptedRangeState>(n, states);
    }
    std::vector<std::uint8_t> cells;
    std::vector<std::uint8_t> zoomedCells;
    int throwCode = -1;
    mutable int creates = 0;
    mutable Rect2 lastBounds;
    mutable std::mutex fLock;
};

// Polls until the sampling has ended.
void FinishSampling(PostProjectionCroppingHelper& model) {
    for (int i = 0; i < 2000 && (model.Poll(), model.IsSampling()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::shared_ptr<ScriptedFactory> GridOf(std::uint8_t state, std::uint32_t n) {
    auto factory = std::make_shared<ScriptedFactory>();
    factory->cells.assign(std::size_t(n) * n, state);
    return factory;
}

const auto kCroppingBoundary = std::make_shared<GlobalUserPathSpec>();

TEST(CroppingModel, ColourTableDimsEachChannelOutsideTheRectangle) {
    const auto& table = PostProjectionCroppingHelper::ColorTable();
    EXPECT_EQ(table[129], 0xFFFFFFFFu);
    EXPECT_EQ(table[130], 0xFF5DB979u);
    EXPECT_EQ(table[2], 0xFF1B3724u);
    EXPECT_EQ(table[3], 0xFF1B3724u);
    EXPECT_EQ(table[1], 0xFF4C4C4Cu);
    EXPECT_EQ(table[133], 0xFFF8E4E4u);
    EXPECT_EQ(table[5], 0xFF4A4444u);
    EXPECT_EQ(table[134], 0xFF69A567u);
    EXPECT_EQ(table[6], 0xFF1F311Eu);
    EXPECT_EQ(table[7], 0xFF1F311Eu);
    EXPECT_EQ(table[0], 0xFF000000u);
    EXPECT_EQ(table[128], 0xFF000000u);
    EXPECT_EQ(table[4], 0xFF000000u);
    EXPECT_EQ(table[255], 0xFF000000u);
}

TEST(CroppingModel, SamplingRendersCellsAndANullBoundaryLeavesNone) {
    PostProjectionCroppingHelper model;
    model.Start(GridOf(2, 4), 4, nullptr, 0);
    EXPECT_FALSE(model.IsSampling());
    EXPECT_FALSE(model.HasStates());

    model.Start(GridOf(2, 4), 4, kCroppingBoundary, 0);
    FinishSampling(model);
    ASSERT_TRUE(model.HasStates());
    // Mode None: the unbounded rectangle holds every cell.
    std::vector<std::uint32_t> pixels(4 * 5, 7u);
    model.RenderCells(pixels.data(), 5 * 4);
    EXPECT_EQ(pixels[0], 0xFF5DB979u);
    EXPECT_EQ(pixels[3 * 5 + 3], 0xFF5DB979u);
    EXPECT_EQ(pixels[4], 7u);  // beyond each row's n pixels nothing is written
    EXPECT_TRUE(model.IsCropUseful());
}

TEST(CroppingModel, AMissingInteriorGivesNoStatesAndOtherErrorsFailTheRun) {
    PostProjectionCroppingHelper model;
    auto factory = GridOf(2, 3);
    factory->throwCode = IRangeMap::Error::kCantFindInterior;
    model.Start(factory, 3, kCroppingBoundary, 0);
    FinishSampling(model);
    EXPECT_FALSE(model.HasStates());
    EXPECT_FALSE(model.IsCropUseful());
}

TEST(CroppingModel, ModesKeepTheRectangleOnlyWhenItStillApplies) {
    PostProjectionCroppingHelper model;
    model.SetCropMode(PostProjectionCroppingHelper::kArbitrary);
    EXPECT_TRUE(std::isnan(model.CropRectangle().x0));  // from None: no rectangle yet
    model.Start(GridOf(2, 10), 10, kCroppingBoundary, 0);
    FinishSampling(model);
    model.StartCropDrag(1, 1);
    model.DragCropRectangle(5, 3);
    EXPECT_EQ(model.CropRectangle().x0, 1);
    EXPECT_EQ(model.CropRectangle().y0, 3);
    EXPECT_EQ(model.CropRectangle().x1, 5);
    EXPECT_EQ(model.CropRectangle().y1, 1);
    // Width 2 : height 1 matches the 4 x 2 rectangle: kept; a changed width clears it.
    model.SetCropWidth(2);
    model.SetCropHeight(1);
    EXPECT_EQ(model.CropRectangle().x1, 5);  // Arbitrary: sizes do not touch it
    model.SetCropMode(PostProjectionCroppingHelper::kConstrained);
    EXPECT_EQ(model.CropRectangle().x1, 5);
    model.SetCropWidth(3);
    EXPECT_TRUE(std::isnan(model.CropRectangle().x0));
    model.SetCropMode(PostProjectionCroppingHelper::kArbitrary);
    model.SetCropMode(PostProjectionCroppingHelper::kNone);
    EXPECT_TRUE(std::isinf(model.CropRectangle().x0) && model.CropRectangle().x0 < 0);
    // A ratio that does not match (4 x 2 against 3 : 1) is dropped on the way to Constrained.
    model.SetCropMode(PostProjectionCroppingHelper::kArbitrary);
    model.StartCropDrag(1, 1);
    model.DragCropRectangle(5, 3);
    model.SetCropMode(PostProjectionCroppingHelper::kConstrained);
    EXPECT_TRUE(std::isnan(model.CropRectangle().x0));
}

TEST(CroppingModel, ConstrainedDragsLengthenTheShortSide) {
    PostProjectionCroppingHelper model;
    model.Start(GridOf(2, 10), 10, kCroppingBoundary, 0);
    FinishSampling(model);
    model.SetCropMode(PostProjectionCroppingHelper::kConstrained);
    model.SetCropWidth(2);
    model.SetCropHeight(1);
    struct Case {
        std::uint32_t column, row;
        double left, top, right, bottom;
    } cases[] = {{4, 1, 0, 2, 4, 0}, {1, 4, 0, 4, 8, 0}};
    for (const Case& c : cases) {
        model.StartCropDrag(0, 0);
        model.DragCropRectangle(c.column, c.row);
        const Rect2& r = model.CropRectangle();
        EXPECT_EQ(r.x0, c.left);
        EXPECT_EQ(r.y0, c.top);
        EXPECT_EQ(r.x1, c.right);
        EXPECT_EQ(r.y1, c.bottom);
        model.EndCropDrag();
    }
    // Along the anchor's row: empty, and an empty rectangle holds no cell.
    model.StartCropDrag(0, 0);
    model.DragCropRectangle(6, 0);
    EXPECT_TRUE(std::isnan(model.CropRectangle().x0));
    std::vector<std::uint32_t> pixels(100);
    model.RenderCells(pixels.data(), 10 * 4);
    EXPECT_EQ(pixels[0], 0xFF1B3724u);
}

TEST(CroppingModel, DragsNeedCellsWithSomethingToShow) {
    auto factory = GridOf(2, 4);
    factory->cells[0] = 0;  // cell (0, 0) shows nothing
    PostProjectionCroppingHelper model;
    model.Start(factory, 4, kCroppingBoundary, 0);
    FinishSampling(model);
    const std::uint64_t before = model.ChangeCount();
    model.StartCropDrag(0, 0);
    EXPECT_EQ(model.ChangeCount(), before);
    EXPECT_EQ(model.CropMode(), PostProjectionCroppingHelper::kNone);
    model.StartCropDrag(1, 1);  // from None a drag switches to Arbitrary
    EXPECT_EQ(model.CropMode(), PostProjectionCroppingHelper::kArbitrary);
    model.DragCropRectangle(3, 3);
    const Rect2 kept = model.CropRectangle();
    model.DragCropRectangle(0, 0);  // onto the empty cell: ignored
    EXPECT_EQ(model.CropRectangle().x1, kept.x1);
    model.StartCropDrag(9, 0);  // beyond the grid: ignored
    EXPECT_EQ(model.CropRectangle().x1, kept.x1);
}

TEST(CroppingModel, UsefulnessCountsMapCellsAndResamplesSmallRectangles) {
    // A grid with no map area inside the rectangle.
    auto factory = GridOf(1, 10);
    PostProjectionCroppingHelper model;
    model.Start(factory, 10, kCroppingBoundary, 0);
    FinishSampling(model);
    model.SetCropMode(PostProjectionCroppingHelper::kArbitrary);
    model.StartCropDrag(0, 0);
    model.DragCropRectangle(1, 2);  // 2 x 3 = 6 cells, none map area
    factory->zoomedCells.assign(100, 2);  // around the rectangle the finer grid finds map area
    const int createsBefore = factory->creates;
    EXPECT_TRUE(model.IsCropUseful());
    EXPECT_EQ(factory->creates, createsBefore + 1);
    EXPECT_DOUBLE_EQ(factory->lastBounds.x0, 0.5 - 0.6 * 2);  // the zoom square around it
    factory->zoomedCells.assign(100, 1);
    EXPECT_FALSE(model.IsCropUseful());
    // 17 non-map cells inside: too many to resample, not useful.
    model.StartCropDrag(0, 0);
    model.DragCropRectangle(16 / 4, 3);  // 5 x 4 = 20 cells
    const int createsNow = factory->creates;
    EXPECT_FALSE(model.IsCropUseful());
    EXPECT_EQ(factory->creates, createsNow);
}

TEST(CroppingModel, TheSamplingThreadSamplesWhatWasAskedWhenItStarted) {
    // Zooming samples the square around the rectangle as it was when the sampling began; the
    // rectangle the UI changes meanwhile does not reach the running thread.
    auto factory = GridOf(2, 10);
    PostProjectionCroppingHelper model;
    model.Start(factory, 10, kCroppingBoundary, 0);
    FinishSampling(model);
    model.SetCropMode(PostProjectionCroppingHelper::kArbitrary);
    model.StartCropDrag(2, 2);
    model.DragCropRectangle(4, 4);
    model.SetZoomToCrop(true);
    model.StartCropDrag(5, 5);  // while sampling: HasStates is false, so nothing happens
    model.DragCropRectangle(9, 9);
    FinishSampling(model);
    EXPECT_DOUBLE_EQ(factory->lastBounds.x0, 3 - 0.6 * 2);
    EXPECT_DOUBLE_EQ(factory->lastBounds.x1, 3 + 0.6 * 2);
    auto cropping = model.GetCropping();
    ASSERT_TRUE(cropping);
    EXPECT_FALSE(cropping->fConstrained);
    EXPECT_EQ(cropping->fCropRectangle.x0, 2);
}

TEST(CroppingModel, StoredCroppingComesBackWithItsSizes) {
    PostProjectionCroppingHelper model;
    auto stored = std::make_shared<PostProjectionCropping>();
    stored->fCropRectangle = Rect2(0, 3, 4, 1);
    stored->fConstrained = true;
    stored->fWidthRatio = 25;
    model.SetCropping(stored);
    EXPECT_EQ(model.CropMode(), PostProjectionCroppingHelper::kConstrained);
    EXPECT_TRUE(model.ZoomToCrop());
    EXPECT_DOUBLE_EQ(model.CropWidth(), 100);
    EXPECT_DOUBLE_EQ(model.CropHeight(), 50);
    const auto back = model.GetCropping();
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->fWidthRatio, 25);
    model.SetCropMode(PostProjectionCroppingHelper::kNone);
    EXPECT_FALSE(model.GetCropping());
}

}  // namespace
