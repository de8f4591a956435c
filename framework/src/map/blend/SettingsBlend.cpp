/*
 * Blends the single settings of two maps, each by the rule its kind allows. Continuous numbers are
 * mixed linearly, positions mostly along great circles, and whole numbers only when the mix is
 * itself whole; settings without a middle value must agree, are taken from the first map, or are
 * dropped. The functions share no state: each receives both values with their weights, leaves the
 * sources unchanged and returns a result or throws an Error whose code names the kind of setting.
 * The weights are expected to add up to 1, since nothing here normalises them.
 */
#include "map/blend/SettingsBlend.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "numerics/graticule/Graticule.h"
#include "projection/kit/ParameterReader.h"
#include "projection/parameters/DistortionSpec.h"
#include "projection/parameters/ParameterValues.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/angles/Angle.h"
#include "runtime/angles/Rounding.h"
#include "runtime/math/Constants.h"

#include <cmath>

namespace BlendedProjection {

namespace {

// Each value is followed by its own weight, unlike MixOf in MapBlend.cpp, which takes one weight
// between the values.
double Mix(double a, double wA, double b, double wB) { return wA * a + wB * b; }

// The point `fraction` of the way from `a` to `b` along their great circle on the unit sphere.
Spherical AlongGreatCircle(const Spherical& a, const Spherical& b, double fraction) {
    const Moduli sphere;
    double distance = 0, azimuth = 0;
    // Inverse supplies the distance and the starting direction from a; Destination then walks the
    // wanted part of that distance in the same direction. Coordinates are in radians.
    Geodesics::Inverse(a, b, distance, azimuth, sphere);
    return Geodesics::Destination(a, fraction * distance, azimuth, sphere);
}

// Each class of value blended its own way into a copy of the first map's value: true when the
// copy holds the blend, false when the first map's value stands as it is.
struct ValueBlend {
    // The overload is chosen by the classes of the two values. The first argument is both input
    // and output, so it must be a copy and not the map's own value.
    double wA, wB;

    bool operator()(ScalarParameterValue& a, const ScalarParameterValue& b) const {
        a.SetValue(Mix(a.GetValue(), wA, b.GetValue(), wB));
        return true;
    }
    bool operator()(BooleanParameterValue& a, const BooleanParameterValue& b) const {
        // A boolean has no middle, so any weights other than 0 and 1 are refused, even when both
        // values are the same.
        if ((wA != 0 && wA != 1) || (wB != 0 && wB != 1)) throw Error(Error::kNonIntegerParameters);
        if (wA == 0) a.SetValue(b.GetValue());
        return true;
    }
    bool operator()(SphericalPointParameterValue& a, const SphericalPointParameterValue& b) const {
        const SphericalDegrees pa = a.GetValue(), pb = b.GetValue();
        // Latitude and longitude are mixed separately as plain degrees, not along a great circle,
        // and only the mixed longitude is normalised.
        a.SetValue(SphericalDegrees(Mix(pa.latitude, wA, pb.latitude, wB),
                                    Angle::NormalizedDegrees(Mix(pa.longitude, wA, pb.longitude, wB)), 0));
        return true;
    }
    bool operator()(CharacterParameterValue& a, const CharacterParameterValue& b) const {
        // Characters blend by their numeric code, and only where the mix is whole: codes 65 and 67
        // at equal weights give 66, while 65 and 66 throw.
        a.SetValue(static_cast<std::uint32_t>(Whole(a.GetValue(), b.GetValue())));
        return true;
    }
    bool operator()(WholeParameterValue& a, const WholeParameterValue& b) const {
        a.SetValue(static_cast<std::uint32_t>(Whole(a.GetValue(), b.GetValue())));
        return true;
    }
    bool operator()(IntegerParameterValue& a, const IntegerParameterValue& b) const {
        a.SetValue(static_cast<std::int32_t>(Whole(a.GetValue(), b.GetValue())));
        return true;
    }
    bool operator()(CartesianParameterValue& a, const CartesianParameterValue& b) const {
        const Vector2 pa = a.GetValue(), pb = b.GetValue();
        a.SetValue(Vector2(Mix(pa.x, wA, pb.x, wB), Mix(pa.y, wA, pb.y, wB)));
        return true;
    }
    bool operator()(EnumerationParameterValue& a, const EnumerationParameterValue& b) const {
        // The selection is mixed as an index, so selections 1 and 3 at equal weights pick entry 2,
        // whatever that entry means.
        a.SetSelection(static_cast<std::uint16_t>(Whole(a.GetSelection(), b.GetSelection())));
        return true;
    }
    // Texts are the first map's.
    bool operator()(StringParameterValue&, const StringParameterValue&) const { return false; }
    bool operator()(StaticTextParameterValue&, const StaticTextParameterValue&) const { return false; }
    // Anything else (values of two classes, nil and union values) must agree.
    bool operator()(ProjectionParameterValue& a, const ProjectionParameterValue& b) const {
        // This overload is also where values of two different classes end up, so a mismatch throws
        // instead of being converted.
        if (a.Differs(b)) throw Error(Error::kIncompatibleParameters);
        return false;
    }

