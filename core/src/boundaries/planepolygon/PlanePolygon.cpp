/*
 * Builds a polygon from appended points, tests points against it and hands out iterators. Finish
 * compares the last point with the first and records the result, which Contains depends on.
 * Iterators share the point vector with the polygon, and a new one must be positioned with First
 * before it yields points.
 */
#include "boundaries/planepolygon/PlanePolygon.h"

#include <limits>

namespace {

class PlanePolygonIterator final : public IPlanePolygonIterator {
public:
    explicit PlanePolygonIterator(std::shared_ptr<const std::vector<Vector2>> points) : fPoints(std::move(points)) {}

    void First() override { fPosition = 0; }
    void Next() override {
        // The guard also covers the initial maximum position, which would otherwise wrap round to
        // 0.
        if (fPosition < fPoints->size()) ++fPosition;
    }
    bool IsDone() const override { return fPosition >= fPoints->size(); }
    std::uint64_t Count() const override { return fPoints->size(); }
    Vector2 CurrentItem() const override {
        return fPosition < fPoints->size() ? (*fPoints)[fPosition] : Vector2::NaN();
    }

private:
    // Shared with the polygon, so points appended later are seen too; an index, unlike a vector
    // iterator, survives reallocation.
    std::shared_ptr<const std::vector<Vector2>> fPoints;
    // Past any point until First.
    std::size_t fPosition = std::numeric_limits<std::size_t>::max();
};

}  // namespace

std::shared_ptr<IPlanePolygon> IPlanePolygon::New(std::size_t reserve) { return std::make_shared<PlanePolygon>(reserve); }

PlanePolygon::PlanePolygon(std::size_t reserve) : fPoints(std::make_shared<std::vector<Vector2>>()) {
    fPoints->reserve(reserve);
}

void PlanePolygon::AddPoint(const Vector2& point) { fPoints->push_back(point); }

bool PlanePolygon::Finish() {
    // Set even when the path turns out open, so NewIterator works for open paths as well.
    fFinished = true;
    const std::vector<Vector2>& p = *fPoints;
    fClosed = !p.empty() && p.back().x == p.front().x && p.back().y == p.front().y;
    return fClosed;
}

bool PlanePolygon::Contains(const Vector2& point) const {
    const std::vector<Vector2>& p = *fPoints;
    if (!fClosed || p.size() < 2) return false;
    std::size_t count = 0;
    for (std::size_t i = 1; i < p.size(); ++i) {
        const Vector2& prev = p[i - 1];
        const Vector2& cur = p[i];
        const double dy0 = point.y - prev.y;
        const double dy1 = point.y - cur.y;
        if (!((dy0 > 0 && dy1 <= 0) || (dy1 >= 0 && dy0 < 0))) continue;
        // The edge crosses the horizontal line through the point; count it when the crossing
        // lies strictly to the right.
        const double d = cur.y - prev.y;
        // The crossing test multiplied out by d, hence the reversed comparison for a falling edge.
        // Edge (2, 0) to (2, 2) and point (1, 1) give c = 0, e = -2, which counts.
        const double c = (cur.x - prev.x) * dy0;
        const double e = d * (point.x - prev.x);
        if ((d > 0 && c > e) || (d <= 0 && e > c)) ++count;
    }
    return count % 2 == 1;
}

std::shared_ptr<IPlanePolygonIterator> PlanePolygon::NewIterator() const {
    if (!fFinished) throw PlanePolygonError(PlanePolygonError::kPathNeverFinished);
    return std::make_shared<PlanePolygonIterator>(fPoints);
}
