#include "projections/mercator/TransverseVariants.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "earth/Datum.h"
#include "numerics/curves/LineCurve.h"
#include "projections/mercator/MercatorOutline.h"
#include "runtime/math/Constants.h"

namespace Mercator {

namespace {

using lum::kPi;
constexpr double kUnitRoundoff = 0x1p-53;

}  // namespace

// ---- Wallis 1 ----

Wallis1TransverseMercator::Wallis1TransverseMercator(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                                     const ProjectionCenter& center2,
                                                     std::shared_ptr<const ProjectionParameterArray> parameters,
                                                     std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags), fCore(GetDatum()->GetModuli()) {
    BuildBoundary();
}

Wallis1TransverseMercator::Wallis1TransverseMercator(const Wallis1TransverseMercator& source)
    : IProjection(source), Projection(source), fCore(source.fCore) {
    BuildBoundary();
}

std::shared_ptr<IProjection> Wallis1TransverseMercator::Clone() const {
    return std::make_shared<Wallis1TransverseMercator>(*this);
}

bool Wallis1TransverseMercator::IsForwardDefined(const Spherical& p) const { return fCore.IsInDomain(p); }

Vector2 Wallis1TransverseMercator::ForwardImpl(const Spherical& p) const { return fCore.Forward(p); }

Spherical Wallis1TransverseMercator::InverseImpl(const Vector2& xy) const { return fCore.Inverse(xy); }

void Wallis1TransverseMercator::BuildBoundary() {
    using namespace BoundingPlaneCurves;
    // Just off the equator, and around each branch point on the edge of its left-out disc.
    const double a = 64 * kUnitRoundoff;
    const double r = Wallis1Core::kBranchRadius;
    const double L1 = fCore.GetBranchLongitude(), L2 = fCore.GetFarBranchLongitude();
    const auto arc = [this](double lat0, double lon0, double lat1, double lon1, double lat2, double lon2) {
        return MakeSmallCircle(*this, Spherical(lat0, lon0, 0.0), Spherical(lat1, lon1, 0.0), Spherical(lat2, lon2, 0.0));
    };
    StoreBoundary(OutlineOf({
        MakeParallel(*this, a, -(L2 + r), L2 + r, 0),   // the far side's equator, north
        arc(a, L2 + r, r, L2, a, L2 - r),
        MakeParallel(*this, a, L2 - r, L1 + r, 0),
        arc(a, L1 + r, 0, L1 - r, -a, L1 + r),           // round the near branch point, over the equator
        MakeParallel(*this, -a, L1 + r, L2 - r, 1),
        arc(-a, L2 - r, -r, L2, -a, L2 + r),
        MakeParallel(*this, -a, L2 + r, -(L2 + r), 1),  // the far side's equator, south
        arc(-a, -(L2 + r), -r, -L2, -a, -L2 + r),
        MakeParallel(*this, -a, -L2 + r, -(L1 + r), 1),
        arc(-a, -(L1 + r), 0, -L1 + r, a, -(L1 + r)),
        MakeParallel(*this, a, -(L1 + r), -L2 + r, 0),
        arc(a, -L2 + r, r, -L2, a, -(L2 + r)),
    }));
}

// ---- Wallis 2 ----

Wallis2TransverseMercator::Wallis2TransverseMercator(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                                     const ProjectionCenter& center2,
                                                     std::shared_ptr<const ProjectionParameterArray> parameters,
                                                     std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags), fCore(GetDatum()->GetModuli()) {
    BuildBoundary();
}

Wallis2TransverseMercator::Wallis2TransverseMercator(const Wallis2TransverseMercator& source)
    : IProjection(source), Projection(source), fCore(GetDatum()->GetModuli()) {
    BuildBoundary();
}

std::shared_ptr<IProjection> Wallis2TransverseMercator::Clone() const {
    return std::make_shared<Wallis2TransverseMercator>(*this);
}

bool Wallis2TransverseMercator::IsForwardDefined(const Spherical& p) const { return fCore.IsInDomain(p); }

Vector2 Wallis2TransverseMercator::ForwardImpl(const Spherical& p) const { return fCore.Forward(p); }

Spherical Wallis2TransverseMercator::InverseImpl(const Vector2& xy) const { return fCore.Inverse(xy); }

void Wallis2TransverseMercator::BuildBoundary() {
    using namespace BoundingPlaneCurves;
    const double c = 1024 * kUnitRoundoff;
    const double L1 = fCore.GetBranchLongitude();
    StoreBoundary(OutlineOf({MakeParallel(*this, c, -L1, L1, 0), MakeMeridian(*this, L1, c, -c),
                             MakeParallel(*this, -c, L1, -L1, 1), MakeMeridian(*this, -L1, -c, c)}));
}

// ---- Thompson ----

ThompsonTransverseMercator::ThompsonTransverseMercator(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                                       const ProjectionCenter& center2,
                                                       std::shared_ptr<const ProjectionParameterArray> parameters,
                                                       std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags), fCore(GetDatum()->GetModuli()) {
    BuildBoundary();
}

ThompsonTransverseMercator::ThompsonTransverseMercator(const ThompsonTransverseMercator& source)
    : IProjection(source), Projection(source), fCore(GetDatum()->GetModuli()) {
    BuildBoundary();
}

std::shared_ptr<IProjection> ThompsonTransverseMercator::Clone() const {
    return std::make_shared<ThompsonTransverseMercator>(*this);
}

bool ThompsonTransverseMercator::IsForwardDefined(const Spherical& p) const { return fCore.IsInDomain(p); }

Vector2 ThompsonTransverseMercator::ForwardImpl(const Spherical& p) const { return fCore.Forward(p); }

Spherical ThompsonTransverseMercator::InverseImpl(const Vector2& xy) const { return fCore.Inverse(xy); }

void ThompsonTransverseMercator::BuildBoundary() {
    using namespace BoundingPlaneCurves;
    const double a = 1024 * kUnitRoundoff;
    const double L1 = fCore.GetBranchLongitude();
    const Vector2 eastNorth = Forward(Spherical(a, L1 - a, 0.0)), eastSouth = Forward(Spherical(-a, L1 - a, 0.0));
    const Vector2 westSouth = Forward(Spherical(-a, a - L1, 0.0)), westNorth = Forward(Spherical(a, a - L1, 0.0));
    StoreBoundary(OutlineOf({MakeParallel(*this, a, a - L1, L1 - a, 0), LineCurve::Create(eastNorth, eastSouth),
                             MakeParallel(*this, -a, L1 - a, a - L1, 1), LineCurve::Create(westSouth, westNorth)}));
}

// ---- Gauss-Schreiber ----

GaussSchreiber::GaussSchreiber(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                               const ProjectionCenter& center2, std::shared_ptr<const ProjectionParameterArray> parameters,
                               std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags), fCore(GetDatum()->GetModuli()) {
    BuildBoundary();
}

GaussSchreiber::GaussSchreiber(const GaussSchreiber& source)
    : IProjection(source), Projection(source), fCore(GetDatum()->GetModuli()) {
    BuildBoundary();
}

std::shared_ptr<IProjection> GaussSchreiber::Clone() const { return std::make_shared<GaussSchreiber>(*this); }

Vector2 GaussSchreiber::ForwardImpl(const Spherical& p) const { return fCore.Forward(p); }

Spherical GaussSchreiber::InverseImpl(const Vector2& xy) const { return fCore.Inverse(xy); }

void GaussSchreiber::BuildBoundary() {
    const double Y = fCore.GetYLimit();
    const Vector2 a(-kPi, -Y), b(-kPi, Y), c(kPi, Y), d(kPi, -Y);
    StoreBoundary(OutlineOf({LineCurve::Create(a, b), LineCurve::Create(b, c), LineCurve::Create(c, d), LineCurve::Create(d, a)}));
}

}  // namespace Mercator
