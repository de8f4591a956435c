/*
 * Reaches the plane of one projection, bipolar, by way of another: a point goes through hotine, is
 * turned and shifted, and the result, taken as a complex number, is carried over by interpolation
 * on nine control pairs. The constructor must work in order, first hotine, then offset, then the
 * pairs, because each step uses the ones before. Forward only reads that state, once CutAway has
 * let the point through.
 */
#include "projections/conic/VessikBipolar.h"

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "numerics/methods/NumericalMethods.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projectionbase/AngleFromDMS.h"
#include "runtime/angles/Angle.h"

namespace ConicFamily {

namespace {

constexpr double kDegree = kRadiansPerDegree;

}  // namespace

VessikBipolar::VessikBipolar(const kit::Inputs& in) {
    const double phiC = in.center.GetLatitude(), lambdaC = in.center.GetLongitude();
    const auto entry = ProjectionManager::FindEntry(UTF8String("Hotine"));
    const auto factory = entry->descriptor->GetAspectList()->At(entry->aspects.front());
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String("s"), 0.97), 1, 1);
    const ProjectionCenter turned(phiC, lambdaC, 1.1344640137963142);  // rotation 65 degrees
    hotine = factory->Create(in.projection.GetDatum(), turned, turned, parameters);

    // TurnedHotine adds offset itself, so offset must still be zero here for the difference to be
    // the whole shift. Afterwards the centre has the same image in both planes, up to rounding.
    offset = bipolar.Forward({phiC, lambdaC, 0}) - TurnedHotine({phiC, lambdaC, 0});
    // Latitude, then longitude, in radians; the AngleFromDMS entries therefore take no kDegree
    // factor.
    const double points[9][2] = {{phiC, lambdaC},
                                 {65 * kDegree, -167 * kDegree},
                                 {60 * kDegree, -44 * kDegree},
                                 {34 * kDegree, -120 * kDegree},
                                 {-6 * kDegree, AngleFromDMS(-34, 47, 0)},
                                 {-51 * kDegree, AngleFromDMS(-86, 45, 0)},
                                 {-5 * kDegree, -81 * kDegree},
                                 {-30 * kDegree, -40 * kDegree},
                                 {82 * kDegree, -72 * kDegree}};
    for (int k = 0; k < 9; ++k) {
        const Vector2 z = TurnedHotine({points[k][0], points[k][1], 0});
        controlPoints[k] = {z.x, z.y};
    }
    // Entry k must be the same place as controlPoints[k], since the two arrays are paired by
    // index.
    for (int k = 0; k < 9; ++k) {
        const Vector2 w = bipolar.Forward({points[k][0], points[k][1], 0});
        controlValues[k] = {w.x, w.y};
    }
}

Vector2 VessikBipolar::TurnedHotine(const Spherical& p) const {
    const Vector2 v = hotine->Forward(p);
    return {v.x * kCosTurn - v.y * kSinTurn + offset.x, v.x * kSinTurn + v.y * kCosTurn + offset.y};
}

// The longitude must already be normalized, as the comparisons know nothing of wrapping. On the
// equator, longitude -140 degrees is cut by the last clause (west of -135 and south of 5), while
// -120 is kept: it is west of -105 but not south of -6.
bool VessikBipolar::CutAway(double phi, double lambda) noexcept {
    constexpr double kSouthLimit = -1.2217304763960306;  // -70
    constexpr double kEast = -0.17453292519943295;       // -10
    constexpr double kPacific = 2.8797932657906435;      // 165
    constexpr double kWest = -1.8325957145940461;        // -105
    constexpr double kSouthWest = -0.10471975511965978;  // -6
    constexpr double kDateLine = -2.8797932657906435;    // -165
    constexpr double kFarWest = -2.356194490192345;      // -135
    constexpr double kTropic = 0.08726646259971647;      // 5
    return phi < kSouthLimit || (lambda > kEast && lambda < kPacific) || (lambda < kWest && phi < kSouthWest) ||
           ((lambda < kDateLine || lambda > kEast) && phi < 0) || (lambda < kFarWest && phi < kTropic);
}

Vector2 VessikBipolar::Forward(const Spherical& p) const {
    if (!InWorld(p) || CutAway(p.latitude, Angle::NormalizedRadians(p.longitude))) return kit::kNoImage;
    const Vector2 z = TurnedHotine(p);
    std::complex<double> w;
    NumericalMethods::InterpolateComplex(controlPoints, controlValues, 9, {z.x, z.y}, w);
    return {w.real(), w.imag()};
}

}  // namespace ConicFamily
