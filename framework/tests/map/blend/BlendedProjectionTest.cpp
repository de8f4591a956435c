// The blended projection of two maps: at weight 0 and 1 it is the one map or the other to the
// last bit, at 0.5 the mean of the two; its numeric inverse finds the point back; points outside
// either map, or off the blended image, are refused.

#include "framework/tests/support/map/MapTestSupport.h"

#include "map/blend/BlendedMapProjection.h"
#include "map/blend/BlendOutlineTracing.h"
#include "map/blend/MapBlend.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "earth/Datum.h"
#include "earth/DatumRecords.h"
#include "evaluation/blend/BlendedProjection.h"
#include "numerics/units/DistanceUnitClasses.h"
#include "evaluation/full/IFullProjection.h"
#include "evaluation/interruption/Presets.h"
#include "numerics/geometry/IntRange.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Descriptor = MapPageItemChurnDescriptor::Class;
using lum::kHalfPi;
using lum::kPi;

// Centred off Greenwich, the map bounded short of the far meridian: a blend with another centre
// otherwise folds the one map's seam into the other's interior.
Descriptor Centred(const char* projection, double longitude) {
    Descriptor map = MapTest::Record(projection, 2, 1, nullptr, std::make_shared<CornersUserPathSpec>(80, -80, -150, 150));
    map.fCenter = ProjectionCenter(0, longitude, 0);
    map.Rebuild();
    return map;
}

Descriptor Interrupted(const char* projection) {
    Descriptor map = MapTest::Record(projection);
    map.fInterruption = IInterruption::MakeGoodeContinental();
    map.Rebuild();
    return map;
}

// The five pairs the blend is tried on.
struct Pair {
    std::string name;
    std::function<Descriptor()> a, b;
};

std::vector<Pair> FivePairs() {
    return {
        {"cylindric+oval", [] { return MapTest::Built("Lambert equal-area cylindric"); },
         [] { return MapTest::Built("Ortelius oval"); }},
        {"globular+cylindric", [] { return MapTest::Built("Apian globular I"); },
         [] { return MapTest::Built("Marinus"); }},
        {"different centres", [] { return Centred("Miller cylindric", 0); }, [] { return Centred("Miller cylindric", 0.3); }},
        {"different datums", [] { return MapTest::Built("Lambert equal-area cylindric", 2, 1, MapTest::WGS84()); },
         [] { return MapTest::Built("Marinus"); }},
        {"interrupted", [] { return Interrupted("Ortelius oval"); }, [] { return MapTest::Built("Marinus"); }},
    };
}

std::vector<Spherical> RandomInterior(std::uint32_t seed, int count, double latitudeLimit, double longitudeLimit) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> lat(-latitudeLimit, latitudeLimit), lon(-longitudeLimit, longitudeLimit);
    std::vector<Spherical> points;
    for (int i = 0; i < count; ++i) points.push_back(Spherical(lat(random), lon(random), 0));
    return points;
}

bool SameBits(const Vector2& u, const Vector2& v) {
    return std::memcmp(&u.x, &v.x, sizeof(double)) == 0 && std::memcmp(&u.y, &v.y, sizeof(double)) == 0;
}

TEST(BlendedProjection, WeightsZeroAndOneAreTheMapsAndAHalfIsTheirMean) {
    for (const Pair& pair : FivePairs()) {
        SCOPED_TRACE(pair.name);
        const Descriptor a = pair.a(), b = pair.b();
        const auto at0 = BlendedProjection::Create(a, b, a.fCenter, 0);
        const auto at1 = BlendedProjection::Create(a, b, a.fCenter, 1);
        const auto half = BlendedProjection::Create(a, b, a.fCenter, 0.5);
        ASSERT_TRUE(at0 && at1 && half);
        int both = 0;
        for (const Spherical& x : RandomInterior(7, 2000, kHalfPi, kPi)) {
            // What each map shows: its projection with its user boundary in force.
            const Vector2 fa = a.fFullProjection->ForwardChecked(x, true), fb = b.fFullProjection->ForwardChecked(x, true);
            if (!fa.IsValid() || !fb.IsValid()) {
                // A point one source does not map is off the blend at every weight.
                EXPECT_FALSE(at0->Forward(x).IsValid());
                EXPECT_FALSE(at1->Forward(x).IsValid());
                EXPECT_FALSE(half->IsForwardDefined(x));
                continue;
            }
            ++both;
            EXPECT_TRUE(SameBits(at0->Forward(x), fa));
            EXPECT_TRUE(SameBits(at1->Forward(x), fb));
            const Vector2 mean = half->Forward(x);
            EXPECT_EQ(mean.x, (fa.x + fb.x) / 2);
            EXPECT_EQ(mean.y, (fa.y + fb.y) / 2);
        }
        EXPECT_GT(both, 800);
    }
}

