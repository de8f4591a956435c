// The conformal maps that no descriptor offers, made directly: those between the double
// stereographic world map and Eisenlohr's (their ends, their conformality at a middle weight, the
// optimal homotopy's modes and the outlines) and the Quickie oblique cap.

#include "../azimuthal/AzimuthalTestSupport.h"

#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/ParameterFilters.h"
#include "projections/conformalworld/Homotopies.h"
#include "projections/conformalworld/Quickie.h"

#include <gtest/gtest.h>

namespace {

using namespace AzimuthalTest;

// Builds each map straight from its class with a hand-made parameter array and compares its images
// with known points, with the neighbouring maps and with the conditions of conformality. Weight
// and Optimal pack the parameters, Made turns them into a map on the sphere centred at latitude
// and longitude 0, and ExpectSame compares two maps over a grid. The homotopy tests go from the
// double stereographic map to the two ends, then to middle weights and the mixed modes. The
// oblique cap at the end is made directly with its own centre and an empty parameter array.
std::shared_ptr<ProjectionParameterArray> Weight(double w) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String("Weight of stereographic"), w), 1, 1);
    return parameters;
}

// T must take the datum, two centres, the parameter array and the property flags, in that order.
// Both centres are the same origin here, and the array is handed over by move.
template <class T>
std::shared_ptr<IProjection> Made(std::shared_ptr<ProjectionParameterArray> parameters) {
    const ProjectionCenter origin(0, 0, 0);
    return std::make_shared<T>(Sphere(), origin, origin, std::move(parameters), Projection::kConformal);
}

// The mode is the index of a choice in the order of the list, so 0, 1 and 2 depend on that order.
// The choices are added before one is selected, and the mode is appended before the weight.
std::shared_ptr<IProjection> Optimal(std::uint16_t mode, double v) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    auto modes = std::make_shared<EnumerationParameterValue>(UTF8String("Mode"));
    for (const char* item : {"Eisenlohr to stereographic", "stereographic to Eisenlohr", "round-trip"}) modes->AddChoice(UTF8String(item));
    modes->SetSelection(mode);
    parameters->Append(modes, 1, 1);
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String("Weight"), v), 1, 1);
    return Made<OptimalHomotopy>(parameters);
}

// The grid has 9 latitudes and 21 longitudes, with the meridian 0 among them (-170 + 10 * 17) but
// neither the poles nor the meridians +-180. A NaN on either side fails, since EXPECT_NEAR needs a
// difference within the bound.
void ExpectSame(const IProjection& a, const IProjection& b, const char* what) {
    for (double phi = -80; phi <= 80; phi += 20)
        for (double lambda = -170; lambda <= 170; lambda += 17) {
            const Spherical p{phi * kDegree, lambda * kDegree, 0};
            const Vector2 u = a.Forward(p), v = b.Forward(p);
            EXPECT_NEAR(u.x, v.x, 1e-12) << what << " at " << phi << ", " << lambda;
            EXPECT_NEAR(u.y, v.y, 1e-12) << what << " at " << phi << ", " << lambda;
        }
}

TEST(ConformalHomotopies, DoubleStereographic) {
    const DoubleHemisphericStereographic map(Sphere());
    struct Case {
        double latitude, longitude, x, y;
    };
    // Each hemisphere is a circle of radius 2 about (2, 0) or (-2, 0), and the two touch at the
    // origin. The pole therefore has two images, and the sign of the longitude picks one: (2, 2)
    // at 10 degrees, (-2, 2) at -10.
    for (const Case c : {Case{0, 0, 0, 0}, Case{0, 90, 2, 0}, Case{0, -90, -2, 0}, Case{90, 10, 2, 2}, Case{90, -10, -2, 2}}) {
        const Vector2 v = map.Forward({c.latitude * kDegree, c.longitude * kDegree, 0});
        EXPECT_NEAR(v.x, c.x, 1e-12) << c.latitude << ", " << c.longitude;
        EXPECT_NEAR(v.y, c.y, 1e-12) << c.latitude << ", " << c.longitude;
    }
    // On the equator at 30 degrees the point lies 60 degrees from the eastern centre, so x = 2 - 2
    // tan(30°) = 2 - 1.1547005 = 0.8452995.
    const Spherical back = map.Inverse({0.8452994616207485, 0});
    EXPECT_NEAR(back.latitude, 0, 1e-15);
    EXPECT_NEAR(back.longitude, 30 * kDegree, 1e-15);
    for (const Spherical p : {Spherical{0.3, 1.2, 0}, Spherical{-1.1, -2.9, 0}, Spherical{0.7, -0.2, 0}})
        EXPECT_LE(AngularError(map.Inverse(map.Forward(p)), p), 1e-14);
}

