/*
 * Samples a map's projected range on a worker thread and keeps the cropping rectangle drawn over
 * the resulting cells. Start and SetZoomToCrop launch a sampling into a separate buffer, and Poll
 * moves that buffer into the object once the thread has ended, so drawing, dragging and the
 * usefulness test work on a finished grid or on none. States and points share one row-major index,
 * column + row x grid size. Dragging reads plane points from the cells, so it needs a finished
 * sampling, while the mode and the constraint sides can change at any time.
 */
#include "win/portable/CroppingModel.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "reprojection/rangemap/IRangeMap.h"
#include "runtime/threads/thread_base.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kCropNaN = std::numeric_limits<double>::quiet_NaN();
// As a rectangle this contains no point; as sampling bounds it asks for the whole range.
const Rect2 kNoCropRectangle{kCropNaN, kCropNaN, kCropNaN, kCropNaN};

// Bit 4 is ignored: 6 and 7 count like 2 and 3, while 5 reduces to 1 and is not map area.
bool IsMapArea(std::uint8_t state) {
    const int cls = state & ~4;
    return cls == 2 || cls == 3;
}

// Fills the samples of one grid over `bounds` (all NaN: the whole range).
void SampleCroppingGrid(const IRangeStateFactory& factory, std::uint32_t n, const std::shared_ptr<const UserPathSpec>& spec,
                        int relative, const Rect2& bounds, PostProjectionCroppingHelper::Samples& out) {
    try {
        out.rangeState = factory.Create(n, spec, relative != 0, bounds);
        out.rangeState->ComputeStates(out.states);
        out.points.clear();
        out.points.reserve(std::size_t(n) * n);
        for (std::uint32_t row = 0; row < n; ++row)
            for (std::uint32_t column = 0; column < n; ++column) out.points.push_back(out.rangeState->PointOfCell(column, row));
    } catch (const IRangeMap::Error& e) {
        // A missing interior becomes an empty, flagged result; any other error travels on to the
        // thread or to IsCropUseful. The reset also drops a range state stored before the error
        // came.
        if (e.Code() != IRangeMap::Error::kCantFindInterior) throw;
        out = {};
        out.interiorMissing = true;
    }
}

}  // namespace

const std::array<std::uint32_t, 256>& PostProjectionCroppingHelper::ColorTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> colors;
        colors.fill(0xFF000000u);
        const std::pair<int, std::uint32_t> inside[] = {{1, 0xFFFFFFFFu}, {2, 0xFF5DB979u}, {3, 0xFF5DB979u},
                                                        {5, 0xFFF8E4E4u}, {6, 0xFF69A567u}, {7, 0xFF69A567u}};
        for (const auto& [state, color] : inside) {
            colors[std::size_t(128 + state)] = color;
            // Outside the rectangle each channel is dimmed to 77/256.
            std::uint32_t dim = 0xFF000000u;
            // The loop stops before the alpha byte, which stays 0xFF. White gives 255 x 77 >> 8 =
            // 76 a channel, so 0xFFFFFFFF becomes 0xFF4C4C4C.
            for (int shift = 0; shift < 24; shift += 8) dim |= ((((color >> shift) & 0xFF) * 77) >> 8) << shift;
            colors[std::size_t(state)] = dim;
        }
        return colors;
    }();
    return table;
}

PostProjectionCroppingHelper::~PostProjectionCroppingHelper() { Stop(); }

// Blocks until the thread has ended. Dropping the pending buffer keeps Poll from taking results of
// an abandoned sampling; cells taken over earlier stay.
void PostProjectionCroppingHelper::Stop() {
    if (!fThread) return;
    fThread->Cancel();
    fThread->Join();
    fThread.reset();
    fPending.reset();
}

void PostProjectionCroppingHelper::Clear() {
    fRangeState.reset();
    fStates.clear();
    fPoints.clear();
}