TEST(BlendedProjection, APointOnlyOneMapShowsIsOffTheBlend) {
    const Descriptor a = MapTest::Built("Ortelius oval", 2, 1, nullptr, std::make_shared<CornersUserPathSpec>(60, -60, -90, 90));
    const Descriptor b = MapTest::Built("Marinus");
    const Spherical outsideA(0, 2.5, 0);  // 143 degrees east: beyond A's boundary, on B
    ASSERT_FALSE(a.fFullProjection->ForwardChecked(outsideA, true).IsValid());
    ASSERT_TRUE(b.fFullProjection->Forward(outsideA).IsValid());
    for (const double p : {0.0, 0.5, 1.0}) {
        const auto blend = BlendedProjection::Create(a, b, a.fCenter, p);
        ASSERT_TRUE(blend);
        EXPECT_FALSE(blend->Forward(outsideA).IsValid()) << p;
        EXPECT_FALSE(blend->IsForwardDefined(outsideA)) << p;
        EXPECT_TRUE(blend->IsForwardDefined(Spherical(0.2, 0.3, 0))) << p;
    }
}

TEST(BlendedProjection, TheInverseFindsThePointBackAndRefusesPointsOffTheImage) {
    for (const Pair& pair : FivePairs()) {
        SCOPED_TRACE(pair.name);
        const Descriptor a = pair.a(), b = pair.b();
        for (const double p : {0.3, 0.5}) {
            const auto blend = BlendedProjection::Create(a, b, a.fCenter, p);
            ASSERT_TRUE(blend);
            double worst = 0;
            int tried = 0;
            for (const Spherical& x : RandomInterior(11, 300, 1.2, 2.5)) {
                const Vector2 image = blend->Forward(x);
                if (!image.IsValid()) continue;
                ++tried;
                const Spherical back = blend->Inverse(image);
                const double error = std::hypot(back.latitude - x.latitude, (back.longitude - x.longitude) * std::cos(x.latitude));
                if (!(error <= 1e-12)) ADD_FAILURE() << x.latitude << " " << x.longitude << " -> " << back.latitude << " " << back.longitude;
                worst = std::isnan(error) ? INFINITY : std::max(worst, error);
            }
            EXPECT_GT(tried, 150);
            EXPECT_LE(worst, 1e-12) << p;
            // Beyond the image's east edge on the equator, and far off it: refused, not wrapped.
            const Vector2 east = blend->Forward(Spherical(0, kPi - 1e-9, 0));
            EXPECT_FALSE(blend->IsInverseDefined(east * 1.05));
            EXPECT_FALSE(blend->IsInverseDefined(Vector2(50, 50)));
        }
    }
}