TEST(ConformalHomotopies, EndsAreTheirMaps) {
    const auto eisenlohr = Make("Eisenlohr");
    const DoubleHemisphericStereographic stereographic(Sphere());
    // The two classes run in opposite directions: weight 1 is Eisenlohr's map for the first and
    // the stereographic one for the second. A weight moved from one class to the other has to
    // become 1 minus itself to stay near the same end.
    ExpectSame(*Made<StereographicEisenlohr>(Weight(1)), *eisenlohr, "stereographic to Eisenlohr at 1");
    ExpectSame(*Made<StereographicEisenlohr>(Weight(0)), stereographic, "stereographic to Eisenlohr at 0");
    ExpectSame(*Made<EisenlohrStereographic>(Weight(0)), *eisenlohr, "Eisenlohr to stereographic at 0");
    ExpectSame(*Made<EisenlohrStereographic>(Weight(1)), stereographic, "Eisenlohr to stereographic at 1");
    // The outlines: the flat-pole world outline of pure Eisenlohr, the two hemispheres otherwise.
    EXPECT_EQ(Made<StereographicEisenlohr>(Weight(1))->GetBoundary()->size(), 1u);
    for (const auto& map : {Made<StereographicEisenlohr>(Weight(0.5)), Made<EisenlohrStereographic>(Weight(0.5))}) {
        const auto boundary = map->GetBoundary();
        ASSERT_EQ(boundary->size(), 2u);
        for (const auto& path : *boundary) EXPECT_TRUE(path->IsClosed());
    }
}

TEST(ConformalHomotopies, MiddleWeightsAreConformal) {
    for (const auto& map : {Made<StereographicEisenlohr>(Weight(0.5)), Made<EisenlohrStereographic>(Weight(0.3))}) {
        double worst = 0;
        for (double phi = -75; phi <= 75; phi += 5)
            for (double lambda = -165; lambda <= 165; lambda += 10) {
                // The longitudes are -165, -155 and so on to 165, so this drops just -5 and 5. The
                // stencil's step of 1e-4 rad is then far too short to reach across the meridian 0.
                if (std::fabs(lambda) < 10) continue;  // the hemispheres' seam
                const double f = phi * kDegree, l = lambda * kDegree;
                const MapPartials partials = FivePointPartials(*map, f, l, 1e-4);
                const Vector2 dphi = partials.phi, dlambda = partials.lambda;
                // A step in longitude covers cos(f) times as much ground as the same step in
                // latitude, hence the division. The latitudes stop at 75 degrees, which keeps the
                // divisor above 0.25.
                const double h = std::hypot(dphi.x, dphi.y), k = std::hypot(dlambda.x, dlambda.y) / std::cos(f);
                worst = std::fmax(worst, std::fabs(h - k) / h);
            }
        EXPECT_LE(worst, 1e-9);
        std::printf("homotopy: |h-k|/h %.1e\n", worst);
    }
}

