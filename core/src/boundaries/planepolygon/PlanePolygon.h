#pragma once
// Polygons in the plane built point by point and closed by repeating the first point, with an
// even-odd inside test and an iterator over the points. Coordinates are in whatever plane units
// the caller uses.

#include "runtime/exceptions/CodedError.h"
#include "numerics/geometry/Vector2.h"
#include "runtime/iterator/IteratorBase.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

// Iterates over a polygon's points; CurrentItem is the point at the position.
class IPlanePolygonIterator : public IteratorBase {
public:
    // A copy of the point at the position; (NaN, NaN) before First and at the end.
    virtual Vector2 CurrentItem() const = 0;
};

class IPlanePolygon {
public:
    class PlanePolygonError : public lum::CodedError<PlanePolygonError> {
    public:
        enum : std::int32_t { kPathNotContiguous = 0, kPathNeverFinished = 1 };
        explicit PlanePolygonError(std::int32_t code = kPathNeverFinished) noexcept : CodedError(code) {}
        static constexpr lum::CodeText kTexts[] = {
            {kPathNotContiguous, "PlanePolygonError: PathNotContiguous"},
            {kPathNeverFinished, "PlanePolygonError: PathNeverFinished"},
        };
        static constexpr const char* kUnknownText = "PlanePolygonError: unknown error";
    };

    // A new, empty polygon with room for `reserve` points.
    static std::shared_ptr<IPlanePolygon> New(std::size_t reserve);

    // Appends a copy of the point; allowed after Finish too (the closed flag keeps its value
    // until the next Finish).
    virtual void AddPoint(const Vector2& point) = 0;
    // Marks the polygon finished and returns whether it is closed: its last point equals its
    // first exactly (NaN never equal). A polygon without points is not closed.
    virtual bool Finish() = 0;
    // The result of the last Finish; false before any.
    virtual bool IsClosed() const = 0;
    // Even-odd test along the horizontal ray to the right of the point; false for a polygon that
    // is not closed or has fewer than two points. A point with a NaN coordinate is outside.
    virtual bool Contains(const Vector2& point) const = 0;
    // An iterator over the points that shares them, so it may outlive the polygon. Throws
    // PlanePolygonError code 1 before the first Finish.
    virtual std::shared_ptr<IPlanePolygonIterator> NewIterator() const = 0;
    virtual ~IPlanePolygon() = default;
};

class PlanePolygon final : public IPlanePolygon {
public:
    explicit PlanePolygon(std::size_t reserve);

    void AddPoint(const Vector2& point) override;
    bool Finish() override;
    bool IsClosed() const override { return fClosed; }
    bool Contains(const Vector2& point) const override;
    std::shared_ptr<IPlanePolygonIterator> NewIterator() const override;

private:
    std::shared_ptr<std::vector<Vector2>> fPoints;
    bool fFinished = false;
    bool fClosed = false;
};
