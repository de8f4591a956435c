// The cylindric family against independent tools, from the committed tables of
// data/make_cylindric_tables.py (PROJ and GeographicLib; the tests never run the tools). Forward
// images must agree within 1e-9 on the unit sphere and within 1 mm (1.57e-10 of a) on WGS 84; our
// inverse of each reference image must give back the reference's point within the same bounds (in
// latitude and in longitude times cos phi).

#include "CylindricTestSupport.h"

#include "catalogue/spec/ProjectionSpec.h"
#include "evaluation/full/IFullProjection.h"
#include "evaluation/interruption/IInterruption.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projections/cylindric/Cassini.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace CylindricReferenceTestFile {
namespace {

using namespace CylindricTest;

constexpr double kSphereTolerance = 1e-9;
constexpr double kEarthTolerance = 1.57e-10;
constexpr double kA = 6378137;

std::shared_ptr<IProjection> WithParallel(const char* name, std::uint64_t aspect, double degrees,
                                          std::shared_ptr<const Datum> datum) {
    std::shared_ptr<ProjectionParameterArray> parameters = FactoryOf(name, aspect)->GetDefaultValues()->Clone();
    dynamic_cast<ScalarParameterValue&>(*parameters->Value(0)).SetValue(degrees);
    return FactoryOf(name, aspect)->Create(std::move(datum), {0, 0, 0}, {0, 0, 0}, parameters);
}

// The full projection a map of that name builds at `center` (radians) on `datum`.
std::shared_ptr<IFullProjection> Full(const char* name, const ProjectionCenter& center, std::shared_ptr<const Datum> datum) {
    ProjectionSpec spec;
    spec.fProjectionName = UTF8String(name);
    spec.fDatum = std::move(datum);
    spec.fParameters = FactoryOf(name)->GetDefaultValues()->Clone();
    spec.fCenter = center;
    spec.fInterruption = IInterruption::MakeNil();
    spec.BuildFullProjection();
    return spec.fFullProjection;
}

// What one comparison saw: the rows, the worst forward and inverse errors.
struct Sweep {
    int rows = 0;
    int inverted = 0;
    double forward = 0;
    double inverse = 0;