TEST(ConformalHomotopies, OptimalModes) {
    // Mode 2 with v = 0.25 mixes components of weight 0.5 with t = 0.25; v = 0.75 the same
    // weight with t = 0.75.
    for (const double v : {0.25, 0.75}) {
        const auto mixed = Optimal(2, v);
        const auto se = Made<StereographicEisenlohr>(Weight(0.5)), es = Made<EisenlohrStereographic>(Weight(0.5));
        const Spherical p{0.4, 1.3, 0};
        const Vector2 m = mixed->Forward(p), s = se->Forward(p), e = es->Forward(p);
        // At v = 0.25 the image is three quarters of e and one quarter of s, at 0.75 the reverse,
        // so exchanged components would show.
        EXPECT_NEAR(m.x, (1 - v) * e.x + v * s.x, 1e-12);
        EXPECT_NEAR(m.y, (1 - v) * e.y + v * s.y, 1e-12);
    }
    ExpectSame(*Optimal(0, 0.3), *Made<EisenlohrStereographic>(Weight(0.3)), "mode 0");
    ExpectSame(*Optimal(1, 0.3), *Made<StereographicEisenlohr>(Weight(0.3)), "mode 1");
    // The exception comes while the map is being built, before anything is projected.
    EXPECT_THROW(Optimal(1, 1.5), IntRangeError);
    EXPECT_THROW(Optimal(0, -0.1), IntRangeError);
}

}  // namespace

namespace {

using namespace AzimuthalTest;

TEST(ConformalQuickie, CapAboutItsCentre) {
    const ProjectionCenter centre(40 * kDegree, -100 * kDegree, 0);
    const QuickieOblique map(Sphere(), centre, centre, std::make_shared<ProjectionParameterArray>(), Projection::kConformal);
    // The centre goes to (Im w0, -Re w0) = (v, -u).
    const double t0 = (1 - std::sin(centre.GetLatitude())) / std::cos(centre.GetLatitude());
    // With w0 = t0 (cos, sin) of the longitude, t0 is tan(45° - 40° / 2) = 0.4663, and at -100
    // degrees the centre lands near (-0.459, 0.081).
    const Vector2 c = map.Forward({centre.GetLatitude(), centre.GetLongitude(), 0});
    EXPECT_NEAR(c.x, t0 * std::sin(centre.GetLongitude()), 1e-15);
    EXPECT_NEAR(c.y, -t0 * std::cos(centre.GetLongitude()), 1e-15);
    // The cap's rim at 1 rad is inside; 1 + 2e-9 is not.
    const auto geodesics = IGeodesicsFromOrigin::Create({centre.GetLatitude(), centre.GetLongitude(), 0}, Moduli());
    // The two points bracket the edge on one azimuth, so the limit may exceed 1 rad by rounding
    // slack, but by less than 2e-9.
    const Spherical rim = geodesics->Destination(1.0, 0.7), beyond = geodesics->Destination(1.0 + 2e-9, 0.7);
    EXPECT_TRUE(map.IsForwardDefined(rim));
    EXPECT_FALSE(std::isnan(map.Forward(rim).x));
    EXPECT_FALSE(map.IsForwardDefined(beyond));
    // Forward has to agree with IsForwardDefined and give NaN past the rim, not the polynomial's
    // value there.
    EXPECT_TRUE(std::isnan(map.Forward(beyond).x));
    EXPECT_TRUE(std::isnan(map.Forward({lum::kNaN, 0.2, 0}).x));
    // The outline: the rim's image, one closed path.
    const auto boundary = map.GetBoundary();
    ASSERT_EQ(boundary->size(), 1u);
    EXPECT_TRUE(boundary->front()->IsClosed());
    // Conformal inside the cap: a second-degree polynomial of the stereographic coordinate.
    for (const double azimuth : {0.0, 1.0, 2.5, 4.0}) {
        const Spherical p = geodesics->Destination(0.6, azimuth);
        const double d = 1e-5;
        const Vector2 a = map.Forward({p.latitude + d, p.longitude, 0}), b = map.Forward({p.latitude - d, p.longitude, 0});
        const Vector2 e = map.Forward({p.latitude, p.longitude + d, 0}), f = map.Forward({p.latitude, p.longitude - d, 0});
        // Both differences span 2d, which cancels in h / k, so neither is divided by it. Use the
        // same step for both if you change d; the points at 0.6 rad leave ample room to the rim.
        const double h = std::hypot(a.x - b.x, a.y - b.y), k = std::hypot(e.x - f.x, e.y - f.y) / std::cos(p.latitude);
        EXPECT_NEAR(h / k, 1, 1e-8);
    }
}

}  // namespace