// The running thread is stopped before its inputs are replaced, and the boundary is cloned so that
// the sampling does not depend on the caller's object. The grid size changes at once while the old
// cells are still held; HasStates hides them as long as a thread exists.
void PostProjectionCroppingHelper::Start(std::shared_ptr<const IRangeStateFactory> factory, std::uint32_t gridSize,
                                         const std::shared_ptr<const UserPathSpec>& spec, int relativeMode) {
    Stop();
    ++fChangeCount;
    fFactory = std::move(factory);
    fGridSize = gridSize;
    fSpec = spec ? spec->Clone() : nullptr;
    fRelativeToProjectionCenter = relativeMode;
    StartSampling();
}

void PostProjectionCroppingHelper::StartSampling() {
    if (!fSpec || !fFactory) {
        Clear();
        return;
    }
    // The thread gets copies of everything it reads, taken now on the UI thread.
    Rect2 bounds = kNoCropRectangle;
    Rect2 square;
    // With no rectangle drawn, ZoomSquare succeeds with an all-NaN square, which again means the
    // whole range. An infinite rectangle makes it fail and leaves the NaN bounds.
    if (fZoomToCrop && ZoomSquare(square)) bounds = square;
    // The thread's function and fPending share this buffer, so it must not be read here before the
    // thread is joined.
    auto samples = std::make_shared<Samples>();
    fPending = samples;
    fThread = MakeFunctionalThread([factory = fFactory, n = fGridSize, spec = fSpec, relative = fRelativeToProjectionCenter,
                                    bounds, samples] { SampleCroppingGrid(*factory, n, spec, relative, bounds, *samples); });
    fThread->Start();
}

std::uint64_t PostProjectionCroppingHelper::Poll() {
    if (fThread && fThread->TryJoin()) {
        // Counted for a failed sampling too, because the cells held before are then cleared.
        ++fChangeCount;
        if (fThread->GetState() == thread_base::kFinished && fPending && !fPending->interiorMissing) {
            fRangeState = std::move(fPending->rangeState);
            fStates = std::move(fPending->states);
            fPoints = std::move(fPending->points);
        } else {
            Clear();
        }
        fThread.reset();
        fPending.reset();
    }
    return fChangeCount;
}

// The bounds are taken from the rectangle when a sampling starts; dragging a new rectangle while
// zoomed does not sample again.
void PostProjectionCroppingHelper::SetZoomToCrop(bool on) {
    if (on == fZoomToCrop) return;
    Stop();
    ++fChangeCount;
    fZoomToCrop = on;
    StartSampling();
}

bool PostProjectionCroppingHelper::HasStates() const { return !fThread && !fStates.empty(); }

bool PostProjectionCroppingHelper::CellsComplete() const {
    // Widened before multiplying: 65536 x 65536 in 32 bits would wrap to 0. Callers index both
    // arrays by cell, so both sizes must match.
    const std::size_t cells = std::size_t(fGridSize) * fGridSize;
    return fStates.size() == cells && fPoints.size() == cells;
}

bool PostProjectionCroppingHelper::ZoomSquare(Rect2& square) const {
    const Rect2& r = fCropRectangle;
    if (std::isinf(r.x0) || std::isinf(r.y0) || std::isinf(r.x1) || std::isinf(r.y1)) return false;
    const double cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
    // Half the square's side: a rectangle 4 wide and 2 high gives 0.6 x 4 = 2.4, hence a square of
    // side 4.8.
    const double h = 0.6 * std::fmax(std::fabs(r.y0 - r.y1), std::fabs(r.x0 - r.x1));
    square = Rect2(cx - h, cy + h, cx + h, cy - h);
    return true;
}

// fmin and fmax skip a NaN argument, so a rectangle with one NaN side would shrink to a line
// instead of rejecting the point. The isnan tests prevent that.
bool PostProjectionCroppingHelper::InsideCrop(Vector2 p) const {
    const Rect2& r = fCropRectangle;
    return std::fmin(r.x0, r.x1) <= p.x && p.x <= std::fmax(r.x0, r.x1) && std::fmin(r.y0, r.y1) <= p.y &&
           p.y <= std::fmax(r.y0, r.y1) && !std::isnan(r.x0) && !std::isnan(r.x1) && !std::isnan(r.y0) &&
           !std::isnan(r.y1);
}

