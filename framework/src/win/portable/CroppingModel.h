#pragma once
// The model of the Boundaries dialog's cropping diagram: the map's projected range sampled on an
// n x n grid on a thread of its own (one state byte and one plane point a cell), the cropping
// rectangle the user drags over it with its mode (0 None, 1 Arbitrary, 2 Constrained to Width :
// Height), the rendering of the cells into 32-bit pixels, and whether a rectangle meets the map.
//
// Everything but the sampling runs on the UI thread, which polls. The sampling thread works only
// on a snapshot taken when it starts (factory, boundary, grid size, relative mode and the bounds
// it samples) and on its own result buffers, which Poll takes over once the thread has ended: the
// UI may change the mode, rectangle and sizes while it runs.

#include "catalogue/spec/ProjectionSpec.h"
#include "map/rangestate/RangeState.h"
#include "numerics/geometry/Rect2.h"
#include "numerics/geometry/Vector2.h"

#include <array>
#include <cstddef>
#include <limits>
#include <cstdint>
#include <memory>
#include <vector>

class functional_thread;
class UserPathSpec;

class PostProjectionCroppingHelper {
public:
    enum CropMode : int { kNone = 0, kArbitrary = 1, kConstrained = 2 };

    // 0xAARRGGBB by cell state (0..127), plus 128 for cells inside the rectangle.
    static const std::array<std::uint32_t, 256>& ColorTable();

    PostProjectionCroppingHelper() = default;
    ~PostProjectionCroppingHelper();
    PostProjectionCroppingHelper(const PostProjectionCroppingHelper&) = delete;
    PostProjectionCroppingHelper& operator=(const PostProjectionCroppingHelper&) = delete;

    // Stops a running sampling and samples anew (no thread, and no states, for a null boundary).
    void Start(std::shared_ptr<const IRangeStateFactory> factory, std::uint32_t gridSize,
               const std::shared_ptr<const UserPathSpec>& spec, int relativeMode);
    void SetZoomToCrop(bool on);
    // Collects a finished sampling; the change counter.
    std::uint64_t Poll();
    bool IsSampling() const { return fThread != nullptr; }
    // No sampling runs and cells are there (call Poll first).
    bool HasStates() const;
    // Paints n x n pixels, row j at byte offset j x rowBytes; nothing without states.
    void RenderCells(std::uint32_t* pixels, std::size_t rowBytes) const;
    // Whether the current cropping leaves some map area (never throws).
    bool IsCropUseful();

    std::shared_ptr<const PostProjectionCropping> GetCropping() const;
    void SetCropping(const std::shared_ptr<const PostProjectionCropping>& cropping);
    void SetCropMode(int mode);
    void SetCropWidth(double value);
    void SetCropHeight(double value);
    void StartCropDrag(std::uint32_t column, std::uint32_t row);
    void DragCropRectangle(std::uint32_t column, std::uint32_t row);
    void EndCropDrag() { fDragging = false; }

    int CropMode() const { return fCropMode; }
    double CropWidth() const { return fCropWidth; }
    double CropHeight() const { return fCropHeight; }
    bool ZoomToCrop() const { return fZoomToCrop; }
    std::uint32_t GridSize() const { return fGridSize; }
    // (left, top, right, bottom) as x0, y0, x1, y1; all NaN: no rectangle yet.
    const Rect2& CropRectangle() const { return fCropRectangle; }
    std::uint64_t ChangeCount() const { return fChangeCount; }
    // The square 1.2 times the rectangle's larger side around its centre; false when a side of
    // the rectangle is infinite.
    bool ZoomSquare(Rect2& square) const;
    // Whether a point lies in the rectangle (inclusive; NaN anywhere: no).
    bool InsideCrop(Vector2 point) const;

    struct Samples {
        std::shared_ptr<IRangeState> rangeState;
        std::vector<std::uint8_t> states;
        std::vector<Vector2> points;
        bool interiorMissing = false;
    };

private:
    void Stop();
    void Clear();
    void StartSampling();
    bool CellsComplete() const;
    void SetConstraintSide(double& side, double value);

    std::shared_ptr<const IRangeStateFactory> fFactory;
    std::uint32_t fGridSize = 0;
    std::shared_ptr<const UserPathSpec> fSpec;
    int fRelativeToProjectionCenter = 0;
    bool fZoomToCrop = false;
    std::shared_ptr<IRangeState> fRangeState;
    std::vector<std::uint8_t> fStates;
    std::vector<Vector2> fPoints;
    std::uint64_t fChangeCount = 0;
    std::shared_ptr<functional_thread> fThread;
    std::shared_ptr<Samples> fPending;
    int fCropMode = kNone;
    double fCropWidth = 1.0;
    double fCropHeight = 1.0;
    std::uint32_t fAnchorColumn = 0;
    std::uint32_t fAnchorRow = 0;
    bool fDragging = false;
    Rect2 fCropRectangle{-kInfinity, kInfinity, kInfinity, -kInfinity};

    static constexpr double kInfinity = std::numeric_limits<double>::infinity();
};