TEST(BlendedProjection, FlagsParametersAndClones) {
    const Descriptor a = MapTest::Built("Lambert equal-area cylindric"), b = MapTest::Built("Marinus");
    const auto blend = BlendedProjection::Create(a, b, a.fCenter, 0.25);
    ASSERT_TRUE(blend);
    EXPECT_EQ(blend->GetVersion(), 768);
    EXPECT_FALSE(blend->HasInverse());
    EXPECT_FALSE(blend->HasFlag1());
    // Both equal-area would still not make the mean equal-area.
    const auto twoEqualArea = BlendedProjection::Create(a, MapTest::Built("Lambert azimuthal equal-area"), a.fCenter, 0.25);
    ASSERT_TRUE(a.fFullProjection->IsEqualArea());
    EXPECT_FALSE(twoEqualArea->IsEqualArea());
    const auto parameters = blend->GetParameters();
    ASSERT_EQ(parameters->Count(), 1u);
    const auto* ratio = dynamic_cast<const RealParameterValue*>(parameters->Value(0).get());
    ASSERT_NE(ratio, nullptr);
    EXPECT_EQ(ratio->GetValue(), 0.25);
    EXPECT_EQ(ratio->GetLabel(), UTF8String(BlendedProjection::kRatioLabel));
    EXPECT_THROW(BlendedProjection::Create(a, b, a.fCenter, 1.5), IntRangeError);

    // A clone inverts on its first call with an inverter of its own.
    const auto clone = blend->Clone();
    const Spherical x(0.4, -1.1, 0);
    const Spherical back = clone->Inverse(blend->Forward(x));
    EXPECT_NEAR(back.latitude, x.latitude, 1e-12);
    EXPECT_NEAR(back.longitude, x.longitude, 1e-12);
    EXPECT_TRUE(SameBits(clone->Forward(x), blend->Forward(x)));
}

// A blended map travels in a document: written with its two source maps, read back with the
// blend rebuilt from them, and written again to the same bytes.
TEST(BlendedProjection, ABlendedMapIsWrittenAndReadWithItsSources) {
    const auto map = BlendedProjection::BlendMaps(MapTest::Built("Lambert equal-area cylindric"), MapTest::Built("Ortelius oval"), 0.3);
    for (const bool typed : {true, false}) {
        const MapTest::Bytes bytes = MapTest::Written([&](PersistOStream& s) { map->Write(s); }, typed);
        Descriptor read;
        ASSERT_EQ(MapTest::ReadError(bytes, [&](PersistIStream& s) { read.Read(s); }, typed), "no error");
        ASSERT_NE(dynamic_cast<const BlendedProjection::Class*>(read.fBlendedProjection.get()), nullptr);
        EXPECT_EQ(read.fBlendFraction, 0.3);
        for (const Spherical& x : RandomInterior(3, 50, 1.2, 2.5))
            EXPECT_TRUE(SameBits(read.fFullProjection->Forward(x), map->fFullProjection->Forward(x)));
        EXPECT_EQ(MapTest::Written([&](PersistOStream& s) { read.Write(s); }, typed), bytes);
    }
}

