// The azimuthal projections against PROJ, from the committed tables of
// data/make_azimuthal_tables.py (the tests never run the tool). Every row goes through the full
// projection a map builds at the row's centre: its image must agree with the tool's within 1e-9 on
// the unit sphere (relative to the image's size where the gnomonic runs off towards its horizon),
// and our inverse of the tool's image must give back the row's point within 1e-9 rad wherever the
// picture is well conditioned (not within a degree of a horizon or an antipode, where a unit of
// roundoff in the tool's image moves the point by more).

#include "AzimuthalTestSupport.h"

#include "projections/azimuthal/AzimuthalEquidistant.h"
#include "projections/azimuthal/Perspective.h"
#include "projections/azimuthal/TiltedPerspective.h"
#include "projections/azimuthal/TwoPoint.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <tuple>

namespace AzimuthalReferenceTestFile {
namespace {

using namespace AzimuthalTest;

constexpr double kTolerance = 1e-9;

// One projection's comparison: which catalogue entry, its parameters for a row's p1..p3, the
// transformation from the tool's picture to ours, and where the inverse is checked.
struct Case {
    const char* table;
    const char* name;
    std::function<Settings(double p1, double p2, double p3)> settings;
    // The tool's (x, y) as our picture, for the row's configuration.
    std::function<Vector2(const ReferenceRow&, const IFullProjection&)> picture;
    // The angular distance (degrees) within which of the antipode and beyond which from the centre
    // the inverse is not checked (ill conditioned), for the row's configuration.
    std::function<bool(const ReferenceRow&)> invert;
    bool relative = false;
    // Anchors instead of a centre: the centre columns and p1, p2 are the two anchor points.
    bool anchored = false;
};

Vector2 AsIs(const ReferenceRow& row, const IFullProjection&) { return {row.values[5], row.values[6]}; }

double DistanceDegrees(const ReferenceRow& row) {
    return DistanceFrom(row.values[0] * kDegree, row.values[1] * kDegree, row.Point()) / kDegree;
}

std::function<bool(const ReferenceRow&)> Within(double degrees) {
    return [degrees](const ReferenceRow& row) { return DistanceDegrees(row) < degrees; };
}

// The height in kilometres that puts the viewpoint `radii` radii above the sphere's surface.
double Kilometres(double radii) { return radii * Sphere()->GetSemiMajorAxis().ToMeters() / 1000; }

// The nsper horizon's angular distance from the centre for a height in radii, degrees.
double Horizon(double h) { return std::acos(1 / (1 + h)) / kDegree; }

struct Figures {
    int rows = 0, inverted = 0;
    double forward = 0, inverse = 0;
};

Figures Sweep(const Case& c) {
    const auto table = LoadTable(LUM_TEST_DATA_DIR, c.table);
    EXPECT_GT(table.size(), 500u) << c.table;
    std::map<std::tuple<double, double, double, double, double>, std::shared_ptr<IFullProjection>> made;
    Figures figures;
    for (const ReferenceRow& row : table) {
        const auto key = std::make_tuple(row.values[0], row.values[1], row.values[2], row.values[3], row.values[4]);
        auto& full = made[key];
        if (!full) {
            const auto parameters = Parameters(c.name, c.settings(row.values[2], row.values[3], row.values[4]));
            ProjectionCenter center(row.values[0] * kDegree, row.values[1] * kDegree, 0);
            if (c.anchored) {
                dynamic_cast<SphericalPointParameterValue&>(*parameters->Value(0)).SetValue({row.values[0], row.values[1], 0});
                dynamic_cast<SphericalPointParameterValue&>(*parameters->Value(1)).SetValue({row.values[2], row.values[3], 0});
                FactoryOf(c.name)->ConstrainCenter(center, *parameters);
            }
            full = Full(c.name, center, parameters);
            if (!full) {
                ADD_FAILURE() << c.name << " was not built";
                return figures;
            }
        }
        ++figures.rows;
        const Vector2 want = c.picture(row, *full);
        const Spherical point = row.Point();
        EXPECT_TRUE(full->IsForwardDefined(point)) << c.table << " " << row.latitude << ", " << row.longitude;
        const Vector2 got = full->Forward(point);
        const double scale = c.relative ? std::fmax(1.0, std::hypot(want.x, want.y)) : 1.0;
        const double error = std::hypot(got.x - want.x, got.y - want.y) / scale;
        EXPECT_LE(error, kTolerance) << c.table << " centre " << row.values[0] << ", " << row.values[1] << " p " << row.values[2] << " "
                                     << row.values[3] << " " << row.values[4] << ": " << row.latitude << ", " << row.longitude
                                     << " gives " << got << " for " << want;
        figures.forward = std::fmax(figures.forward, error != error ? 1.0 : error);
        if (!c.invert(row)) continue;
        ++figures.inverted;
        const Spherical back = full->Inverse(want);
        const double inverseError = AngularError(back, point);
        EXPECT_LE(inverseError, kTolerance) << c.table << " centre " << row.values[0] << ", " << row.values[1] << " p " << row.values[2]
                                            << ": " << row.latitude << ", " << row.longitude << " back from " << want << " as "
                                            << back.latitude / kDegree << ", " << back.longitude / kDegree;
        figures.inverse = std::fmax(figures.inverse, inverseError != inverseError ? 1.0 : inverseError);
    }
    std::printf("%-10s %5d rows  forward %.2e  inverse %.2e (%d)\n", c.table, figures.rows, figures.forward, figures.inverse,
                figures.inverted);
    return figures;
}

Settings None(double, double, double) { return {}; }

TEST(AzimuthalReference, EquidistantEqualAreaOrthographicAndGnomonicAgainstPROJ) {
    Sweep({"aeqd.csv", "azimuthal equidistant", None, AsIs, Within(179)});
    Sweep({"laea.csv", "Lambert azimuthal equal-area", None, AsIs, Within(179)});
    Sweep({"ortho.csv", "orthographic", None, AsIs, Within(89)});
    Sweep({"gnom.csv", "gnomonic", None, AsIs, Within(89), true});
}

TEST(AzimuthalReference, AiryAgainstPROJ) {
    // The radius of least error is the parameter; past about 168 degrees the map folds near the
    // antipode, where the inverse answers the nearer point: checked up to 150 degrees out only.
    Sweep({"airy.csv", "Airy", [](double beta, double, double) { return Settings{{AzimuthalFamily::Airy::kRadius, beta}}; }, AsIs,
         Within(150)});
}

TEST(AzimuthalReference, StereographicAgainstPROJWithItsTrueScaleLatitude) {
    // At a pole the tool's picture with a true-scale latitude phi_ts is ours times (1 + sin|phi_ts|)/2.
    Sweep({"stere.csv", "stereographic", None,
         [](const ReferenceRow& row, const IFullProjection&) {
             const double k = std::fabs(row.values[0]) == 90 ? (1 + std::sin(std::fabs(row.values[2]) * kDegree)) / 2 : 1.0;
             return Vector2(row.values[5] / k, row.values[6] / k);
         },
         Within(179)});
}

TEST(AzimuthalReference, VerticalAndTiltedPerspectivesAgainstPROJ) {
    Sweep({"nsper.csv", "vertical perspective",
         [](double h, double, double) { return Settings{{AzimuthalFamily::Perspective::kSurfaceHeight, Kilometres(h)}}; }, AsIs,
         [](const ReferenceRow& row) { return DistanceDegrees(row) < Horizon(row.values[2]) - 1; }});
    Sweep({"tpers.csv", "tilted perspective",
         [](double h, double tilt, double azimuth) {
             return Settings{{AzimuthalFamily::Tilted::kHeight, Kilometres(h)},
                             {AzimuthalFamily::Tilted::kTilt, tilt},
                             {AzimuthalFamily::Tilted::kAzimuth, azimuth}};
         },
         AsIs, [](const ReferenceRow& row) { return DistanceDegrees(row) < Horizon(row.values[2]) - 1; }});
}

TEST(AzimuthalReference, TwoPointEquidistantAgainstPROJTurnedNorthUp) {
    // The tool puts the anchors on the x axis; the catalogue's map is that picture turned so that
    // north is up at the anchors' midpoint: the turn is fitted on the images of the two anchors.
    Sweep({"tpeqd.csv", "two-point equidistant",
         [](double, double, double) { return Settings{}; },
         [](const ReferenceRow& row, const IFullProjection& full) {
             const Vector2 a = full.Forward({row.values[0] * kDegree, row.values[1] * kDegree, 0});
             const Vector2 b = full.Forward({row.values[2] * kDegree, row.values[3] * kDegree, 0});
             const double turn = std::atan2(b.y - a.y, b.x - a.x);
             const double x = row.values[5], y = row.values[6];
             return Vector2(x * std::cos(turn) - y * std::sin(turn), x * std::sin(turn) + y * std::cos(turn));
         },
         Within(179), false, true});
}

}  // namespace

}  // namespace AzimuthalReferenceTestFile
