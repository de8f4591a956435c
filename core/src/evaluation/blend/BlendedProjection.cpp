/*
 * Mixes the plane images of two full projections with weights 1 - p and p, and builds a matching
 * datum from theirs. The checks run during construction: BlendedDatumOf tests p and the sources'
 * auxiliaries before BlendDatums mixes the figures and transformation parameters. From then on
 * ForwardImpl asks both stored sources for the same point and combines their answers with the
 * weight and scale fixed at construction.
 */
#include "evaluation/blend/BlendedProjection.h"

#include "earth/Datum.h"
#include "earth/DatumRecords.h"
#include "evaluation/full/IFullProjection.h"
#include "numerics/geometry/IntRange.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"

namespace BlendedProjection {

const char* const kRatioLabel = "Parent\u2019s ratio 0 \u2264 p \u2264 1: ";

// The weights are used as given, not normalised: 0.5 and 0.25 would shrink the axes, so callers
// pass weights that sum to 1.
std::shared_ptr<const Datum> BlendDatums(const Datum& a, double wA, const Datum& b, double wB) {
    const GeodeticTransform& ra = a.GetTransformRecord();
    const GeodeticTransform& rb = b.GetTransformRecord();
    const UTF8String none;
    // Each axis keeps its unit while it is weighted; the sum is in A's unit.
    const DistanceUnits major = a.GetSemiMajorAxis() * wA + b.GetSemiMajorAxis() * wB;
    // Made in place: assigning an ellipsoid converts its axes into the target's units (metres
    // for a new one), and the blend keeps A's.
    const auto blendedEllipsoid = [&] {
        // One ellipsoid is enough to take this branch: flattenings 0.004 and 0 with weights 0.75
        // and 0.25 give 0.003.
        if (a.IsEllipsoid() || b.IsEllipsoid()) {
            const UnitInterval flattening(wA * a.GetFlattening() + wB * b.GetFlattening());
            return Ellipsoid::FromFlattening(none, major, flattening, -1);
        }
        const DistanceUnits minor = a.GetSemiMinorAxis() * wA + b.GetSemiMinorAxis() * wB;
        return Ellipsoid::FromAxes(none, major, minor, -1);
    };
    const Ellipsoid ellipsoid = blendedEllipsoid();
    const GeodeticDatum geodetic =
        GeodeticDatum::FromEllipsoid(none, ellipsoid, wA * ra.GetPrimeMeridian() + wB * rb.GetPrimeMeridian(), -1);
    const auto mix = [wA, wB](double x, double y) { return wA * x + wB * y; };
    const GeodeticTransform record = GeodeticTransform::FromParameters(
        none, geodetic, mix(ra.GetDX(), rb.GetDX()), mix(ra.GetDY(), rb.GetDY()), mix(ra.GetDZ(), rb.GetDZ()),
        mix(ra.GetRX(), rb.GetRX()), mix(ra.GetRY(), rb.GetRY()), mix(ra.GetRZ(), rb.GetRZ()),
        mix(ra.GetScale(), rb.GetScale()), -1);
    return std::make_shared<const Datum>(Datum::FromTransform(record));
}

namespace {

std::shared_ptr<const Datum> BlendedDatumOf(double p, const IFullProjection& a, const IFullProjection& b) {
    const UnitInterval weight(p);
    if (a.GetAuxiliary() != b.GetAuxiliary()) throw Error(Error::kIncompatibleProjections);
    return BlendDatums(*a.GetDatum(), 1 - weight, *b.GetDatum(), weight);
}

// ForwardImpl reads fP, not this array, so changing the value held here would not move the map.
std::shared_ptr<const ProjectionParameterArray> RatioParameter(double p) {
    auto array = std::make_shared<ProjectionParameterArray>();
    array->Append(std::make_shared<RealParameterValue>(UTF8String(kRatioLabel), p, std::make_shared<ParametricFilter>()),
                  1, 1);
    return array;
}

}  // namespace

// The base is initialised before the members, so BlendedDatumOf reads *a and *b before they are
// moved from. Both must be non-null.
Class::Class(double p, double scale, const ProjectionCenter& center, std::shared_ptr<BlendSourceBlock> blockA,
             std::shared_ptr<BlendSourceBlock> blockB, std::shared_ptr<const IFullProjection> a,
             std::shared_ptr<const IFullProjection> b)
    : Projection(BlendedDatumOf(p, *a, *b), center, center, RatioParameter(p), 0),
      fA(std::move(a)),
      fB(std::move(b)),
      fP(p),
      fScale(scale),
      fBlendCenter(center),
      fBlockA(std::move(blockA)),
      fBlockB(std::move(blockB)) {}

// IProjection is a virtual base, so this most derived class must copy it itself; otherwise it
// would be default-initialised.
Class::Class(const Class& source)
    : IProjection(source),
      Projection(source),
      fA(source.fA->CloneFull()),
      fB(source.fB->CloneFull()),
      fP(source.fP),
      fScale(source.fScale),
      fBlendCenter(source.fBlendCenter),
      fBlockA(source.fBlockA),
      fBlockB(source.fBlockB) {}

bool Class::IsConformal() const { return fA->IsConformal() && fB->IsConformal(); }
bool Class::IsEquidistant() const { return fA->IsEquidistant() && fB->IsEquidistant(); }
// A can answer for both, since construction refuses sources whose answers differ.
const void* Class::GetAuxiliary() const { return fA->GetAuxiliary(); }

// Both are needed even at p = 0 or 1, because a NaN times a zero weight is still NaN.
bool Class::IsForwardDefined(const Spherical& point) const {
    return fA->IsForwardDefined(point) && fB->IsForwardDefined(point);
}

Vector2 Class::ForwardImpl(const Spherical& point) const {
    const Vector2 a = fA->Forward(point);
    const Vector2 b = fB->Forward(point);
    // At p = 0 and 1 the unused source's term is zero (or NaN), so the result is the other
    // source's image to the last bit.
    const double q = 1 - fP;
    // With p = 0.25, scale 1, a.x = 2 and b.x = 6, x is 0.75 * 2 + 0.25 * 6 = 3.
    return {(q * a.x + fP * b.x) * fScale, (q * a.y + fP * b.y) * fScale};
}

}  // namespace BlendedProjection