    std::int64_t Whole(double a, double b) const { return BlendWhole(a, wA, b, wB, Error::kNonIntegerParameters); }
};

std::shared_ptr<ProjectionParameterValue> BlendValue(const std::shared_ptr<ProjectionParameterValue>& a, double wA,
                                                     const ProjectionParameterValue& b, double wB) {
    // The blend is written into a clone to keep the first map unchanged. When the visitor returns
    // false the clone is dropped and the first map's value object itself is shared with the
    // result.
    const std::shared_ptr<ProjectionParameterValue> copy = a->Clone();
    return kit::ParameterReader::Visit(*copy, b, ValueBlend{wA, wB}) ? copy : a;
}

// A corner boundary's east longitude raised by whole turns to at least its west one.
double WrappedEast(const CornersUserPathSpec& c) {
    // A range across the date line has its east below its west: west 170 and east -170 give 190,
    // so that mixing sees a span of 20 degrees and not -340.
    double east = c.East();
    while (east < c.West()) east += 360;
    return east;
}

// Corners against the whole globe: the globe taken as corners about the corners' middle meridian.
std::shared_ptr<const UserPathSpec> CornersWithGlobe(const CornersUserPathSpec& c, double wC, double wGlobe) {
    const double east = WrappedEast(c);
    // Centring the globe on the corners makes the range widen evenly to both sides. West 170 and
    // east 190 have their middle at 180, so the globe runs from 0 to 360; at equal weights the
    // range becomes 85 to 275 before normalising.
    const double globeWest = (c.West() + east) / 2 - 180;
    const double globeEast = globeWest + 360;
    // The globe's latitudes are 90 and -90, hence the minus sign in the south: a north edge of 40
    // at equal weights moves to 65.
    return std::make_shared<CornersUserPathSpec>(wC * c.North() + wGlobe * 90, wC * c.South() - wGlobe * 90,
                                                 Angle::NormalizedDegrees(wC * c.West() + wGlobe * globeWest),
                                                 Angle::NormalizedDegrees(wC * east + wGlobe * globeEast));
}

// One pruning rule of a graticule as its getters report it; count and degrees carry meaning for
// the blend only after the steps in BlendGraticules have settled them.
struct Pruning {
    bool on = false;
    std::uint32_t count = 0;
    double degrees = 0;
};

// Harmonised as the blend needs it: one map's rule switched on makes the other's count as on with
// the same count and degrees 0.
void Harmonise(Pruning& a, Pruning& b) {
    // Copying the count keeps its mix whole, while the degrees fade from 0. A rule of count 3 and
    // 30 degrees against none gives count 3 and 15 degrees at equal weights. Rules that are both
    // on or both off stay untouched.
    if (a.on && !b.on) b = {true, a.count, 0};
    else if (b.on && !a.on) a = {true, b.count, 0};
}

}  // namespace

std::int64_t BlendWhole(double a, double wA, double b, double wB, std::int32_t code) {
    const double v = Mix(a, wA, b, wB);
    const double r = Math::RoundHalfEvenToDouble(v);
    // The tolerance absorbs floating-point noise in the weighted sum, so 3 and 13 at weights 0.9
    // and 0.1 count as 4. A real fraction throws the code passed by the caller, which lets each
    // setting report its own error.
    if (std::fabs(v - r) > 1e-12) throw Error(code);
    return Math::RoundHalfEven(v);
}

ProjectionCenter BlendCenters(const ProjectionCenter& a, double wA, const ProjectionCenter& b, double wB) {
    // Centres on one parallel slide along it, because a great circle between them would leave that
    // latitude. Equal centres end here as well.
    if (a.GetLatitude() == b.GetLatitude() && a.GetRotation() == b.GetRotation())
        return {a.GetLatitude(), Angle::NormalizedRadians(Mix(a.GetLongitude(), wA, b.GetLongitude(), wB)), a.GetRotation()};
    // Only the rotation differs, so the point stays exactly as it is and no direction between
    // coinciding points is needed.
    if (a.GetLatitude() == b.GetLatitude() && a.GetLongitude() == b.GetLongitude())
        return {a.GetLatitude(), a.GetLongitude(), Mix(a.GetRotation(), wA, b.GetRotation(), wB)};
    // The second weight serves as the fraction of the way from a to b, which holds only while the
    // weights add up to 1.
    const Spherical to = AlongGreatCircle(Spherical(a.GetLatitude(), a.GetLongitude(), 0),
                                          Spherical(b.GetLatitude(), b.GetLongitude(), 0), wB);
    // The second rotation is shifted by whole turns into the range from half a turn below the
    // first up to, but not including, half a turn above, so the map turns the short way. In
    // degrees, 170 and -170 become 170 and 190 and meet at 180, not at 0.
    double rotB = b.GetRotation();
    const double rotA = a.GetRotation();
    while (rotA - lum::kPi > rotB) rotB += lum::kTwoPi;
    while (rotB >= rotA + lum::kPi) rotB -= lum::kTwoPi;
    return {to.latitude, to.longitude, Angle::NormalizedRadians(Mix(rotA, wA, rotB, wB))};
}

std::shared_ptr<const ProjectionParameterArray> BlendParameters(const ProjectionParameterArray& a, double wA,
                                                                const ProjectionParameterArray& b, double wB) {
    // Parameters are paired by position, so both arrays need the same length and, at each index,
    // the same kind of value.
    if (a.Count() != b.Count()) throw Error(Error::kIncompatibleParameters);
    auto blended = std::make_shared<ProjectionParameterArray>();
    for (std::uint64_t i = 0; i < a.Count(); ++i) {
        const auto& va = a.Value(i);
        const auto& vb = b.Value(i);
        if (va->GetKind() != vb->GetKind()) throw Error(Error::kIncompatibleParameters);
        const auto index = static_cast<std::uint16_t>(i);
        // Appending in index order keeps each parameter's position; the visible and active flags
        // are the first map's.
        blended->Append(BlendValue(va, wA, *vb, wB), a.IsVisible(index) ? 1 : 0, a.IsActive(index) ? 1 : 0);
    }
    return blended;
}

// The numbers returned here are compared with the enum inside BlendUserPathSpecs, so the two must
// be changed together. A class not listed here cannot be blended and throws.
int UserPathSpecKind(const UserPathSpec& spec) {
    if (dynamic_cast<const NullUserPathSpec*>(&spec)) return 0;
    if (dynamic_cast<const GlobalUserPathSpec*>(&spec)) return 1;
    if (dynamic_cast<const CornersUserPathSpec*>(&spec)) return 2;
    if (dynamic_cast<const SmallCircleUserPathSpec*>(&spec)) return 3;
    if (dynamic_cast<const XMLUserPathSpec*>(&spec)) return 4;
    throw Error(Error::kIncompatibleBoundaries);
}

std::shared_ptr<const UserPathSpec> BlendUserPathSpecs(const UserPathSpec& a, double wA, const UserPathSpec& b,
                                                       double wB) {
    enum { kNull = 0, kGlobal = 1, kCorners = 2, kCircle = 3, kXML = 4 };
    const int ka = UserPathSpecKind(a), kb = UserPathSpecKind(b);
    // A null specification pairs only with another null one.
    if ((ka == kNull) != (kb == kNull)) throw Error(Error::kIncompatibleBoundaries);
    if (ka == kNull) return std::make_shared<NullUserPathSpec>();
    if (ka == kGlobal && kb == kGlobal) return std::make_shared<GlobalUserPathSpec>();
    if ((ka == kXML) != (kb == kXML)) throw Error(Error::kIncompatibleBoundaries);
    if (ka == kXML) {
        // Boundaries given as XML are not mixed at all: they must be equal, and the result is a
        // clone.
        if (!a.Equals(b)) throw Error(Error::kIncompatibleBoundaries);
        return a.Clone();
    }
    if ((ka == kCorners && kb == kCircle) || (ka == kCircle && kb == kCorners)) throw Error(Error::kIncompatibleBoundaries);
    // The end weights come after the compatibility checks, so an impossible pair throws even at
    // weight 1. Cloning also keeps the class of the specification: a globe at full weight stays a
    // globe and does not turn into corners.
    if (wA == 1) return a.Clone();
    if (wB == 1) return b.Clone();
    if (ka == kCorners && kb == kGlobal) return CornersWithGlobe(dynamic_cast<const CornersUserPathSpec&>(a), wA, wB);
    // The arguments are swapped together with their weights, since CornersWithGlobe expects the
    // corners' weight first.
    if (ka == kGlobal && kb == kCorners) return CornersWithGlobe(dynamic_cast<const CornersUserPathSpec&>(b), wB, wA);
    if (ka == kCircle && kb == kGlobal) {
        const auto& c = dynamic_cast<const SmallCircleUserPathSpec&>(a);
        // The globe counts as a circle of radius 180 about the same centre, so a radius of 60 at
        // equal weights grows to 120.
        return std::make_shared<SmallCircleUserPathSpec>(c.Center(), wA * c.Radius() + wB * 180);
    }
    if (ka == kGlobal && kb == kCircle) {
        const auto& c = dynamic_cast<const SmallCircleUserPathSpec&>(b);
        return std::make_shared<SmallCircleUserPathSpec>(c.Center(), wB * c.Radius() + wA * 180);
    }
    if (ka == kCorners) {
        const auto& ca = dynamic_cast<const CornersUserPathSpec&>(a);
        const auto& cb = dynamic_cast<const CornersUserPathSpec&>(b);
        // Each east is first lifted above its own west, so the mixed range keeps a proper width.
        // Ranges 170 to -170 and 150 to 160 are mixed as 170 to 190 and 150 to 160, giving 160 to
        // 175 at equal weights.
        return std::make_shared<CornersUserPathSpec>(Mix(ca.North(), wA, cb.North(), wB), Mix(ca.South(), wA, cb.South(), wB),
                                                     Mix(ca.West(), wA, cb.West(), wB),
                                                     Mix(WrappedEast(ca), wA, WrappedEast(cb), wB));
    }
    // Every other pair has returned or thrown by now, so both are circles and the reference casts
    // hold. The centres are in degrees and go through radians for the great circle.
    const auto& ca = dynamic_cast<const SmallCircleUserPathSpec&>(a);
    const auto& cb = dynamic_cast<const SmallCircleUserPathSpec&>(b);
    const double r = lum::kRadiansPerDegree;
    const Spherical to = AlongGreatCircle(Spherical(ca.Center().latitude * r, ca.Center().longitude * r, 0),
                                          Spherical(cb.Center().latitude * r, cb.Center().longitude * r, 0), wB);
    return std::make_shared<SmallCircleUserPathSpec>(
        SphericalDegrees(to.latitude * lum::kDegreesPerRadian, to.longitude * lum::kDegreesPerRadian, to.height),
        Mix(ca.Radius(), wA, cb.Radius(), wB));
}

std::shared_ptr<Graticule::Class> BlendGraticules(const Graticule::Class& a, double wA, const Graticule::Class& b,
                                                  double wB) {
    // Exact comparison in order: the same values listed in another order count as different.
    const auto sameList = [](const std::vector<double>& x, const std::vector<double>& y) {
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!(x[i] == y[i])) return false;
        return true;
    };
    // What is drawn and which lines are listed cannot be mixed, so it has to match. The check
    // stands before the end weights and therefore applies to them too.
    if (a.GetDrawParallels() != b.GetDrawParallels() || a.GetDrawMeridians() != b.GetDrawMeridians() ||
        a.GetDrawTropics() != b.GetDrawTropics() || a.GetDrawPolarCircles() != b.GetDrawPolarCircles() ||
        !sameList(a.ExcludedParallels(), b.ExcludedParallels()) ||
        !sameList(a.AdditionalParallels(), b.AdditionalParallels()) ||
        !sameList(a.ExcludedMeridians(), b.ExcludedMeridians()) ||
        !sameList(a.AdditionalMeridians(), b.AdditionalMeridians()))
        throw Error(Error::kIncompatibleGraticules);
    if (wA == 1) return a.Clone();
    if (wB == 1) return b.Clone();