// A ring drawn a tenth of a pixel outside a map: no vertex inverts at the first offset, each is
// found deeper inside and stepped back to within sqrt(0.5) pixels of its vertex.
TEST(BlendedProjection, DatumsBlendByValue) {
    // An ellipsoid with a shift and a prime meridian, against a sphere in kilometres: the blend is an
    // ellipsoid (one side is), by semimajor axis and flattening, axes in the first datum's unit;
    // prime meridian and the seven parameters mixed linearly.
    const UTF8String none;
    const Ellipsoid wgs = Ellipsoid::FromFlattening(none, DistanceUnits::Meters(6378137), UnitInterval(1 / 298.257223563), -1);
    const GeodeticTransform shifted = GeodeticTransform::FromParameters(
        none, GeodeticDatum::FromEllipsoid(none, wgs, 0.1, -1), 100, -200, 300, 1e-5, 2e-5, -3e-5, 4, -1);
    const Datum a = Datum::FromTransform(shifted);
    const auto km = std::make_shared<const KilometerClass>();
    const Ellipsoid sphereKm = Ellipsoid::FromAxes(none, DistanceUnits(km, 6371), DistanceUnits(km, 6371), -1);
    const Datum b = Datum::FromGeodeticDatum(GeodeticDatum::FromEllipsoid(none, sphereKm, -0.3, -1));

    const auto blend = BlendedProjection::BlendDatums(a, 0.75, b, 0.25);
    ASSERT_TRUE(blend->IsEllipsoid());
    EXPECT_EQ(blend->GetSemiMajorAxis().GetUnits()->GetUnitID(), DistanceUnits::Meters(1).GetUnits()->GetUnitID());
    EXPECT_NEAR(blend->GetSemiMajorAxis().GetValue(), 0.75 * 6378137 + 0.25 * 6371000, 1e-6);
    EXPECT_NEAR(blend->GetFlattening(), 0.75 / 298.257223563, 1e-15);
    const GeodeticTransform& r = blend->GetTransformRecord();
    EXPECT_NEAR(r.GetPrimeMeridian(), 0.75 * 0.1 + 0.25 * -0.3, 1e-15);
    EXPECT_NEAR(r.GetDX(), 75, 1e-12);
    EXPECT_NEAR(r.GetDY(), -150, 1e-12);
    EXPECT_NEAR(r.GetDZ(), 225, 1e-12);
    EXPECT_NEAR(r.GetRX(), 0.75e-5, 1e-20);
    EXPECT_NEAR(r.GetRZ(), -2.25e-5, 1e-20);
    EXPECT_NEAR(r.GetScale(), 0.75 * 4 + 0.25 * b.GetTransformRecord().GetScale(), 1e-15);

    // Two spheres: a sphere by both axes, in the first one's unit (kilometres, not converted to
    // metres on the way).
    const Datum c = Datum::FromEllipsoid(sphereKm);
    const Datum d = Datum::FromEllipsoid(Ellipsoid::FromAxes(none, DistanceUnits::Meters(6000000), DistanceUnits::Meters(6000000), -1));
    const auto spheres = BlendedProjection::BlendDatums(c, 0.5, d, 0.5);
    EXPECT_FALSE(spheres->IsEllipsoid());
    EXPECT_EQ(spheres->GetSemiMajorAxis().GetUnits()->GetUnitID(), km->GetUnitID());
    EXPECT_NEAR(spheres->GetSemiMajorAxis().GetValue(), 6185.5, 1e-9);
    EXPECT_NEAR(spheres->GetSemiMinorAxis().GetValue(), 6185.5, 1e-9);
}

TEST(BlendedProjectionOutline, VerticesFoundDeeperAreSteppedBackToTheEdge) {
    const Descriptor map = MapTest::Built("Marinus");
    const double outside = 0.1 / (2 * lum::kDegreesPerRadian);
    const double x = map.fFullProjection->Forward(Spherical(0, kPi, 0)).x + outside;
    const double y = map.fFullProjection->Forward(Spherical(kHalfPi, 0, 0)).y + outside;
    const Vector2 corners[] = {{-x, -y}, {x, -y}, {x, y}, {-x, y}};
    BlendedProjection::PlaneRing ring;
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < 40; ++i) {
            const Vector2 u = corners[side], v = corners[(side + 1) % 4];
            ring.push_back((u + (v - u) * (i / 40.0)) * map.fMatrix);
        }
    std::vector<BlendedProjection::PlaneRing> rings{ring};
    BlendedProjection::OrientForTracing(rings);
    std::vector<BlendedProjection::SphericalRing> traced;
    ASSERT_TRUE(BlendedProjection::TraceRingsInside(*map.fFullProjection, map.fMatrix, BlendedProjection::InverseOf(map.fMatrix),
                                                    rings, traced));
    ASSERT_EQ(traced.size(), 1u);
    ASSERT_EQ(traced[0].size(), ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Spherical& s = traced[0][i];
        EXPECT_TRUE(std::fabs(s.longitude) <= kPi && std::fabs(s.latitude) <= kHalfPi) << i;
        const Vector2 back = map.fFullProjection->Forward(Spherical(s.latitude, s.longitude, 0)) * map.fMatrix;
        EXPECT_LE(std::hypot(back.x - rings[0][i].x, back.y - rings[0][i].y), std::sqrt(0.5)) << i;
    }
}

// The outline's rings as points: each path's curve sampled densely.
std::vector<std::vector<Vector2>> SampledOutline(const IProjection::Boundary& outline, int samples) {
    std::vector<std::vector<Vector2>> rings;
    for (const auto& path : *outline) {
        std::vector<Vector2>& ring = rings.emplace_back();
        for (auto it = path->Begin(), end = path->End(); !it->Equals(*end); it->Next())
            for (int i = 0; i <= samples; ++i) ring.push_back(it->Current()->Evaluate(UnitInterval(double(i) / samples)));
    }
    return rings;
}

