#include "evaluation/full/FullProjection.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "boundaries/transforms/SphericalTransform.h"
#include "earth/Datum.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/inversion/TransformationInverter.h"
#include "runtime/errors/Assertion.h"

#include <cmath>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// An infinite or NaN angle or height has no image, and an infinite or NaN plane coordinate no
// preimage, whatever class, transform or interceptor the chain holds: every map gets NaN for
// them, never an infinity or a point made up from the finite half.
bool Finite(const Spherical& p) { return std::isfinite(p.latitude) && std::isfinite(p.longitude) && std::isfinite(p.height); }
bool Finite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

std::shared_ptr<IFullProjection> FullProjection::Create(std::shared_ptr<const IProjection> projectionClass,
                                                        std::shared_ptr<const Datum> datum) {
    return std::make_shared<FullProjection>(std::move(projectionClass), std::move(datum));
}

FullProjection::FullProjection(std::shared_ptr<const IProjection> projectionClass, std::shared_ptr<const Datum> datum)
    : fClass(std::move(projectionClass)),
      fDatum(std::move(datum)),
      fWholeGlobe(RangeMap::MakeForUserPath(nullptr)),
      fRangeTest(fWholeGlobe),
      fShared(ProjectionShared::Create(*this)),
      fAnchor{kNaN, kNaN, kNaN, kNaN} {
    LUM_ASSERT(fClass != nullptr);
    fBaseBoundary = fClass->GetBoundary();
    fBoundary = fBaseBoundary;
    fNested = dynamic_cast<const IFullProjection*>(fClass.get());
    fHasInverse = fClass->HasInverse();
    UpdateInverseRoute();
}

void FullProjection::UpdateUnitRoute() {
    // The class reads the turned vector itself when the pre-transform is nothing but a rotation
    // by a matrix; the rotation's angles are then never taken.
    const auto* rotation = dynamic_cast<const RotationTransform*>(fPreTransform.get());
    // The class's own answer is asked per point: a nested full projection's changes with its
    // chain.
    fUnitRotation = rotation && rotation->TurnsByMatrix() ? rotation : nullptr;
    const auto* inverse = dynamic_cast<const RotationTransform*>(fInversePreTransform.get());
    fUnitInverseRotation = inverse && inverse->TurnsByMatrix() ? inverse : nullptr;
    fInversePreReadsUnitVectors = fInversePreTransform && fInversePreTransform->ReadsUnitVectors();
    fPreWritesUnitVectors = fPreTransform && fPreTransform->WritesUnitVectors();
}

bool FullProjection::InvertsToUnitVectors() const {
    return fInvertsByChain && !fInversePreTransform && !fInverseInterceptor && fClass->InvertsToUnitVectors();
}

Vector3 FullProjection::InverseUnitVector(const Vector2& point) const {
    if (!InvertsToUnitVectors()) return UnitVectorOf(Inverse(point));
    if (!Finite(point)) return Vector3{};
    return fClass->InverseUnitVector(fInversePostTransform ? fInversePostTransform->Apply(point) : point);
}

bool FullProjection::UsesUnitVectors() const {
    return !fPreTransform && !fForwardInterceptor && !fRangeTestOn && fClass->UsesUnitVectors();
}

Vector2 FullProjection::ForwardUnitVector(const Vector3& unit) const {
    if (!UsesUnitVectors()) return Forward(UnitVectorAngles(unit));
    if (!(std::isfinite(unit.x) && std::isfinite(unit.y) && std::isfinite(unit.z))) return Vector2::NaN();
    const Vector2 v = fClass->ForwardUnitVector(unit);
    return fPostTransform ? fPostTransform->Apply(v) : v;
}

FullProjection::FullProjection(const FullProjection& source)
    : IFullProjection(source),
      fClass(source.fClass->Clone()),
      fDatum(source.fDatum->Clone()),
      fForwardInterceptor(source.fForwardInterceptor ? source.fForwardInterceptor->Clone() : nullptr),
      fInverseInterceptor(source.fInverseInterceptor ? source.fInverseInterceptor->Clone() : nullptr),
      fPreTransform(source.fPreTransform),
      fPostTransform(source.fPostTransform),
      fInversePostTransform(source.fInversePostTransform),
      fInversePreTransform(source.fInversePreTransform),
      fBaseBoundary(source.fBoundaryFromClass ? fClass->GetBoundary() : source.fBaseBoundary),
      fWholeGlobe(source.fWholeGlobe),
      fRangeTest(source.fRangeTest),
      fUserBoundary(source.fUserBoundary),
      fShared(ProjectionShared::AddClient(source.fShared)),
      fAnchor(source.fAnchor),
      fCropRectangle(source.fCropRectangle),
      fNested(dynamic_cast<const IFullProjection*>(fClass.get())),
      fRangeTestOn(source.fRangeTestOn),
      fHasInverse(source.fHasInverse),
      fInvertsByChain(source.fInvertsByChain),
      fForwardIntercepted(source.fForwardIntercepted),
      fAnchorSet(source.fAnchorSet),
      fBoundaryFromClass(source.fBoundaryFromClass) {
    UpdateUnitRoute();
    // The copied class's outline refers to the copied class; it goes through the same
    // post-transform as the source's did.
    if (fBoundaryFromClass)
        UpdateBoundary();
    else
        fBoundary = source.fBoundary;
}

