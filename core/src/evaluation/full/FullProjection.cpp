#include "evaluation/full/FullProjection.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "boundaries/transforms/SphericalTransform.h"
#include "earth/Datum.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/inversion/TransformationInverter.h"
#include "projection/object/Projection.h"
#include "projectionbase/GlobeEdges.h"
#include "runtime/angles/Angle.h"
#include "runtime/errors/Assertion.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// An infinite or NaN angle or height has no image, and an infinite or NaN plane coordinate no
// preimage, whatever class, transform or interceptor the chain holds: every map gets NaN for
// them, never an infinity or a point made up from the finite half.
bool Finite(const Spherical& p) { return std::isfinite(p.latitude) && std::isfinite(p.longitude) && std::isfinite(p.height); }

// A longitude a rounding past +-180 degrees (within GlobeEdges::kTolerance, as the inverses take
// the seam) names the seam's point: a map wraps it rather than handing it to a class that draws
// it just off its outline, or leaves it out, where the map's own inverse takes it back onto the
// seam. Further out a longitude stays as given (a wrap count, a class's own domain).
bool PastSeam(const Spherical& p) {
    return std::fabs(p.longitude) > lum::kPi && std::fabs(p.longitude) <= lum::kPi + GlobeEdges::kTolerance && p.wrap == 0;
}
Spherical OntoSeam(const Spherical& p) {
    Spherical q = p;
    q.longitude = Angle::NormalizedRadians(p.longitude);
    return q;
}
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
    fProjectionClass = dynamic_cast<const Projection*>(fClass.get());
    fNestedFull = dynamic_cast<const FullProjection*>(fClass.get());
    fHasInverse = fClass->HasInverse();
    UpdateRefusingTest();
    UpdateInverseRoute();
}

void FullProjection::UpdateUnitRoute() {
    // The class reads the turned vector itself when the pre-transform is nothing but a rotation
    // by a matrix; the rotation's angles are then never taken.
    fRotation = dynamic_cast<const RotationTransform*>(fPreTransform.get());
    // The class's own answer is asked per point: a nested full projection's changes with its
    // chain.
    fUnitRotation = fRotation && fRotation->TurnsByMatrix() ? fRotation : nullptr;
    fInverseRotation = dynamic_cast<const RotationTransform*>(fInversePreTransform.get());
    fUnitInverseRotation = fInverseRotation && fInverseRotation->TurnsByMatrix() ? fInverseRotation : nullptr;
    fInversePreReadsUnitVectors = fInversePreTransform && fInversePreTransform->ReadsUnitVectors();
    fPreWritesUnitVectors = fPreTransform && fPreTransform->WritesUnitVectors();
}

// The class's unit-vector operations, reached as ClassForward reaches its forward (below).
inline bool FullProjection::ClassUsesUnitVectors() const {
    if (fProjectionClass) return fProjectionClass->UsesUnitVectors();
    if (fNestedFull) return fNestedFull->UsesUnitVectors();
    return fClass->UsesUnitVectors();
}

// Called only once the class has answered that it reads unit vectors.
inline Vector2 FullProjection::ClassForwardUnitVector(const Vector3& unit) const {
    if (fProjectionClass) return fProjectionClass->ForwardUnitVector(unit);
    if (fNestedFull) return fNestedFull->NestedForwardUnitVector(unit);
    return fClass->ForwardUnitVector(unit);
}

inline bool FullProjection::ClassInvertsToUnitVectors() const {
    if (fProjectionClass) return fProjectionClass->InvertsToUnitVectors();
    if (fNestedFull) return fNestedFull->InvertsToUnitVectors();
    return fClass->InvertsToUnitVectors();
}

// Likewise called only once the class has answered that it inverts to unit vectors.
inline Vector3 FullProjection::ClassInverseUnitVector(const Vector2& point) const {
    if (fProjectionClass) return fProjectionClass->InverseUnitVector(point);
    if (fNestedFull) return fNestedFull->NestedInverseUnitVector(point);
    return fClass->InverseUnitVector(point);
}

// ForwardUnitVector and InverseUnitVector as the full projection this one is nested in calls
// them, once this one has answered that it reads (or gives) unit vectors: a plain chain, an
// aspect class alone, is passed straight to the class, as NestedForward does.
inline Vector2 FullProjection::NestedForwardUnitVector(const Vector3& unit) const {
    if (fForwardRoute == Route::kClass && fProjectionClass && std::isfinite(unit.x) && std::isfinite(unit.y) && std::isfinite(unit.z))
        return fProjectionClass->ForwardUnitVector(unit);
    return ForwardUnitVector(unit);
}

