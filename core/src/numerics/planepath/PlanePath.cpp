/*
 * Paths collect curves through AddCurve, which compares the new curve's start with the last one's
 * end; Finish then decides whether the chain is closed and unlocks the iterators. Writable and
 * Testable share the templates below and differ in the curve type they store. Contains works on
 * closed testable paths by counting crossings, and TransformPaths walks finished paths to build
 * new ones from wrapped curves.
 */
#include "numerics/planepath/PlanePath.h"

#include <algorithm>
#include <cmath>

namespace IPlanePath {

namespace {

double SquaredDistance(const Vector2& a, const Vector2& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Refuses a curve that does not start where the path's last curve ends.
template <class Curves>
void CheckContiguous(const Curves& curves, const IParametricCurve& next) {
    if (curves.empty()) return;
    if (SquaredDistance(curves.back()->Evaluate(1), next.Evaluate(0)) > kClosenessSquared)
        throw Error(Error::kPathNotContiguous);
}

// A path of one curve is closed when that curve ends at its own start. The tolerance is the one
// used between neighbouring curves.
template <class Curves>
bool EndsWhereItStarts(const Curves& curves) {
    if (curves.empty()) return true;
    return SquaredDistance(curves.back()->Evaluate(1), curves.front()->Evaluate(0)) <= kClosenessSquared;
}

// The iterator keeps the address of the path's own vector, so `curves` must be the member itself
// and not a temporary copy.
template <class IteratorType, class Curves>
std::shared_ptr<IteratorType> MakeIterator(bool finished, const Curves& curves, std::size_t position) {
    if (!finished) throw Error(Error::kPathNeverFinished);
    return std::make_shared<IteratorType>(curves, position);
}

}  // namespace

// The curve must not be null: it is dereferenced for the check before being moved into the vector.
void Writable::AddCurve(CurvePtr curve) {
    CheckContiguous(fCurves, *curve);
    fCurves.push_back(std::move(curve));
}

// The path counts as finished whether or not its ends meet, so open paths can be walked too.
bool Writable::Finish() {
    if (EndsWhereItStarts(fCurves)) fClosed = true;
    fFinished = true;
    return fClosed;
}

std::shared_ptr<Iterator> Writable::Begin() const { return MakeIterator<IteratorImpl>(fFinished, fCurves, 0); }
// The end position is the curve count at the time of the call. After a later AddCurve an earlier
// end iterator stands at the added curve, so fetch a new one.
std::shared_ptr<Iterator> Writable::End() const {
    return MakeIterator<IteratorImpl>(fFinished, fCurves, fCurves.size());
}

void Testable::AddCurve(CurvePlusPtr curve) {
    CheckContiguous(fCurves, *curve);
    fCurves.push_back(std::move(curve));
}

bool Testable::Finish() {
    if (EndsWhereItStarts(fCurves)) fClosed = true;
    fFinished = true;
    return fClosed;
}

std::shared_ptr<Iterator> Testable::Begin() const {
    return MakeIterator<IteratorReadableImpl>(fFinished, fCurves, 0);
}
std::shared_ptr<Iterator> Testable::End() const {
    return MakeIterator<IteratorReadableImpl>(fFinished, fCurves, fCurves.size());
}
std::shared_ptr<IteratorPlus> Testable::BeginPlus() const {
    return MakeIterator<IteratorPlusImpl>(fFinished, fCurves, 0);
}
std::shared_ptr<IteratorPlus> Testable::EndPlus() const {
    return MakeIterator<IteratorPlusImpl>(fFinished, fCurves, fCurves.size());
}

// Each crossing to the right flips the parity. For a unit square and the point (0.5, 0.5), a
// crossing at x = 0 is ignored and one at x = 1 flips once, giving true; from (-1, 0.5) both flip
// and the result is false.
bool Testable::Contains(const Vector2& point) const {
    if (!fClosed) return false;
    // Crossings inside a curve count each time they are reported. A vertex on the ray is the end
    // of one curve and the start of the next, and either curve (or both) may report it: it
    // counts once.
    const std::size_t n = fCurves.size();
    // Slot i stands for the vertex where curve i starts. The end of curve i therefore marks slot i
    // + 1, and the last curve marks slot 0.
    std::vector<char> vertexOnRay(n, 0);
    const auto atVertex = [&](double x, const Vector2& vertex) {
        // The height must match exactly, while x has a tolerance that grows with its size: 1e-12
        // up to |x| = 1, 1e-9 at |x| = 1000.
        return vertex.y == point.y && std::fabs(x - vertex.x) <= 1e-12 * std::max(1.0, std::fabs(x));
    };
    bool inside = false;
    std::vector<double> xs;
    for (std::size_t i = 0; i < n; ++i) {
        fCurves[i]->XValuesAtY(point.y, xs);
        const Vector2 start = fCurves[i]->Evaluate(0), end = fCurves[i]->Evaluate(1);
        for (const double x : xs) {
            // A crossing exactly at the point's own x is not counted; the negated test also drops
            // NaN.
            if (!(x > point.x)) continue;
            if (atVertex(x, start))
                vertexOnRay[i] = 1;
            else if (atVertex(x, end))
                vertexOnRay[(i + 1) % n] = 1;
            else
                inside = !inside;
        }
    }
    // Flipping inside the loop would cancel out when both neighbours report the same vertex, so
    // the flips wait until the marks are complete.
    for (const char hit : vertexOnRay)
        if (hit) inside = !inside;
    return inside;
}

bool IteratorImpl::Equals(const Iterator& other) const {
    // The cast gives null for another iterator kind. The vectors are compared by address, so two
    // paths with equal curves still have unequal iterators.
    const auto* o = dynamic_cast<const IteratorImpl*>(&other);
    return o && o->fCurves == fCurves && o->fPosition == fPosition;
}

bool IteratorReadableImpl::Equals(const Iterator& other) const {
    const auto* o = dynamic_cast<const IteratorReadableImpl*>(&other);
    return o && o->fCurves == fCurves && o->fPosition == fPosition;
}

bool IteratorPlusImpl::Equals(const IteratorPlus& other) const {
    const auto* o = dynamic_cast<const IteratorPlusImpl*>(&other);
    return o && o->fCurves == fCurves && o->fPosition == fPosition;
}

std::shared_ptr<IWritable> NewWritable() { return std::make_shared<Writable>(); }
std::shared_ptr<ITestable> NewTestable() { return std::make_shared<Testable>(); }

namespace {
template <class Path>
std::shared_ptr<ReadableList> ToReadableList(const std::shared_ptr<std::vector<std::shared_ptr<Path>>>& paths) {
    auto result = std::make_shared<ReadableList>();
    // A null list becomes an empty list, so callers can loop over the result without a null check.
    if (!paths) return result;
    result->reserve(paths->size());
    for (const std::shared_ptr<Path>& path : *paths) result->push_back(path);
    return result;
}
}  // namespace

std::shared_ptr<ReadableList> ToReadable(const std::shared_ptr<std::vector<std::shared_ptr<IWritable>>>& paths) {
    return ToReadableList(paths);
}

std::shared_ptr<ReadableList> ToReadable(const std::shared_ptr<std::vector<std::shared_ptr<ITestable>>>& paths) {
    return ToReadableList(paths);
}

std::shared_ptr<ReadableList> TransformPaths(const std::shared_ptr<ReadableList>& paths,
                                             const std::shared_ptr<const Vector2Transform>& transform) {
    auto result = std::make_shared<ReadableList>();
    if (!paths) return result;
    result->reserve(paths->size());
    for (const std::shared_ptr<IReadable>& path : *paths) {
        if (!path) {
            // The empty entry keeps its place, so result[i] still belongs to paths[i].
            result->push_back(nullptr);
            continue;
        }
        const std::shared_ptr<IWritable> transformed = NewWritable();
        const std::shared_ptr<Iterator> end = path->End();
        // Each new curve holds its source curve and the transform by shared pointer, so the result
        // may outlive the input paths. Points are transformed only when a curve is evaluated.
        for (std::shared_ptr<Iterator> it = path->Begin(); !it->Equals(*end); it->Next())
            transformed->AddCurve(std::make_shared<ParametricCurveTransform>(it->Current(), transform));
        // Closedness is decided afresh from the transformed ends, not copied from the source path.
        transformed->Finish();
        result->push_back(transformed);
    }
    return result;
}

}  // namespace IPlanePath