FullProjection::~FullProjection() = default;

std::shared_ptr<IProjection> FullProjection::Clone() const { return std::make_shared<FullProjection>(*this); }

// ---- the forward chain ----

bool FullProjection::Refuses(const Spherical& point, bool test) const {
    return test && fRangeTest && !fRangeTest->Contains(point);
}

Vector2 FullProjection::ForwardChecked(const Spherical& point, bool test) const {
    if (!Finite(point) || Refuses(point, test)) return Vector2::NaN();
    // A nested full projection's range test follows `test` here, not its own flag, which the
    // nested vector route reads: the route serves when there is no test.
    if (fUnitRotation && !fForwardInterceptor && (!fNested || !test) && fClass->UsesUnitVectors()) {
        const Vector2 v = fClass->ForwardUnitVector(fUnitRotation->Turn(point));
        return fPostTransform ? fPostTransform->Apply(v) : v;
    }
    const Spherical q = fPreTransform ? fPreTransform->Apply(point) : point;
    Vector2 v;
    if (fForwardInterceptor)
        v = fForwardInterceptor->Forward(q, *fClass);
    else if (fNested)
        v = fNested->ForwardChecked(q, test);
    else
        v = fClass->Forward(q);
    return fPostTransform ? fPostTransform->Apply(v) : v;
}

Vector2 FullProjection::Forward(const Spherical& point) const {
    if (!Finite(point) || Refuses(point, fRangeTestOn)) return Vector2::NaN();
    if (fUnitRotation && !fForwardInterceptor && fClass->UsesUnitVectors()) {
        const Vector2 v = fClass->ForwardUnitVector(fUnitRotation->Turn(point));
        return fPostTransform ? fPostTransform->Apply(v) : v;
    }
    if (fPreWritesUnitVectors && !fForwardInterceptor && fClass->UsesUnitVectors()) {
        const Vector2 v = fClass->ForwardUnitVector(fPreTransform->ApplyToUnitVectorOut(point));
        return fPostTransform ? fPostTransform->Apply(v) : v;
    }
    const Spherical q = fPreTransform ? fPreTransform->Apply(point) : point;
    // A nested full projection applies its own range test by its own flag.
    const Vector2 v = fForwardInterceptor ? fForwardInterceptor->Forward(q, *fClass) : fClass->Forward(q);
    return fPostTransform ? fPostTransform->Apply(v) : v;
}

Spherical FullProjection::PrepareSphericalPoint(const Spherical& point) const {
    if (Refuses(point, fRangeTestOn)) return {kNaN, kNaN, 0};
    Spherical q = fPreTransform ? fPreTransform->Apply(point) : point;
    if (fForwardInterceptor) q = fForwardInterceptor->MapToLobe(q);
    if (fNested) q = fNested->PrepareSphericalPoint(q);
    return q;
}

bool FullProjection::IsForwardDefined(const Spherical& point) const {
    if (fRangeTestOn && fUserBoundary && Refuses(point, true)) return false;
    return fClass->IsForwardDefined(fPreTransform ? fPreTransform->Apply(point) : point);
}

// ---- the inverse chain ----

void FullProjection::UpdateInverseRoute() {
    // A class's own search inverts the class alone, so every other link of the forward chain must
    // have its inverse here; a forward interceptor has none but the generic inverter.
    const bool searchable = fClass->InvertsDirectly() && !fForwardIntercepted &&
                            (!fPreTransform || fInversePreTransform) && (!fPostTransform || fInversePostTransform);
    fInvertsByChain = fHasInverse || searchable;
}

Spherical FullProjection::Inverse(const Vector2& point) const {
    // The finiteness test rides with the route's: an early return of its own ahead of the chain
    // lets the compiler split the chain's path off into a second function, a call more per point.
    if (fInvertsByChain && Finite(point)) {
        if (fUnitInverseRotation && !fInverseInterceptor && fClass->InvertsToUnitVectors()) {
            const Vector2 q = fInversePostTransform ? fInversePostTransform->Apply(point) : point;
            return UnitVectorAngles(fUnitInverseRotation->Turn(fClass->InverseUnitVector(q)));
        }
        if (fInversePreReadsUnitVectors && !fInverseInterceptor && fClass->InvertsToUnitVectors()) {
            const Vector2 q = fInversePostTransform ? fInversePostTransform->Apply(point) : point;
            return fInversePreTransform->ApplyToUnitVector(fClass->InverseUnitVector(q));
        }
        const Vector2 q = fInversePostTransform ? fInversePostTransform->Apply(point) : point;
        const Spherical s = fInverseInterceptor ? fInverseInterceptor->Inverse(q, *fClass) : fClass->Inverse(q);
        return fInversePreTransform ? fInversePreTransform->Apply(s) : s;
    }
    if (!Finite(point)) return {kNaN, kNaN, 0};
    return InverseNumerically(point);
}