bool InsideEvenOdd(const std::vector<std::vector<Vector2>>& rings, Vector2 p) {
    bool inside = false;
    for (const auto& ring : rings)
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const Vector2 u = ring[i], v = ring[j];
            if ((u.y > p.y) != (v.y > p.y) && p.x < (v.x - u.x) * (p.y - u.y) / (v.y - u.y) + u.x) inside = !inside;
        }
    return inside;
}

double DistanceToRings(const std::vector<std::vector<Vector2>>& rings, Vector2 p) {
    double best = INFINITY;
    for (const auto& ring : rings)
        for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
            const Vector2 u = ring[i], v = ring[i + 1], d = v - u;
            const double len2 = d.x * d.x + d.y * d.y;
            const double t = len2 > 0 ? std::clamp(((p.x - u.x) * d.x + (p.y - u.y) * d.y) / len2, 0.0, 1.0) : 0;
            best = std::min(best, std::hypot(p.x - u.x - t * d.x, p.y - u.y - t * d.y));
        }
    return best;
}

// Uniform on the sphere.
std::vector<Spherical> RandomGlobe(std::uint32_t seed, int count) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> z(-1, 1), lon(-kPi, kPi);
    std::vector<Spherical> points;
    for (int i = 0; i < count; ++i) points.push_back(Spherical(std::asin(z(random)), lon(random), 0));
    return points;
}

TEST(BlendedProjectionOutline, ClosedContiguousAndHoldingTheWholeImage) {
    for (const Pair& pair : FivePairs()) {
        SCOPED_TRACE(pair.name);
        const Descriptor a = pair.a(), b = pair.b();
        const double p = 0.5;
        const auto blend = BlendedProjection::Create(a, b, a.fCenter, p);
        ASSERT_TRUE(blend);
        const IProjection::Boundary outline = blend->GetBoundary();
        ASSERT_TRUE(outline && !outline->empty());
        for (const auto& path : *outline) EXPECT_TRUE(path->IsClosed());
        // Contiguous: neighbouring samples never jump (a tenth of the plane's unit is about 11 pixels).
        const auto rings = SampledOutline(outline, 20000);
        for (const auto& ring : rings) {
            double jump = 0;
            for (std::size_t i = 1; i < ring.size(); ++i) jump = std::max(jump, std::hypot(ring[i].x - ring[i - 1].x, ring[i].y - ring[i - 1].y));
            EXPECT_LT(jump, 0.1);
        }
        // Every image lies inside, or within two pixels of the outline.
        const double pixel = 1 / (2 * lum::kDegreesPerRadian);
        int outside = 0, shown = 0;
        std::vector<Vector2> images;
        for (const Spherical& x : RandomGlobe(5, 10000)) {
            const Vector2 image = blend->Forward(x);
            if (!image.IsValid()) continue;
            ++shown;
            images.push_back(image);
            if (!InsideEvenOdd(rings, image) && DistanceToRings(rings, image) > 2 * pixel) ++outside;
        }
        EXPECT_GT(shown, 3000);
        EXPECT_EQ(outside, 0);
        if (const char* folder = std::getenv("LUM_BLEND_OUTLINE_DIR")) {
            // A picture: outline in black, images in grey, 200 pixels per plane unit.
            const int w = 1400, h = 800;
            std::vector<unsigned char> rgb(w * h * 3, 255);
            const auto plot = [&](Vector2 q, unsigned char v) {
                const int px = int(w / 2 + q.x * 200), py = int(h / 2 - q.y * 200);
                if (px >= 0 && px < w && py >= 0 && py < h) for (int c = 0; c < 3; ++c) rgb[(py * w + px) * 3 + c] = v;
            };
            for (const Vector2 q : images) plot(q, 180);
            for (const auto& ring : rings) for (const Vector2 q : ring) plot(q, 0);
            std::ofstream out(std::string(folder) + "/" + pair.name + ".ppm", std::ios::binary);
            out << "P6 " << w << " " << h << " 255\n";
            out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
        }
    }
}

}  // namespace