    // All the pruning rules are worked out before anything is set, so a failing count leaves
    // nothing half made.
    enum { kNorthPrimary, kNorthSecondary, kSouthPrimary, kSouthSecondary };
    Pruning pa[4], pb[4];
    // The getter returns whether the rule is on and fills in count and degrees through its
    // arguments.
    pa[kNorthPrimary].on = a.GetNorthPrimaryPruning(pa[kNorthPrimary].count, pa[kNorthPrimary].degrees);
    pa[kNorthSecondary].on = a.GetNorthSecondaryPruning(pa[kNorthSecondary].count, pa[kNorthSecondary].degrees);
    pa[kSouthPrimary].on = a.GetSouthPrimaryPruning(pa[kSouthPrimary].count, pa[kSouthPrimary].degrees);
    pa[kSouthSecondary].on = a.GetSouthSecondaryPruning(pa[kSouthSecondary].count, pa[kSouthSecondary].degrees);
    pb[kNorthPrimary].on = b.GetNorthPrimaryPruning(pb[kNorthPrimary].count, pb[kNorthPrimary].degrees);
    pb[kNorthSecondary].on = b.GetNorthSecondaryPruning(pb[kNorthSecondary].count, pb[kNorthSecondary].degrees);
    pb[kSouthPrimary].on = b.GetSouthPrimaryPruning(pb[kSouthPrimary].count, pb[kSouthPrimary].degrees);
    pb[kSouthSecondary].on = b.GetSouthSecondaryPruning(pb[kSouthSecondary].count, pb[kSouthSecondary].degrees);
    for (const int primary : {kNorthPrimary, kSouthPrimary}) {
        // After this both primaries are on or both are off, so testing the first map's is enough.
        // The secondary rule is matched only under a primary that is on, and primary + 1 relies on
        // each secondary following its primary in the enum.
        Harmonise(pa[primary], pb[primary]);
        if (pa[primary].on) Harmonise(pa[primary + 1], pb[primary + 1]);
    }
    Pruning mixed[4];
    for (int i = 0; i < 4; ++i) {
        const bool isPrimary = i == kNorthPrimary || i == kSouthPrimary;
        // A rule still off gets fixed stand-by values. They are what an off rule stores in the
        // result, and also what an active secondary of the first map is mixed with when the
        // primaries are off and the second map lacks it.
        for (Pruning* p : {&pa[i], &pb[i]}) {
            if (p->on) continue;
            p->count = isPrimary ? 3 : 1;
            p->degrees = isPrimary ? 30 : 15;
        }
        mixed[i].on = pa[i].on;
        mixed[i].count = pa[i].count;
        mixed[i].degrees = pa[i].degrees;
        if (pa[i].on) {
            mixed[i].degrees = Mix(pa[i].degrees, wA, pb[i].degrees, wB);
            mixed[i].count = static_cast<std::uint32_t>(
                BlendWhole(pa[i].count, wA, pb[i].count, wB, Error::kIncompatibleGraticules));
        }
    }