    void Report(const char* what) const {
        std::printf("%-34s %4d rows  forward %.2e  inverse %.2e (%d)\n", what, rows, forward, inverse, inverted);
    }
};

// Compares `forward` with (x, y) = `expected`(row) on every row `take` accepts, and `inverse` of the
// reference image with the row's point where `invert` accepts it.
Sweep Compare(const std::vector<ReferenceRow>& table, const std::function<bool(const ReferenceRow&)>& take,
              const std::function<Vector2(const Spherical&)>& forward, const std::function<Vector2(const ReferenceRow&)>& expected,
              const std::function<Spherical(const Vector2&)>& inverse, const std::function<bool(const ReferenceRow&)>& invert,
              double tolerance) {
    Sweep sweep;
    for (const ReferenceRow& row : table) {
        if (!take(row)) continue;
        ++sweep.rows;
        const Vector2 want = expected(row);
        const Vector2 got = forward(row.Point());
        const double error = std::fmax(std::fabs(got.x - want.x), std::fabs(got.y - want.y));
        EXPECT_LE(error, tolerance) << row.latitude << ", " << row.longitude << ": " << got << " against " << want;
        if (!(error <= tolerance)) sweep.forward = std::fmax(sweep.forward, 1.0);
        sweep.forward = std::fmax(sweep.forward, error);
        if (!inverse || !invert(row)) continue;
        ++sweep.inverted;
        const Spherical back = inverse(want);
        const double inverseError = AngularError(back, {row.latitude * kDegree, row.longitude * kDegree, 0});
        EXPECT_LE(inverseError, tolerance) << row.latitude << ", " << row.longitude << " back from " << want << ": " << back;
        sweep.inverse = std::fmax(sweep.inverse, std::isnan(inverseError) ? 1.0 : inverseError);
    }
    EXPECT_GT(sweep.rows, 0);
    return sweep;
}

bool Always(const ReferenceRow&) { return true; }

// Inverting near a pole is ill-conditioned where y grows like sin phi or like the meridian arc
// past its flat top: one unit of roundoff in the reference's y moves the latitude by more than
// the tolerance within 1e-4 degrees of the pole.
bool AwayFromThePoles(const ReferenceRow& row) { return std::fabs(row.latitude) < 89.99; }

// ---- the equidistant and the equal-area cylindrics ----

TEST(CylindricReference, EquidistantCylindricAgainstPROJ) {
    const auto table = LoadTable(LUM_TEST_DATA_DIR, "eqc.csv");
    Sweep all;
    for (const double phi0 : {0.0, 30.0, 45.0, -60.0, 37.5}) {
        const auto p = WithParallel("equidistant cylindric", 0, phi0, Sphere());
        const auto ofParallel = [phi0](const ReferenceRow& row) { return row.values[0] == phi0; };
        const Sweep s = Compare(
            table, ofParallel, [&](const Spherical& q) { return p->Forward(q); },
            [](const ReferenceRow& row) { return Vector2(row.values[1], row.values[2]); },
            [&](const Vector2& v) { return p->Inverse(v); }, Always, kSphereTolerance);
        all.rows += s.rows, all.inverted += s.inverted;
        all.forward = std::fmax(all.forward, s.forward), all.inverse = std::fmax(all.inverse, s.inverse);
    }
    all.Report("eqc +R=1");
    // The presets of the same formula.
    const auto isographic = Make("Gall isographic");
    Compare(table, [](const ReferenceRow& row) { return row.values[0] == 45.0; }, [&](const Spherical& q) { return isographic->Forward(q); },
            [](const ReferenceRow& row) { return Vector2(row.values[1], row.values[2]); }, nullptr, Always, kSphereTolerance);
    const auto plate = Make("plate carrée");
    Compare(table, [](const ReferenceRow& row) { return row.values[0] == 0.0; }, [&](const Spherical& q) { return plate->Forward(q); },
            [](const ReferenceRow& row) { return Vector2(row.values[1], row.values[2]); }, nullptr, Always, kSphereTolerance);
}

TEST(CylindricReference, CylindricEqualAreaAndItsPresetsAgainstPROJ) {
    const auto table = LoadTable(LUM_TEST_DATA_DIR, "cea.csv");
    Sweep all;
    for (const double phi0 : {0.0, 30.0, 45.0, -60.0, 37.5}) {
        const auto p = WithParallel("cylindric equal-area", 0, phi0, Sphere());
        const Sweep s = Compare(
            table, [phi0](const ReferenceRow& row) { return row.values[0] == phi0; }, [&](const Spherical& q) { return p->Forward(q); },
            [](const ReferenceRow& row) { return Vector2(row.values[1], row.values[2]); },
            [&](const Vector2& v) { return p->Inverse(v); }, AwayFromThePoles, kSphereTolerance);
        all.rows += s.rows, all.inverted += s.inverted;
        all.forward = std::fmax(all.forward, s.forward), all.inverse = std::fmax(all.inverse, s.inverse);
    }
    all.Report("cea +R=1");
    const struct {
        const char* preset;
        double phi0;
    } presets[] = {{"Lambert equal-area cylindric", 0.0}, {"Behrmann equal-area", 30.0}, {"Gall orthographic", 45.0}, {"Peters", 45.0}};
    for (const auto& preset : presets) {
        const auto p = Make(preset.preset);
        Compare(table, [&](const ReferenceRow& row) { return row.values[0] == preset.phi0; }, [&](const Spherical& q) { return p->Forward(q); },
                [](const ReferenceRow& row) { return Vector2(row.values[1], row.values[2]); }, [&](const Vector2& v) { return p->Inverse(v); },
                AwayFromThePoles, kSphereTolerance);
    }
    // Hobo-Dyer's map opens turned by 180 degrees: (-x, -y) through its full projection, whose
    // inverse is numeric (the preset declares no inverse).
    const auto hoboDyer = Full("Hobo-Dyer", {0, 0, kPi}, Sphere());
    ASSERT_NE(hoboDyer, nullptr);
    EXPECT_FALSE(hoboDyer->HasInverse());
    const Sweep s = Compare(
        table, [](const ReferenceRow& row) { return row.values[0] == 37.5 && std::fabs(row.longitude) < 180 && std::fabs(row.latitude) < 90; },
        [&](const Spherical& q) { return hoboDyer->Forward(q); }, [](const ReferenceRow& row) { return Vector2(-row.values[1], -row.values[2]); },
        nullptr, Always, kSphereTolerance);
    s.Report("Hobo-Dyer (full projection)");
}

TEST(CylindricReference, EllipsoidalCylindricEqualAreaAgainstPROJsForward) {
    // PROJ's ellipsoidal inverse is a truncated series: only its forward is a reference.
    const auto table = LoadTable(LUM_TEST_DATA_DIR, "cea_wgs84.csv");
    Sweep all;
    for (const double phi0 : {0.0, 30.0, 45.0, -60.0}) {
        const auto p = WithParallel("cylindric equal-area", 1, phi0, WGS84());
        const Sweep s = Compare(
            table, [phi0](const ReferenceRow& row) { return row.values[0] == phi0; }, [&](const Spherical& q) { return p->Forward(q); },
            [](const ReferenceRow& row) { return Vector2(row.values[1], row.values[2]); },
            [&](const Vector2& v) { return p->Inverse(v); }, AwayFromThePoles, kEarthTolerance);
        all.rows += s.rows, all.inverted += s.inverted;
        all.forward = std::fmax(all.forward, s.forward), all.inverse = std::fmax(all.inverse, s.inverse);
    }
    all.Report("cea +a=1 +rf=298.257223563");
}

TEST(CylindricReference, EllipsoidalMeridianArcsAgainstGeodSolve) {
    const auto table = LoadTable(LUM_TEST_DATA_DIR, "meridian_wgs84.csv");
    double quarter = 0;
    for (const ReferenceRow& row : table)
        if (row.latitude == 90) quarter = row.values[0] / kA;
    ASSERT_GT(quarter, 0);
    const auto plate = Make("plate carrée", 1, WGS84());
    const auto equidistant = Make("equidistant cylindric", 1, WGS84());
    EXPECT_NEAR(dynamic_cast<const PlateCarreeCassini&>(*Make("plate carrée", 2, WGS84())).GetQuarterMeridian(), quarter, kEarthTolerance);
    // The plate carrée's y is the arc; the equidistant cylindric's the rectifying latitude, the arc
    // times pi/(2M).
    Compare(table, Always, [&](const Spherical& q) { return plate->Forward(q); },
            [](const ReferenceRow& row) { return Vector2(0, row.values[0] / kA); }, [&](const Vector2& v) { return plate->Inverse(v); },
            AwayFromThePoles, kEarthTolerance)
        .Report("plate carree WGS 84 (GeodSolve)");
    Compare(table, Always, [&](const Spherical& q) { return Vector2(0, equidistant->Forward(q).y); },
            [&](const ReferenceRow& row) { return Vector2(0, row.values[0] / kA * (kHalfPi / quarter)); },
            [&](const Vector2& v) { return equidistant->Inverse(v); }, AwayFromThePoles, kEarthTolerance)
        .Report("equidistant cylindric WGS 84");
}

// ---- the parameterless cylindrics and the Vetch ----

TEST(CylindricReference, GallMillerCentralAndPattersonAgainstPROJ) {
    const struct {
        const char* table;
        const char* name;
        bool invert;
    } rows[] = {
        {"gall.csv", "Gall stereographic", true},
        {"mill.csv", "Miller cylindric", true},
        {"cc.csv", "central cylindric", true},
        // PROJ's Patterson inverse is only good to 3e-10; ours inverts PROJ's forward images.
        {"patterson.csv", "Patterson", true},
    };
    for (const auto& row : rows) {
        const auto p = Make(row.name);
        // Every inverse but the Gall stereographic's closed form refuses points beyond the map, as
        // PROJ's unwrapped longitudes are.
        const auto invertible = [&](const ReferenceRow& r) {
            return row.invert && (row.name == std::string("Gall stereographic") || std::fabs(r.longitude) <= 180);
        };
        Compare(LoadTable(LUM_TEST_DATA_DIR, row.table), Always, [&](const Spherical& q) { return p->Forward(q); },
                [](const ReferenceRow& r) { return Vector2(r.values[0], r.values[1]); }, [&](const Vector2& v) { return p->Inverse(v); },
                invertible, kSphereTolerance)
            .Report(row.table);
    }
}

TEST(CylindricReference, VetchIsTheTransverseCentralCylindric) {
    const auto vetch = Full("Vetch", {0, 0, kHalfPi}, Sphere());
    ASSERT_NE(vetch, nullptr);
    // x is the turned graticule's longitude: +-pi on its seam are one line.
    const auto offTheSeam = [](const ReferenceRow& r) { return std::fabs(std::fabs(r.values[1]) - kPi) > 1e-9; };
    Compare(LoadTable(LUM_TEST_DATA_DIR, "tcc.csv"), offTheSeam, [&](const Spherical& q) { return vetch->Forward(q); },
            [](const ReferenceRow& r) { return Vector2(-r.values[1], r.values[0]); }, nullptr, Always, kSphereTolerance)
        .Report("tcc +R=1 (Vetch, full projection)");
}

// ---- Cassini ----

TEST(CylindricReference, CassiniOnTheSphereAgainstPROJ) {
    const auto cassini = Make("plate carrée", 2, Sphere());
    // The seams x = +-pi (the far side's equator and its continuation) are not inverted.
    const auto offTheSeams = [](const ReferenceRow& r) { return std::fabs(std::fabs(r.values[1]) - kPi) > 1e-9; };
    // The pole of the central meridian, (0, +-90), lies on every perpendicular great circle: PROJ
    // puts it (and the points within 1e-6 degrees of it, whose 90 degrees it reads a little short
    // of pi/2) at x = 0, we on the pole's own geodesic at x = -M.
    const auto notThePole = [](const ReferenceRow& r) { return !(std::fabs(r.latitude) <= 1e-6 && std::fabs(r.longitude) == 90); };
    Compare(LoadTable(LUM_TEST_DATA_DIR, "cass.csv"), notThePole, [&](const Spherical& q) { return cassini->Forward(q); },
            [](const ReferenceRow& r) { return Vector2(-r.values[1], r.values[0]); }, [&](const Vector2& v) { return cassini->Inverse(v); },
            offTheSeams, kSphereTolerance)
        .Report("cass +R=1");
}

TEST(CylindricReference, CassiniOnTheEllipsoidAgainstGeodesicProj) {
    const auto cassini = Make("plate carrée", 2, WGS84());
    const double m = dynamic_cast<const PlateCarreeCassini&>(*cassini).GetQuarterMeridian();
    const auto offTheSeams = [m](const ReferenceRow& r) { return std::fabs(std::fabs(r.values[1] / kA) - 2 * m) > 1e-9; };
    Compare(LoadTable(LUM_TEST_DATA_DIR, "cass_wgs84.csv"), Always, [&](const Spherical& q) { return cassini->Forward(q); },
            [](const ReferenceRow& r) { return Vector2(-r.values[1] / kA, r.values[0] / kA); },
            [&](const Vector2& v) { return cassini->Inverse(v); }, offTheSeams, kEarthTolerance)
        .Report("GeodesicProj -c 0 0 (WGS 84)");
}

TEST(CylindricReference, VetchPutsItsSeamAtPlusOrMinusPi) {
    const auto vetch = Full("Vetch", {0, 0, kHalfPi}, Sphere());
    for (const ReferenceRow& r : LoadTable(LUM_TEST_DATA_DIR, "tcc.csv")) {
        if (std::fabs(std::fabs(r.values[1]) - kPi) > 1e-9) continue;
        const Vector2 v = vetch->Forward(r.Point());
        EXPECT_NEAR(std::fabs(v.x), kPi, kSphereTolerance) << r.latitude << ", " << r.longitude;
        EXPECT_NEAR(v.y, r.values[0], kSphereTolerance) << r.latitude << ", " << r.longitude;
    }
}

TEST(CylindricReference, CassiniPutsTheFarEquatorOnTheSeamWhereGeodesicProjDoes) {
    // GeodesicProj -c 0 0 at (0, +-120): easting +-6679169.4475964140, northing 20003931.4586254470.
    const auto cassini = Make("plate carrée", 2, WGS84());
    for (const double sign : {1.0, -1.0}) {
        const Vector2 v = cassini->Forward({0, sign * 120 * kDegree, 0});
        EXPECT_NEAR(v.x, -20003931.4586254470 / kA, kEarthTolerance);
        EXPECT_NEAR(v.y, sign * 6679169.4475964140 / kA, kEarthTolerance);
    }
}

}  // namespace

}  // namespace CylindricReferenceTestFile