// Out of line, so that the chain's path, taken for every point of a map, carries none of the
// inverter's set-up.
Spherical FullProjection::InverseNumerically(const Vector2& point) const {
    RunOnce(fInverterOnce, [this] {
        fInverter = TransformationInverter::Create(*this, std::make_shared<FPDTFactory>(fShared, *this));
    });
    return fInverter->Inverse(point);
}

std::shared_ptr<const InverseTransformation> FullProjection::GetInverter() const {
    return fInverterOnce.Done() ? fInverter : nullptr;
}

// ---- properties and the analyzer ----

bool FullProjection::AltersProperties() const {
    return (fNested && fNested->AltersProperties()) || (fPostTransform && fPostTransform->AltersProperties()) ||
           (fForwardInterceptor && fForwardInterceptor->AltersProperties());
}

bool FullProjection::IsMirrored() const {
    const bool nested = fNested && fNested->IsMirrored();
    const bool post = fPostTransform && fPostTransform->IsMirrored();
    const bool interceptor = fForwardInterceptor && fForwardInterceptor->IsMirrored();
    return (nested != post) != interceptor;
}

std::shared_ptr<IProjectionAnalyzer> FullProjection::GetAnalyzer() const {
    const std::lock_guard<std::mutex> lock(fAnalyzerLock);
    if (!fAnalyzer) {
        const bool chained = fPostTransform || fPreTransform || fInversePreTransform || fInversePostTransform ||
                             fForwardInterceptor || fInverseInterceptor || fNested;
        fAnalyzer = chained ? ProjectionAnalyzer::Create(*this, fDatum->GetEccentricitySquared()) : fClass->GetAnalyzer();
    }
    return fAnalyzer;
}

void FullProjection::DropAnalyzer() {
    const std::lock_guard<std::mutex> lock(fAnalyzerLock);
    fAnalyzer.reset();
}

// ---- setters ----

void FullProjection::SetForwardInterceptor(std::shared_ptr<const ForwardInterceptor> interceptor) {
    fForwardInterceptor = std::move(interceptor);
    fForwardIntercepted = true;
    fHasInverse = false;
    UpdateInverseRoute();
    DropAnalyzer();
}

void FullProjection::SetInverseInterceptor(std::shared_ptr<const InverseInterceptor> interceptor) {
    fInverseInterceptor = std::move(interceptor);
    fHasInverse = true;
    UpdateInverseRoute();
    DropAnalyzer();
}

void FullProjection::SetPreTransform(std::shared_ptr<const SphericalTransform> transform) {
    fPreTransform = std::move(transform);
    UpdateUnitRoute();
    UpdateInverseRoute();
    DropAnalyzer();
}

void FullProjection::SetPostTransform(std::shared_ptr<const Vector2Transform> transform) {
    fPostTransform = std::move(transform);
    UpdateBoundary();
    UpdateInverseRoute();
    DropAnalyzer();
}

void FullProjection::SetInversePostTransform(std::shared_ptr<const Vector2Transform> transform) {
    fInversePostTransform = std::move(transform);
    UpdateInverseRoute();
    DropAnalyzer();
}

void FullProjection::SetInversePreTransform(std::shared_ptr<const SphericalTransform> transform) {
    fInversePreTransform = std::move(transform);
    UpdateUnitRoute();
    UpdateInverseRoute();
    DropAnalyzer();
}

void FullProjection::SetBoundary(Boundary boundary) {
    fBaseBoundary = std::move(boundary);
    fBoundaryFromClass = false;
    UpdateBoundary();
}

void FullProjection::UpdateBoundary() {
    fBoundary = fPostTransform ? IPlanePath::TransformPaths(fBaseBoundary, fPostTransform) : fBaseBoundary;
}

void FullProjection::SetUserBoundary(std::shared_ptr<const UserPath> path) {
    fUserBoundary = std::move(path);
    if (fUserBoundary) {
        fRangeTest = RangeMap::MakeForUserPath(fUserBoundary);
    } else {
        fRangeTestOn = false;
        fRangeTest.reset();
    }
}

bool FullProjection::SetRangeTest(bool enable) {
    const bool previous = fRangeTestOn;
    fRangeTestOn = enable;
    return previous;
}

void FullProjection::SetAnchor(const Anchor& anchor) {
    const bool numbers = anchor[0] == anchor[0] && anchor[1] == anchor[1] && anchor[2] == anchor[2] && anchor[3] == anchor[3];
    if (numbers) fAnchor = anchor;
    fAnchorSet = numbers;
}

void FullProjection::SetCropRectangle(const Rect2& rectangle) {
    const bool numbers = rectangle.x0 == rectangle.x0 && rectangle.y0 == rectangle.y0 && rectangle.x1 == rectangle.x1 &&
                         rectangle.y1 == rectangle.y1;
    fCropRectangle = numbers ? rectangle : Rect2();
}

IFullProjection::Anchor FullProjection::GetAnchor() const { return fAnchorSet ? fAnchor : Anchor{kNaN, kNaN, kNaN, kNaN}; }