    // Starting from a clone carries over the drawing flags and line lists, which were found equal
    // above, without touching the first map's graticule.
    std::shared_ptr<Graticule::Class> g = a.Clone();
    g->SetParallelSpacing(Mix(a.GetParallelSpacing(), wA, b.GetParallelSpacing(), wB));
    g->SetMeridianSpacing(Mix(a.GetMeridianSpacing(), wA, b.GetMeridianSpacing(), wB));
    const auto turned = [wA, wB](double x, double y) {
        while (x > y) x -= 360;
        return Angle::NormalizedDegrees(Mix(x, wA, y, wB));
    };
    g->SetPrimeMeridian(turned(a.GetPrimeMeridian(), b.GetPrimeMeridian()));
    g->SetMeridianOrigin(turned(a.GetMeridianOrigin(), b.GetMeridianOrigin()));
    g->SetParallelOrigin(Mix(a.GetParallelOrigin(), wA, b.GetParallelOrigin(), wB));
    g->SetNorthPrimaryPruning(mixed[kNorthPrimary].on, mixed[kNorthPrimary].count, mixed[kNorthPrimary].degrees);
    g->SetNorthSecondaryPruning(mixed[kNorthSecondary].on, mixed[kNorthSecondary].count, mixed[kNorthSecondary].degrees);
    g->SetSouthPrimaryPruning(mixed[kSouthPrimary].on, mixed[kSouthPrimary].count, mixed[kSouthPrimary].degrees);
    g->SetSouthSecondaryPruning(mixed[kSouthSecondary].on, mixed[kSouthSecondary].count, mixed[kSouthSecondary].degrees);
    return g;
}