void PostProjectionCroppingHelper::RenderCells(std::uint32_t* pixels, std::size_t rowBytes) const {
    if (!HasStates() || !CellsComplete()) return;
    const auto& table = ColorTable();
    const std::uint32_t n = fGridSize;
    for (std::uint32_t j = 0; j < n; ++j) {
        auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels) + j * rowBytes);
        for (std::uint32_t k = 0; k < n; ++k) {
            const std::size_t cell = k + std::size_t(j) * n;
            // Masking to 7 bits keeps the index below 256 once 128 is added.
            row[k] = table[std::size_t(fStates[cell] & 127) + (InsideCrop(fPoints[cell]) ? 128 : 0)];
        }
    }
}

// Also false while a sampling runs, so a final answer has to wait for its end. The cells at hand
// are searched first; a second sampling is made only if they leave the question open.
bool PostProjectionCroppingHelper::IsCropUseful() {
    try {
        Poll();
        if (fThread || fStates.empty()) return false;
        if (fCropMode == kNone) return true;
        if (!CellsComplete()) return false;
        std::size_t insideCells = 0;
        for (std::size_t cell = 0; cell < fStates.size(); ++cell) {
            if (!InsideCrop(fPoints[cell])) continue;
            ++insideCells;
            if (IsMapArea(fStates[cell])) return true;
        }
        Rect2 square;
        if (insideCells > 16 || fZoomToCrop || !ZoomSquare(square)) return false;
        // Too few cells to decide: sample the square around the rectangle at the same grid size.
        Samples samples;
        // Runs on the calling thread and blocks it. The result stays local, so the displayed cells
        // do not change.
        SampleCroppingGrid(*fFactory, fGridSize, fSpec, fRelativeToProjectionCenter, square, samples);
        for (std::size_t cell = 0; cell < samples.states.size() && cell < samples.points.size(); ++cell)
            if (InsideCrop(samples.points[cell]) && IsMapArea(samples.states[cell])) return true;
        return false;
    } catch (...) {
        return false;
    }
}

std::shared_ptr<const PostProjectionCropping> PostProjectionCroppingHelper::GetCropping() const {
    if (fCropMode == kNone) return nullptr;
    auto cropping = std::make_shared<PostProjectionCropping>();
    cropping->fCropRectangle = fCropRectangle;
    cropping->fConstrained = fCropMode == kConstrained;
    // Constraint width per unit of rectangle width, from which SetCropping recovers the sides:
    // width 4 over a rectangle 2 wide gives 2.
    cropping->fWidthRatio = fCropWidth / std::fabs(fCropRectangle.x1 - fCropRectangle.x0);
    return cropping;
}

// Null changes nothing. Zoom is switched on without sampling, so the new bounds take effect with
// the next Start; SetZoomToCrop(true) afterwards would return at once.
void PostProjectionCroppingHelper::SetCropping(const std::shared_ptr<const PostProjectionCropping>& cropping) {
    if (!cropping) return;
    fCropRectangle = cropping->fCropRectangle;
    fZoomToCrop = true;
    if (cropping->fConstrained) {
        const double width = std::fabs(fCropRectangle.x1 - fCropRectangle.x0);
        fCropWidth = width * cropping->fWidthRatio;
        // The height follows the rectangle's own shape: 2 wide, 1 high and a ratio of 2 give width
        // 4 and height 4 x 1 / 2 = 2.
        fCropHeight = fCropWidth * std::fabs(fCropRectangle.y0 - fCropRectangle.y1) / width;
        fCropMode = kConstrained;
    } else {
        fCropMode = kArbitrary;
    }
}

