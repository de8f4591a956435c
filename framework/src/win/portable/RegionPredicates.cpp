#include "win/portable/RegionPredicates.h"

#include "reprojection/rangemap/RangeMap.h"
#include "reprojection/regionmap/IRegionMap.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <mutex>
#include <utility>

namespace EarthGLCore {
namespace {

constexpr int kSineSteps = 4096;

const std::array<double, kSineSteps>& QuantisedSines() {
    static const std::array<double, kSineSteps> table = [] {
        std::array<double, kSineSteps> sines{};
        for (int i = 0; i < kSineSteps; ++i) sines[std::size_t(i)] = lum::Sin(i * lum::kTwoPi / kSineSteps);
        return sines;
    }();
    return table;
}

// Nearest integer with halves away from zero, wrapped to the table by its two's-complement
// bits; a NaN or huge angle gives some cell, never an index out of range.
std::int64_t NearestStep(double x) {
    const double r = std::round(x);
    if (!(std::fabs(r) < 9.0e18)) return 0;
    return std::int64_t(r);
}

void QuantisedSinCos(double angle, double& sine, double& cosine) {
    const auto& table = QuantisedSines();
    const std::int64_t k = NearestStep(angle * kSineSteps / lum::kTwoPi);
    sine = table[std::size_t(k & (kSineSteps - 1))];
    cosine = table[std::size_t((k + kSineSteps / 4) & (kSineSteps - 1))];
}

}  // namespace

InUserPath::InUserPath(std::shared_ptr<UserPath> path) : fPath(std::move(path)), fMap(IRangeMap::RangeMap::MakeForUserPath(fPath)) {}

bool InUserPath::Contains(const Spherical& point) const { return fMap->Contains(point); }

InSphericalTrapezoid::InSphericalTrapezoid(const Spherical& cornerA, const Spherical& cornerB)
    : fA(cornerA.latitude, cornerA.longitude, 0), fB(cornerB.latitude, cornerB.longitude, 0) {}

bool InSphericalTrapezoid::Contains(const Spherical& p) const {
    const double lo = std::fmin(fA.latitude, fB.latitude);
    const double hi = std::fmax(fA.latitude, fB.latitude);
    if (!(lo <= p.latitude && p.latitude <= hi)) return false;
    const double a = fA.longitude;
    double b = fB.longitude;
    if (a == b) return true;
    if (a > b) b += lum::kTwoPi;
    double q = p.longitude;
    if (a > q) q += lum::kTwoPi;
    return a <= q && q <= b;
}

InSmallCircle::UnitVector InSmallCircle::QuantisedUnitVector(double latitude, double longitude) {
    double sinPhi90, cosPhi90, sinLambda, cosLambda;
    // sin(phi + pi/2) = cos phi, cos(phi + pi/2) = -sin phi.
    QuantisedSinCos(latitude + lum::kHalfPi, sinPhi90, cosPhi90);
    QuantisedSinCos(longitude, sinLambda, cosLambda);
    return {cosLambda * sinPhi90, sinLambda * sinPhi90, cosPhi90};
}

InSmallCircle::InSmallCircle(const Spherical& center, double radiusDegrees)
    : fCenter(QuantisedUnitVector(center.latitude, center.longitude)),
      fThreshold(lum::Cos(radiusDegrees * lum::kRadiansPerDegree)) {}

bool InSmallCircle::Contains(const Spherical& p) const {
    const UnitVector u = QuantisedUnitVector(p.latitude, p.longitude);
    return (u.y * fCenter.y + u.x * fCenter.x) + u.z * fCenter.z > fThreshold;
}

InMemoizedRegion::InMemoizedRegion(SharedInRegion region) : fRegion(std::move(region)) {}

std::uint32_t InMemoizedRegion::CellIndex(const Spherical& p) {
    const std::int64_t row = NearestStep(p.latitude * 1024 / lum::kPi) & 1023;
    const std::int64_t column = NearestStep(p.longitude * 2048 / lum::kTwoPi) & 2047;
    return std::uint32_t(row * 2048 + column);
}

bool InMemoizedRegion::Contains(const Spherical& p) const {
    const std::uint32_t cell = CellIndex(p);
    if (!fKnown[cell]) {
        fValue[cell] = fRegion->Contains(p);
        fKnown[cell] = true;
    }
    return fValue[cell];
}

SharedInRegion MakeInRegion(const SharedUserPathSpec& spec, const SphericalTransform& rotation, int relative) {
    const UserPathSpec* const raw = spec.get();
    if (!raw || dynamic_cast<const NullUserPathSpec*>(raw)) return std::make_shared<InNothing>();
    if (const auto* corners = dynamic_cast<const CornersUserPathSpec*>(raw)) {
        if (relative == 0) {
            const Spherical a(corners->North() * lum::kRadiansPerDegree, corners->West() * lum::kRadiansPerDegree, 0);
            const Spherical b(corners->South() * lum::kRadiansPerDegree, corners->East() * lum::kRadiansPerDegree, 0);
            return std::make_shared<InSphericalTrapezoid>(a, b);
        }
        return std::make_shared<InUserPath>(corners->MakeUserPath(rotation));
    }
    if (const auto* circle = dynamic_cast<const SmallCircleUserPathSpec*>(raw)) {
        Spherical center(circle->Center().latitude * lum::kRadiansPerDegree,
                         circle->Center().longitude * lum::kRadiansPerDegree, 0);
        if (relative != 0) center = rotation.Apply(center);
        return std::make_shared<InSmallCircle>(center, circle->Radius());
    }
    if (const auto* xml = dynamic_cast<const XMLUserPathSpec*>(raw)) {
        return std::make_shared<InUserPath>(relative != 0 ? xml->MakeUserPath(rotation) : xml->MakeUserPathForRange());
    }
    return std::make_shared<InEverything>();
}

}  // namespace EarthGLCore
