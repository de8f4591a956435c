// Maps whose inverse goes row by row (IProjection::InvertsByRows): every registered entry, every
// aspect, on the unit sphere and on WGS 84, as the bare class and as the map a document builds at
// its default centre and at an oblique one. Each object that says it inverts by rows answers
// Inverse exactly, bit for bit, as the row of y with the longitude of x on it, at random plane
// points over its image and half as far again beyond it, on the rows of the poles and the
// equator, at the side meridians' images and the doubles beside them, and at the specials of the
// double format: a grid walker takes each row once on the strength of this, so nothing short of
// the same bits passes, and a point off the map has no point by rows either. A row may leave its
// points to Inverse (pointwise) next to a pole alone. The maps the reprojection leans on say so.

#include "CatalogueFactories.h"

#include "catalogue/spec/ProjectionSpec.h"
#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "evaluation/interruption/IInterruption.h"
#include "projection/kit/AspectKit.h"
#include "projection/object/IProjection.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

// Named, as the catalogue's sweeps share a unity batch whose anonymous namespaces are one.
namespace InverseRowsSweep {

using lum::kHalfPi;
using lum::kPi;
using Limits = std::numeric_limits<double>;

bool Bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Plane coordinates for one axis of a map whose images lie within `extent` of the origin along
// it: random ones out to 1.5 extent, the images `edges` of the map's rim along it with the
// doubles beside them, and the specials of the double format.
std::vector<double> Coordinates(std::mt19937_64& random, double extent, const std::vector<double>& edges) {
    std::vector<double> values = {0.0, -0.0, Limits::quiet_NaN(), Limits::infinity(), -Limits::infinity(), Limits::max(), -Limits::max(),
                                  Limits::denorm_min()};
    std::uniform_real_distribution<double> unit(-1.5, 1.5);
    for (int i = 0; i < 40; ++i) values.push_back(extent * unit(random));
    for (const double edge : edges)
        for (const double v : {edge, -edge})
            values.insert(values.end(), {v, std::nextafter(v, Limits::infinity()), std::nextafter(v, -Limits::infinity()), v * (1 + 1e-12)});
    return values;
}

struct Outcome {
    std::uint32_t compared = 0, valid = 0, wrong = 0, rows = 0, pointwise = 0;
    std::string first;
};

// Inverse against the rows at every pair of the axes' coordinates.
Outcome AgainstRows(const IProjection& p) {
    // The image's extent and rim: the poles' rows, the side meridians at several latitudes.
    double xExtent = 0, yExtent = 0;
    std::vector<double> xEdges, yEdges;
    for (int i = 0; i <= 32; ++i) {
        const double latitude = -kHalfPi + i * (kPi / 32);
        for (const double longitude : {-kPi, -kPi / 2, 0.0, kPi / 2, kPi}) {
            const Vector2 image = p.Forward(Spherical(latitude, longitude, 0));
            if (!std::isfinite(image.x) || !std::isfinite(image.y)) continue;
            xExtent = std::max(xExtent, std::fabs(image.x));
            yExtent = std::max(yExtent, std::fabs(image.y));
            if (i == 0 || i == 32 || i == 16) yEdges.push_back(std::fabs(image.y));
            if (std::fabs(longitude) == kPi && i % 8 == 0) xEdges.push_back(std::fabs(image.x));
        }
    }
    for (std::vector<double>* edges : {&xEdges, &yEdges}) {
        std::sort(edges->begin(), edges->end());
        edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
    }
    std::mt19937_64 random(96);
    const std::vector<double> xs = Coordinates(random, xExtent, xEdges), ys = Coordinates(random, yExtent, yEdges);
    Outcome outcome;
    for (const double y : ys) {
        const IProjection::InverseRow row = p.InverseRowAt(y);
        ++outcome.rows;
        // A row that leaves its points to Inverse may be one next to a pole alone.
        if (row.pointwise) {
            ++outcome.pointwise;
            if (!(kHalfPi - std::fabs(row.latitude) < kit::kPoleReach) && ++outcome.wrong == 1)
                outcome.first = "a pointwise row at y = " + std::to_string(y) + ", latitude " + std::to_string(row.latitude);
            continue;
        }
        for (const double x : xs) {
            const Spherical want = p.Inverse(Vector2(x, y));
            const Spherical got = IProjection::PointInRow(row, p.InverseLongitudeInRow(x, row));
            ++outcome.compared;
            outcome.valid += Spherical::IsValid(want);
            if (Bits(got.latitude, want.latitude) && Bits(got.longitude, want.longitude) && Bits(got.height, want.height)) continue;
            if (++outcome.wrong == 1) {
                char line[256];
                std::snprintf(line, sizeof line, "at (%.17g, %.17g): Inverse (%.17g, %.17g, %g), by rows (%.17g, %.17g, %g)", x, y,
                              want.latitude, want.longitude, want.height, got.latitude, got.longitude, got.height);
                outcome.first = line;
            }
        }
    }
    return outcome;
}

TEST(InverseRows, EveryMapThatSaysItInvertsByRowsAnswersAsItsRows) {
    const struct {
        std::shared_ptr<const Datum> datum;
        const char* name;
    } datums[] = {{std::make_shared<const Datum>(Datum::DefaultSphere()), "sphere"},
                  {std::make_shared<const Datum>(Datum::WGS84()), "WGS 84"}};
    std::set<std::string> byRows;  // "name / class" or "name / map" on the sphere at the default centre
    std::uint32_t subjects = 0, wrongSubjects = 0;
    for (const auto& d : datums) {
        ForEachCatalogueFactory([&](const std::string& name, std::uint32_t i, const std::shared_ptr<IProjectionFactory>& factory) {
            ProjectionCenter center = factory->GetDefaultCenter();
            const std::shared_ptr<IProjection> bare = CreateOrNull(*factory, d.datum, center);
            // A map inverts by rows only where its class does.
            if (!bare || !bare->InvertsByRows()) return;
            const std::string label = name + " / aspect " + std::to_string(i) + " / " + d.name;
            const struct {
                std::shared_ptr<const IProjection> object;
                std::string what;
            } objects[] = {{bare, "class"},
                           {MapWithFactoryDefaults(name, *factory, d.datum, center), "map"},
                           {MapWithFactoryDefaults(name, *factory, d.datum, ProjectionCenter(0.7, 0.4, 0.3)), "map at (0.7, 0.4, 0.3)"}};
            for (const auto& o : objects) {
                if (!o.object || !o.object->InvertsByRows()) continue;
                if (i == 0 && std::strcmp(d.name, "sphere") == 0) byRows.insert(name + " / " + o.what);
                const Outcome outcome = AgainstRows(*o.object);
                ++subjects;
                if (outcome.wrong != 0) {
                    ++wrongSubjects;
                    ADD_FAILURE() << label << " / " << o.what << ": " << outcome.wrong << " of " << outcome.compared << " differ, first "
                                  << outcome.first;
                }
                // Rows that gave no point anywhere would prove nothing, nor rows all pointwise.
                EXPECT_GT(outcome.valid, outcome.compared / 8) << label << " / " << o.what;
                EXPECT_LT(outcome.pointwise * 4, outcome.rows) << label << " / " << o.what;
            }
        });
    }
    EXPECT_EQ(wrongSubjects, 0u) << "of " << subjects;
    // The maps the reprojection takes by rows: Mollweide's and Bromley's own rows, the rows of the
    // latitude search (Wagner VI, the Braun cylindric), each as the class and as the map at its
    // default centre; never a map turned away from it, nor Atlantis, whose rows are columns.
    for (const char* name : {"Mollweide", "Bromley", "Wagner VI", "Braun cylindric"})
        for (const char* what : {" / class", " / map"}) EXPECT_TRUE(byRows.count(std::string(name) + what)) << name << what;
    for (const std::string& entry : byRows) EXPECT_EQ(entry.find("(0.7"), std::string::npos) << entry;
    EXPECT_FALSE(byRows.count("Atlantis / class"));
}

}  // namespace InverseRowsSweep