inline Vector3 FullProjection::NestedInverseUnitVector(const Vector2& point) const {
    if (fInverseRoute == Route::kClass && fProjectionClass && Finite(point)) return fProjectionClass->InverseUnitVector(point);
    return InverseUnitVector(point);
}

bool FullProjection::InvertsToUnitVectors() const {
    return fInvertsByChain && !fInversePreTransform && !fInverseInterceptor && ClassInvertsToUnitVectors();
}

Vector3 FullProjection::InverseUnitVector(const Vector2& point) const {
    if (!InvertsToUnitVectors()) return UnitVectorOf(Inverse(point));
    if (!Finite(point)) return Vector3{};
    if (!fInversePostTransform) return ClassInverseUnitVector(point);
    const Vector3 v = ClassInverseUnitVector(fInversePostTransform->Apply(point));
    if (v.x != v.x) [[unlikely]] return UnitVectorOf(InverseJustInside(point));
    return v;
}

bool FullProjection::UsesUnitVectors() const {
    return !fPreTransform && !fForwardInterceptor && !fRangeTestOn && ClassUsesUnitVectors();
}

Vector2 FullProjection::ForwardUnitVector(const Vector3& unit) const {
    if (!UsesUnitVectors()) return Forward(UnitVectorAngles(unit));
    if (!(std::isfinite(unit.x) && std::isfinite(unit.y) && std::isfinite(unit.z))) return Vector2::NaN();
    const Vector2 v = ClassForwardUnitVector(unit);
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
    fProjectionClass = dynamic_cast<const Projection*>(fClass.get());
    fNestedFull = dynamic_cast<const FullProjection*>(fClass.get());
    UpdateRefusingTest();
    UpdateUnitRoute();
    UpdateForwardRoute();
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

// Projection's Forward and Inverse are final and inline: through the class as a Projection each
// is one virtual call, to the aspect class's own formulas. FullProjection is final, so a nested
// one is called directly.
inline Vector2 FullProjection::ClassForward(const Spherical& point) const {
    if (fProjectionClass) return fProjectionClass->Forward(point);
    if (fNestedFull) return fNestedFull->NestedForward(point);
    return fClass->Forward(point);
}

// Forward, with the nested chain's commonest form, an aspect class alone with the range test off,
// taken here: a map centred off the meridian of Greenwich nests its plain full projection in the
// one that turns it, and the inner call's frame cost about as much as its formulas.
inline Vector2 FullProjection::NestedForward(const Spherical& point) const {
    if (fForwardRoute == Route::kClass && fProjectionClass && !fRangeTestOn && Finite(point)) return fProjectionClass->Forward(point);
    return Forward(point);
}

// The class's forward with the caller's test passed on to a nested full projection.
inline Vector2 FullProjection::ClassForwardChecked(const Spherical& point, bool test) const {
    if (fNestedFull) return fNestedFull->ForwardChecked(point, test);
    if (fNested) return fNested->ForwardChecked(point, test);
    return ClassForward(point);
}

namespace {

// The class's answer for `point` as a point of the globe (GlobeEdges), or none.
inline Spherical OnGlobe(const IProjection& projectionClass, const Vector2& point, const Spherical& answer) {
    return GlobeEdges::OntoGlobeWhereImaged(answer, point, [&projectionClass](const Spherical& p) { return projectionClass.Forward(p); });
}

}  // namespace

inline Spherical FullProjection::ClassInverse(const Vector2& point) const {
    if (fProjectionClass) return OnGlobe(*fProjectionClass, point, fProjectionClass->Inverse(point));
    if (fNestedFull) return fNestedFull->NestedInverse(point);
    return OnGlobe(*fClass, point, fClass->Inverse(point));
}

// Likewise Inverse, with an interrupted map's scheme alone taken here too: the interrupted class
// is nested in the full projection that places and turns the map.
inline Spherical FullProjection::NestedInverse(const Vector2& point) const {
    if (fInvertsByChain && Finite(point)) {
        if (fInverseRoute == Route::kClass && fProjectionClass) return OnGlobe(*fProjectionClass, point, fProjectionClass->Inverse(point));
        if (fInverseRoute == Route::kIntercepted) return InterceptedInverse(point);
    }
    return Inverse(point);
}

// Inlined into each caller: an interrupted map's every point comes this way, and the call's frame
// and the answer's copy cost as much as the checks around the scheme.
[[gnu::always_inline]] inline Spherical FullProjection::InterceptedInverse(const Vector2& point) const {
    const Spherical s = OnGlobe(*fClass, point, fInverseInterceptor->Inverse(point, *fClass));
    // Where a scheme's inverse finds no point (off its lobes, or next to a pole where its lobes'
    // edges keep too few digits), the numeric inverse of the whole forward chain decides.
    if (s.latitude != s.latitude && fForwardInterceptor) [[unlikely]] return InverseNumerically(point);
    return s;
}

void FullProjection::UpdateForwardRoute() {
    const bool bare = !fForwardInterceptor && !fPostTransform;
    if (bare && !fPreTransform)
        fForwardRoute = Route::kClass;
    else if (bare && fRotation && !fRotation->TurnsByMatrix())
        fForwardRoute = Route::kTurned;
    else if (fUnitRotation && !fForwardInterceptor)
        fForwardRoute = Route::kUnit;
    else if (fPreWritesUnitVectors && !fForwardInterceptor)
        fForwardRoute = Route::kUnitOut;
    else
        fForwardRoute = Route::kChain;
    const bool bareInverse = !fInverseInterceptor && !fInversePostTransform;
    if (bareInverse && !fInversePreTransform)
        fInverseRoute = Route::kClass;
    else if (bareInverse && fInverseRotation && !fInverseRotation->TurnsByMatrix())
        fInverseRoute = Route::kTurned;
    else if (fUnitInverseRotation && !fInverseInterceptor)
        fInverseRoute = Route::kUnit;
    else if (fInversePreReadsUnitVectors && !fInverseInterceptor)
        fInverseRoute = Route::kUnitOut;
    else if (fInverseInterceptor && !fInversePostTransform && !fInversePreTransform)
        fInverseRoute = Route::kIntercepted;
    else
        fInverseRoute = Route::kChain;
}

// The common routes are written out in Forward and ForwardChecked: the turned point is written
// once and read field by field, and the plane point goes back in registers. Merged into
// the chain's general steps, the compiler copies both through memory, where each copy read whole
// after being written by halves stalls on the store: that cost more than the formulas of the
// simplest maps.
Vector2 FullProjection::ForwardChain(const Spherical& point, bool test, bool checked) const {
    // A nested full projection's range test follows `test` in ForwardChecked, not its own flag,
    // which the nested vector route reads: the route serves when there is no test.
    if (fUnitRotation && !fForwardInterceptor && (!checked || !fNested || !test) && ClassUsesUnitVectors()) {
        const Vector2 v = ClassForwardUnitVector(fUnitRotation->Turn(point));
        return fPostTransform ? fPostTransform->Apply(v) : v;
    }
    const Spherical q = fPreTransform ? fPreTransform->Apply(point) : point;
    Vector2 v;
    if (fForwardInterceptor)
        v = fForwardInterceptor->Forward(q, *fClass);
    else if (checked)
        v = ClassForwardChecked(q, test);
    else
        v = ClassForward(q);  // a nested full projection applies its own range test by its own flag
    return fPostTransform ? fPostTransform->Apply(v) : v;
}

Vector2 FullProjection::ForwardChecked(const Spherical& point, bool test) const {
    if (std::fabs(point.longitude) > lum::kPi) [[unlikely]] {
        if (PastSeam(point)) return ForwardChecked(OntoSeam(point), test);
    }
    if (!Finite(point) || Refuses(point, test)) return Vector2::NaN();
    if (fForwardRoute == Route::kClass) return ClassForwardChecked(point, test);
    if (fForwardRoute == Route::kTurned) {
        Spherical q = point;
        fRotation->ApplyInPlace(q);
        return ClassForwardChecked(q, test);
    }
    // A nested full projection's range test follows `test` here, not its own flag, which the
    // nested vector route reads: the route serves when there is no test.
    if (fForwardRoute == Route::kUnit && (!fNested || !test) && ClassUsesUnitVectors()) {
        if (!fPostTransform) return ClassForwardUnitVector(fUnitRotation->Turn(point));
        return fPostTransform->Apply(ClassForwardUnitVector(fUnitRotation->Turn(point)));
    }
    return ForwardChain(point, test, true);
}

Vector2 FullProjection::Forward(const Spherical& point) const {
    if (std::fabs(point.longitude) > lum::kPi) [[unlikely]] {
        if (PastSeam(point)) return Forward(OntoSeam(point));
    }
    if (!Finite(point) || Refuses(point, fRangeTestOn)) return Vector2::NaN();
    if (fForwardRoute == Route::kClass) return ClassForward(point);
    if (fForwardRoute == Route::kTurned) {
        Spherical q = point;
        fRotation->ApplyInPlace(q);
        return ClassForward(q);
    }
    if (fForwardRoute == Route::kUnit && ClassUsesUnitVectors()) {
        if (!fPostTransform) return ClassForwardUnitVector(fUnitRotation->Turn(point));
        return fPostTransform->Apply(ClassForwardUnitVector(fUnitRotation->Turn(point)));
    }
    if (fForwardRoute == Route::kUnitOut && ClassUsesUnitVectors()) {
        const Vector2 v = ClassForwardUnitVector(fPreTransform->ApplyToUnitVectorOut(point));
        return fPostTransform ? fPostTransform->Apply(v) : v;
    }
    return ForwardChain(point, fRangeTestOn, false);
}

Spherical FullProjection::PrepareSphericalPoint(const Spherical& point) const {
    if (Refuses(point, fRangeTestOn)) return {kNaN, kNaN, 0};
    Spherical q = fPreTransform ? fPreTransform->Apply(point) : point;
    if (fForwardInterceptor) q = fForwardInterceptor->MapToLobe(q);
    if (fNested) q = fNested->PrepareSphericalPoint(q);
    return q;
}

bool FullProjection::IsForwardDefined(const Spherical& point) const {
    // As the forward: a non-finite angle or height has no image (the class may not read heights).
    if (!Finite(point)) return false;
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
    UpdateForwardRoute();
}

Spherical FullProjection::InverseChain(const Vector2& point) const {
    if (fUnitInverseRotation && !fInverseInterceptor && ClassInvertsToUnitVectors()) {
        const Vector2 q = fInversePostTransform ? fInversePostTransform->Apply(point) : point;
        return UnitVectorAngles(fUnitInverseRotation->Turn(ClassInverseUnitVector(q)));
    }
    const Vector2 q = fInversePostTransform ? fInversePostTransform->Apply(point) : point;
    const Spherical s = fInverseInterceptor ? OnGlobe(*fClass, q, fInverseInterceptor->Inverse(q, *fClass)) : ClassInverse(q);
    // Where a scheme's inverse finds no point (off its lobes, or next to a pole where its lobes'
    // edges keep too few digits), the numeric inverse of the whole forward chain decides, as it
    // does for a scheme without one.
    if (fInverseInterceptor && fForwardInterceptor && s.latitude != s.latitude) return InverseNumerically(point);
    return fInversePreTransform ? fInversePreTransform->Apply(s) : s;
}

Spherical FullProjection::Inverse(const Vector2& point) const {
    // The finiteness test rides with the route's: an early return of its own ahead of the chain
    // lets the compiler split the chain's path off into a second function, a call more per point.
    if (fInvertsByChain && Finite(point)) {
        if (fInverseRoute == Route::kClass) {
            // ClassInverse's first line written out: through the call, its frame cost every map
            // about 18 instructions a point.
            if (fProjectionClass) return OnGlobe(*fProjectionClass, point, fProjectionClass->Inverse(point));
            // An interrupted map nested here for its placement: straight to its scheme, as
            // ClassInverse would reach it through the nested projection's Inverse.
            if (fNestedFull && fNestedFull->fInvertsByChain && fNestedFull->fInverseRoute == Route::kIntercepted)
                return fNestedFull->InterceptedInverse(point);
            return ClassInverse(point);
        }
        if (fInverseRoute == Route::kTurned) {
            Spherical s = ClassInverse(point);
            fInverseRotation->ApplyInPlace(s);
            return s;
        }
        if (fInverseRoute == Route::kIntercepted) return InterceptedInverse(point);
        if (!fInversePostTransform) {
            if (fInverseRoute == Route::kUnit && ClassInvertsToUnitVectors())
                return UnitVectorAngles(fUnitInverseRotation->Turn(ClassInverseUnitVector(point)));
            if (fInverseRoute == Route::kUnitOut && ClassInvertsToUnitVectors())
                return fInversePreTransform->ApplyToUnitVector(ClassInverseUnitVector(point));
            return InverseChain(point);
        }
        const Spherical s = InverseThroughFrame(point);
        if (s.latitude != s.latitude) [[unlikely]] return InverseJustInside(point);
        return s;
    }
    if (!Finite(point)) return {kNaN, kNaN, 0};
    return InverseNumerically(point);
}

inline Spherical FullProjection::InverseThroughFrame(const Vector2& point) const {
    if (fInverseRoute == Route::kUnit && ClassInvertsToUnitVectors())
        return UnitVectorAngles(fUnitInverseRotation->Turn(ClassInverseUnitVector(fInversePostTransform->Apply(point))));
    if (fInverseRoute == Route::kUnitOut && ClassInvertsToUnitVectors())
        return fInversePreTransform->ApplyToUnitVector(ClassInverseUnitVector(fInversePostTransform->Apply(point)));
    return InverseChain(point);
}

// The frame's scale and its inverse (the authalic sphere's radius on an ellipsoid, a user's
// placement) round: the image of a pole, of the seam or of another point of the outline comes
// back to the class a unit or two in the last place beyond the class's own image of it, which
// the class's inverse, exact at its outline, refuses; next to a pole, where the longitude is
// x over a narrow width, the latitude's rounding moves x's share many units more. Pulled towards
// the origin (inside every outline that surrounds it) by a few units in the last place, then by
// more, the point reaches the class's map; the answer stands only where its image is `point`
// within the pull and the rounding of the image, so a point truly off the map stays off it. Only
// points the routes found no point for come here.
Spherical FullProjection::InverseJustInside(const Vector2& point) const {
    const double size = std::fmax(std::fabs(point.x), std::fabs(point.y));
    for (const double pull : {8 * lum::kUnitRoundoff, 128 * lum::kUnitRoundoff}) {
        const Spherical s = InverseThroughFrame({point.x - point.x * pull, point.y - point.y * pull});
        if (s.latitude != s.latitude) continue;
        const Vector2 image = Forward(s);
        const double allowed = (pull + 32 * lum::kUnitRoundoff) * size;
        if (std::fabs(image.x - point.x) <= allowed && std::fabs(image.y - point.y) <= allowed) return s;
    }
    return {kNaN, kNaN, 0};
}

bool FullProjection::ForwardsByAxes() const {
    return fForwardRoute == Route::kClass && fProjectionClass && !(fRangeTestOn && fRangeTest) &&
           fProjectionClass->ForwardsByAxes();
}

double FullProjection::ForwardX(const Spherical& point) const {
    return ForwardsByAxes() ? fProjectionClass->ForwardX(point) : IProjection::ForwardX(point);
}

double FullProjection::ForwardY(double latitude) const {
    return ForwardsByAxes() ? fProjectionClass->ForwardY(latitude) : IProjection::ForwardY(latitude);
}

const RotationTransform* FullProjection::InverseTurnAfterAxes() const {
    // Inverse then takes InverseChain's last line: the class's Inverse, turned by Apply.
    const bool turnAfterClass = fInvertsByChain && !fInverseInterceptor && !fInversePostTransform && fProjectionClass &&
                                fInverseRotation && fInverseRotation->TurnsByMatrix() &&
                                !fProjectionClass->InvertsToUnitVectors() && fProjectionClass->InvertsByAxes();
    return turnAfterClass ? fInverseRotation : nullptr;
}

IFullProjection::ForwardSteps FullProjection::StepsOfForward() const { return StepsOfForward(false); }

IFullProjection::ForwardSteps FullProjection::StepsOfForwardChecked() const { return StepsOfForward(true); }

IFullProjection::ForwardSteps FullProjection::StepsOfForward(bool checked) const {
    // Forward's routes in brief: with neither interceptor nor post-transform, the class alone
    // (kClass), a turn applied before it (kTurned, or ForwardChain's Apply then ClassForward), or
    // the turned unit vector handed to a class that reads one (kUnit, or ForwardChain's first
    // line); every one after the range test. The class may be a nested full projection that is
    // its own class alone (a map's centre turns the sphere in a projection of its own), whose
    // NestedForward and NestedForwardUnitVector go straight to that class while its range test
    // passes every point. ForwardChecked's routes are the same, with the tests taken whatever
    // the flags say, except that a nested class is handed the turned point, never its unit
    // vector, so that its own test can read it.
    if (fForwardInterceptor || fPostTransform || (fPreTransform && !fRotation)) return {};
    const Projection* projectionClass = fProjectionClass;
    if (!projectionClass && fNestedFull) {
        const FullProjection& inner = *fNestedFull;
        if (inner.fForwardRoute != Route::kClass || ((checked || inner.fRangeTestOn) && inner.fRefusingTest)) return {};
        projectionClass = inner.fProjectionClass;
    }
    if (!projectionClass) return {};
    ForwardSteps steps;
    steps.projectionClass = projectionClass;
    if (checked || fRangeTestOn) steps.test = fRefusingTest;
    if (fUnitRotation && !(checked && fNested) && ClassUsesUnitVectors()) {
        steps.turn = fUnitRotation;
        steps.unit = true;
    } else {
        steps.turn = fRotation;
    }
    return steps;
}

double FullProjection::ClassInverseLatitude(double y) const {
    return fProjectionClass ? GlobeEdges::OntoLatitudes(fProjectionClass->InverseLatitude(y)) : IProjection::InverseLatitude(y);
}

double FullProjection::ClassInverseLongitude(double x) const {
    return fProjectionClass ? GlobeEdges::OntoLongitudes(fProjectionClass->InverseLongitude(x)) : IProjection::InverseLongitude(x);
}

bool FullProjection::InvertsByAxes() const {
    return fInvertsByChain && fInverseRoute == Route::kClass && fProjectionClass && fProjectionClass->InvertsByAxes();
}

// Also after a turn about the polar axis (kTurned: a raster whose west edge is not the
// antimeridian), which moves the longitude alone: the halves are then the class's latitude and
// its longitude so turned.
bool FullProjection::InvertsValidByAxes() const {
    return fInvertsByChain && (fInverseRoute == Route::kClass || fInverseRoute == Route::kTurned) && fProjectionClass &&
           fProjectionClass->InvertsValidByAxes();
}

double FullProjection::InverseLatitude(double y) const {
    return InvertsValidByAxes() ? GlobeEdges::OntoLatitudes(fProjectionClass->InverseLatitude(y)) : IProjection::InverseLatitude(y);
}

double FullProjection::InverseLongitude(double x) const {
    if (!InvertsValidByAxes()) return IProjection::InverseLongitude(x);
    const double lambda = GlobeEdges::OntoLongitudes(fProjectionClass->InverseLongitude(x));
    if (fInverseRoute == Route::kClass) return lambda;
    Spherical point(0, lambda, 0);
    fInverseRotation->ApplyInPlace(point);
    return point.longitude;
}

bool FullProjection::InvertsByRows() const {
    return fInvertsByChain && fInverseRoute == Route::kClass && fProjectionClass && fProjectionClass->InvertsByRows();
}

IProjection::InverseRow FullProjection::InverseRowAt(double y) const {
    return InvertsByRows() ? fProjectionClass->InverseRowAt(y) : IProjection::InverseRowAt(y);
}

double FullProjection::InverseLongitudeInRow(double x, const InverseRow& row) const {
    return InvertsByRows() ? fProjectionClass->InverseLongitudeInRow(x, row) : IProjection::InverseLongitudeInRow(x, row);
}

Vector2 FullProjection::ForwardInOwnFrame(const Spherical& point) const {
    if (fForwardInterceptor || !Finite(point)) return Vector2::NaN();
    const Vector2 v = ClassForwardChecked(point, false);
    return fPostTransform ? fPostTransform->Apply(v) : v;
}

// The class's own frame as the inverter searches it about the class's poles.
class FullProjection::OwnFrameForward final : public ForwardTransformation {
public:
    explicit OwnFrameForward(const FullProjection& full) noexcept : fFull(&full) {}
    Vector2 Forward(const Spherical& point) const override { return fFull->ForwardInOwnFrame(point); }

private:
    const FullProjection* fFull;  // the owner of the inverter that holds this
};

// Out of line, so that the chain's path, taken for every point of a map, carries none of the
// inverter's set-up.
Spherical FullProjection::InverseNumerically(const Vector2& point) const {
    RunOnce(fInverterOnce, [this] {
        auto inverter = TransformationInverter::Create(*this, std::make_shared<FPDTFactory>(fShared, *this));
        // Its search next to a pole runs about the class's poles, wherever the centre puts them,
        // in the class's own latitude and longitude where the forward can be taken there.
        std::shared_ptr<const ForwardTransformation> ownFrame;
        if (fInversePreTransform && fPreTransform && !fForwardInterceptor) ownFrame = std::make_shared<OwnFrameForward>(*this);
        inverter->SetPoleFrame(fInversePreTransform, std::move(ownFrame));
        fInverter = std::move(inverter);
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
    Remapped();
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
    Remapped();
}

void FullProjection::SetPostTransform(std::shared_ptr<const Vector2Transform> transform) {
    fPostTransform = std::move(transform);
    UpdateBoundary();
    UpdateInverseRoute();
    DropAnalyzer();
    Remapped();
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
    UpdateRefusingTest();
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