void PostProjectionCroppingHelper::SetCropMode(int mode) {
    if (mode == fCropMode) return;
    const bool hadRectangle = fCropMode == kArbitrary || fCropMode == kConstrained;
    if (mode == kNone) {
        // Infinite sides put every finite point inside, so no such cell is dimmed.
        fCropRectangle = Rect2(-kInfinity, kInfinity, kInfinity, -kInfinity);
    } else if (mode == kArbitrary) {
        if (!hadRectangle) fCropRectangle = kNoCropRectangle;
    } else if (mode == kConstrained) {
        const Rect2& r = fCropRectangle;
        const double r1 = std::fabs(r.x0 - r.x1) / std::fabs(r.y0 - r.y1);
        const double r2 = fCropWidth / fCropHeight;
        double scale = 1;
        if (!std::isnan(r1)) scale = std::fmax(scale, std::fabs(r1));
        if (!std::isnan(r2)) scale = std::fmax(scale, std::fabs(r2));
        // The tolerance is relative for ratios above 1 and absolute below. A 4 x 2 rectangle with
        // sides 16 : 8 compares 2 with 2 and is kept.
        const bool matches = std::fabs(r1 - r2) < 1e-7 * scale;  // false for a NaN difference
        if (!(hadRectangle && matches)) fCropRectangle = kNoCropRectangle;
    }
    ++fChangeCount;
    fCropMode = mode;
}

// Outside the constrained mode the value is just stored; SetCropMode compares it with the
// rectangle when that mode is chosen.
void PostProjectionCroppingHelper::SetConstraintSide(double& side, double value) {
    if (value == side) return;
    side = value;
    // A rectangle drawn to the old ratio no longer keeps the constraint.
    if (fCropMode == kConstrained) {
        ++fChangeCount;
        fCropRectangle = kNoCropRectangle;
    }
}

void PostProjectionCroppingHelper::SetCropWidth(double value) { SetConstraintSide(fCropWidth, value); }

void PostProjectionCroppingHelper::SetCropHeight(double value) { SetConstraintSide(fCropHeight, value); }

void PostProjectionCroppingHelper::StartCropDrag(std::uint32_t column, std::uint32_t row) {
    if (column >= fGridSize || row >= fGridSize) return;
    fAnchorColumn = column;
    fAnchorRow = row;
    if (!HasStates() || !CellsComplete() || fStates[column + std::size_t(row) * fGridSize] == 0) return;
    // The negated test refuses NaN sides as well as zero and negative ones; DragCropRectangle
    // divides by both.
    if (fCropMode == kConstrained && !(fCropWidth > 0 && fCropHeight > 0)) return;
    if (fCropMode == kNone) fCropMode = kArbitrary;
    fDragging = true;
    ++fChangeCount;
    fCropRectangle = kNoCropRectangle;
}

void PostProjectionCroppingHelper::DragCropRectangle(std::uint32_t column, std::uint32_t row) {
    if (column >= fGridSize || row >= fGridSize || !fDragging || !HasStates() || fCropMode == kNone || !CellsComplete())
        return;
    const std::size_t cell = column + std::size_t(row) * fGridSize;
    // Over a cell of state 0 the last rectangle stays.
    if (fStates[cell] == 0) return;
    if (fCropMode == kConstrained && !(fCropWidth > 0 && fCropHeight > 0)) return;
    ++fChangeCount;
    Vector2 p = fPoints[cell];
    const Vector2 a = fPoints[fAnchorColumn + std::size_t(fAnchorRow) * fGridSize];
    // A rectangle needs both width and height. Leaving here also keeps dy from being zero in the
    // quotient below.
    if (p.x == a.x || p.y == a.y) {
        fCropRectangle = kNoCropRectangle;
        return;
    }
    if (fCropMode == kConstrained) {
        // With w : h = 2 : 1, dx = 6 and dy = -1, the quotient 6 exceeds 2, so the height grows to
        // 3 and p.y becomes a.y - 3. copysign keeps the direction of the drag.
        const double dx = p.x - a.x, dy = p.y - a.y, w = fCropWidth, h = fCropHeight;
        // The side that falls short of the ratio is lengthened.
        if (std::fabs(dx / dy) > w / h) p.y = a.y + std::copysign(std::fabs(h * dx / w), dy);
        else p.x = a.x + std::copysign(std::fabs(w * dy / h), dx);
    }
    // Sorted so that y0 is the larger y, the top, whichever way the drag went.
    fCropRectangle = Rect2(std::fmin(p.x, a.x), std::fmax(p.y, a.y), std::fmax(p.x, a.x), std::fmin(p.y, a.y));
}