std::shared_ptr<DistortionSpec> BlendDistortionSpecs(const DistortionSpec& a, double wA, const DistortionSpec& b,
                                                     double wB) {
    // The number of gradations is cut towards zero and not required to be whole, so 5 and 8 at
    // equal weights give 6 where BlendWhole would throw. Measure, mapping and colour scheme are
    // the first map's.
    const double gradations = std::trunc(Mix(a.GetGradations(), wA, b.GetGradations(), wB));
    return std::make_shared<DistortionSpec>(
        a.GetMeasure(), a.GetMapping(), static_cast<std::uint16_t>(gradations), a.GetColourScheme(),
        Mix(a.GetMinimumAngular(), wA, b.GetMinimumAngular(), wB), Mix(a.GetMaximumAngular(), wA, b.GetMaximumAngular(), wB),
        Mix(a.GetMinimumArea(), wA, b.GetMinimumArea(), wB), Mix(a.GetMaximumArea(), wA, b.GetMaximumArea(), wB));
}

std::shared_ptr<const PostProjectionCropping> BlendCropping(const std::shared_ptr<const PostProjectionCropping>& a,
                                                            double /*weight*/,
                                                            const std::shared_ptr<const PostProjectionCropping>& b) {
    // Cropping on one map only is an error, while two croppings that disagree merely leave the
    // result without any. The weight plays no part.
    if ((a == nullptr) != (b == nullptr)) throw Error(Error::kIncompatibleCropping);
    if (!a) return nullptr;
    if (a->fConstrained != b->fConstrained) return nullptr;
    // The width ratio counts only for constrained cropping; unconstrained ones may differ in it,
    // and the copy then holds the first map's.
    if (a->fConstrained && !(a->fWidthRatio == b->fWidthRatio)) return nullptr;
    return std::make_shared<const PostProjectionCropping>(*a);
}

}  // namespace BlendedProjection
