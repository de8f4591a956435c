// UTM zones: reading the designator, the zone's area with the grid's exceptions, the false
// easting and northing, zones across the antimeridian, and agreement with PROJ's utm.

#include "MercatorTestSupport.h"
#include "MercatorReference.h"

#include "projectionbase/ProjectionFactoryError.h"
#include "projections/mercator/MercatorDescriptors.h"
#include "projections/mercator/MercatorFilters.h"
#include "projections/mercator/MercatorTransverseEllipsoidal.h"
#include "projections/mercator/UTM.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <typeinfo>

using namespace MercatorTest;

namespace {

// Checks the UTM projection from the text of a zone designator to map coordinates. A designator
// such as "33U" becomes a zone index and a band index, both counted from zero, and these fix the
// central meridian, the area and the hemisphere of the projection that the factory makes. The
// small helpers build such a parameter, parse it or make the whole projection, and the tests
// compare the result with hand-worked degrees, with a neighbouring zone or with a table of PROJ's
// images. Map coordinates are in units of the semi-major axis, so metres are divided by it
// throughout.
constexpr double kA = 6378137;
const char* kBands = "CDEFGHJKLMNPQRSTUVWX";

// The filter is the caller's choice because a value can be stored under a filter that does not
// check zones, and the parser has to give a sound reading from the stored text either way.
std::shared_ptr<ProjectionParameterArray> ZoneText(const std::string& text, std::shared_ptr<const StringFilter> filter) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::make_shared<StringParameterValue>(UTF8String("UTM Zone"), UTF8String(text), std::move(filter)), 1, 1);
    return parameters;
}

Mercator::ZoneDesignation Parsed(const std::string& text) {
    return Mercator::ParseZoneDesignator(*ZoneText(text, std::make_shared<Mercator::MercatorZoneFilter>()));
}

// Takes the whole route through the factory, so the text passes the factory's own filter before it
// is parsed. The cast opens up the zone getters, and gives null if the factory makes another
// class.
std::shared_ptr<const Mercator::UTM> Zone(const std::string& text) {
    const auto factory = FactoryOf("UTM");
    return std::dynamic_pointer_cast<const Mercator::UTM>(Make("UTM", Wgs84(), WithText(*factory, text)));
}

TEST(UTM, DesignatorsReadAsZoneAndBand) {
    struct Case {
        const char* text;
        std::uint32_t zone, band;
    };
    // Expected values are indices: "33U" gives 32 and 16. Lower case and a leading zero are
    // accepted, and the two-digit number may exceed 60, so "61N" and "99m" parse too. 31X and 38X
    // stand beside the X zones that do not exist.
    for (const Case& c : {Case{"33U", 32, 16}, Case{"7c", 6, 0}, Case{"31N", 30, 10}, Case{"31P", 30, 11}, Case{"31X", 30, 19},
                          Case{"10T", 9, 15}, Case{"1C", 0, 0}, Case{"01C", 0, 0}, Case{"60X", 59, 19}, Case{"9j", 8, 6},
                          Case{"38X", 37, 19}, Case{"61N", 60, 10}, Case{"99m", 98, 9}, Case{"45H", 44, 5}, Case{"45K", 44, 7}}) {
        const Mercator::ZoneDesignation z = Parsed(c.text);
        EXPECT_EQ(z.zone, c.zone) << c.text;
        EXPECT_EQ(z.band, c.band) << c.text;
    }
    // Every letter of the bands in order, in both cases.
    for (std::uint32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(Parsed(std::string("5") + kBands[i]).band, i);
        EXPECT_EQ(Parsed(std::string("5") + static_cast<char>(kBands[i] - 'A' + 'a')).band, i);
    }
}

// What the grammar refuses reads as "10T", whatever filter the stored value carries (here the
// plain text filter); a missing zone, or one that is not text, is refused with its label.
TEST(UTM, RefusedDesignatorsReadAsZone10BandT) {
    // Each text breaks one rule: zone zero, a letter outside the bands, three digits, a character
    // ahead of the number, one of the absent zones 32X, 34X and 36X, or a missing part.
    for (const char* text : {"0C", "00C", "1I", "1O", "1Y", "123C", "A1C", "32X", "34x", "36X", "", "5", "1B", "10", " 5C"}) {
        const Mercator::ZoneDesignation z = Mercator::ParseZoneDesignator(*ZoneText(text, std::make_shared<StringFilter>()));
        EXPECT_EQ(z.zone, 9u) << "'" << text << "'";
        EXPECT_EQ(z.band, 15u) << "'" << text << "'";
    }
    ProjectionParameterArray real;
    real.Append(std::make_shared<RealParameterValue>(UTF8String("UTM Zone"), 33.0), 1, 1);
    // Code 3 stands for the absent parameter and code 4 for one holding a real number. Neither
    // falls back to 10T: only text that is present but malformed does.
    for (const auto& [array, code] : {std::pair{ProjectionParameterArray(), 3}, std::pair{real, 4}}) {
        try {
            Mercator::ParseZoneDesignator(array);
            ADD_FAILURE() << "read without an error";
        } catch (const ProjectionFactoryError& e) {
            EXPECT_EQ(e.Code(), code);
            EXPECT_EQ(e.Label(), "UTM Zone");
        }
    }
}

TEST(UTM, Zone10TIsTheDefault) {
    const auto utm = std::dynamic_pointer_cast<const Mercator::UTM>(Make("UTM", Wgs84()));
    ASSERT_TRUE(utm);
    // Index 9 puts the central meridian at -177 + 6 * 9 = -123 degrees, and band 15 starts at -80
    // + 8 * 15 = 40 degrees. The edges below are the cell from 40 to 48 and -126 to -120, widened
    // by half a degree.
    EXPECT_EQ(utm->GetZoneIndex(), 9u);
    EXPECT_EQ(utm->GetBandIndex(), 15u);
    EXPECT_FALSE(utm->IsSouthern());
    EXPECT_NEAR(utm->GetCentralMeridian(), -123 * kDegree, 1e-15);
    EXPECT_NEAR(utm->GetSouth(), 39.5 * kDegree, 1e-15);
    EXPECT_NEAR(utm->GetNorth(), 48.5 * kDegree, 1e-15);
    EXPECT_NEAR(utm->GetWest(), -126.5 * kDegree, 1e-15);
    EXPECT_NEAR(utm->GetEast(), -119.5 * kDegree, 1e-15);
    EXPECT_EQ(utm->GetUnit(), 1 / kA);
    EXPECT_TRUE(utm->IsForwardDefined(Spherical(44 * kDegree, -123 * kDegree, 0.0)));
    EXPECT_FALSE(utm->IsForwardDefined(Spherical(38 * kDegree, -123 * kDegree, 0.0)));
    EXPECT_FALSE(utm->IsForwardDefined(Spherical(44 * kDegree, -127 * kDegree, 0.0)));
    // A NaN in the third component alone puts the point outside the domain, though its latitude
    // and longitude lie in the zone.
    EXPECT_FALSE(utm->IsForwardDefined(Spherical(44 * kDegree, -123 * kDegree, std::nan(""))));
    // Points outside the zone still project.
    EXPECT_TRUE(utm->Forward(Spherical(0.1, -1.5, 0.0)).IsValid());
    // Its analyzer is the generic numeric one, of its own class.
    const auto analyzer = utm->GetAnalyzer();
    EXPECT_EQ(typeid(*analyzer), typeid(Mercator::UTMAnalyzer));
    EXPECT_EQ(typeid(*analyzer->Clone()), typeid(Mercator::UTMAnalyzer));
    EXPECT_NEAR(analyzer->ScaleK(Spherical(0.0, -123 * kDegree, 0.0)), 0.9996, 1e-9);
}

TEST(UTM, FalseEastingAndNorthing) {
    const auto north = Zone("10N"), south = Zone("10C");
    const Vector2 origin = north->Forward(Spherical(0.0, -123 * kDegree, 0.0));
    // The metres are converted with 1/a.
    EXPECT_EQ(origin.x, 500000 * (1 / kA));
    EXPECT_EQ(origin.y, 0);
    // On the central meridian the easting is exactly the false easting.
    EXPECT_EQ(north->Forward(Spherical(0.7, -123 * kDegree, 0.0)).x, 500000 * (1 / kA));
    EXPECT_TRUE(south->IsSouthern());
    const Spherical p(-50 * kDegree, -121 * kDegree, 0.0);
    // Both zones share the meridian -123, so the same point gets the same easting and the
    // northings differ by the false northing alone, 10000000 m or about 1.568 units. The point
    // lies outside both areas, which does not stop the projection.
    const Vector2 s = south->Forward(p), n = north->Forward(p);
    EXPECT_EQ(s.x, n.x);
    EXPECT_NEAR(s.y - n.y, 10000000 / kA, 1e-15);
    EXPECT_LE(AngularError(south->Inverse(s), p), 1e-15);
    EXPECT_LE(AngularError(north->Inverse(n), p), 1e-15);
}

// The cells of the grid's exceptions, widened by half a degree on every side.
TEST(UTM, AreasOfTheGridsExceptions) {
    struct Case {
        const char* text;
        double south, north, west, east;  // degrees
    };
    // 31X, 33X, 35X and 37X take over the width of the absent zones: 33X spans 9 to 21 degrees and
    // so reads 8.5 to 21.5. 32V gains three degrees from 31V. 38X and 31U are regular neighbours.
    // For 1C and 60M the west edge is numerically greater than the east one, since the area
    // crosses 180.
    for (const Case& c : {Case{"31X", 71.5, 84.5, -0.5, 9.5}, Case{"33X", 71.5, 84.5, 8.5, 21.5}, Case{"35X", 71.5, 84.5, 20.5, 33.5},
                          Case{"37X", 71.5, 84.5, 32.5, 42.5}, Case{"38X", 71.5, 84.5, 41.5, 48.5}, Case{"31V", 55.5, 64.5, -0.5, 3.5},
                          Case{"32V", 55.5, 64.5, 2.5, 12.5}, Case{"31U", 47.5, 56.5, -0.5, 6.5}, Case{"1C", -80.5, -71.5, 179.5, -173.5},
                          Case{"60M", -8.5, 0.5, 173.5, -179.5}}) {
        const auto z = Zone(c.text);
        EXPECT_NEAR(z->GetSouth(), c.south * kDegree, 1e-15) << c.text;
        EXPECT_NEAR(z->GetNorth(), c.north * kDegree, 1e-15) << c.text;
        EXPECT_NEAR(z->GetWest(), c.west * kDegree, 1e-15) << c.text;
        EXPECT_NEAR(z->GetEast(), c.east * kDegree, 1e-15) << c.text;
        SCOPED_TRACE(c.text);
        ExpectOneClosedPath(*z);
    }
    // 32X is no zone: the filter makes it 10T.
    const auto refused = Zone("32X");
    EXPECT_EQ(refused->GetZoneIndex(), 9u);
    EXPECT_EQ(refused->GetBandIndex(), 15u);
}

TEST(UTM, ZonesOneAndSixtyReachAcrossTheAntimeridian) {
    const auto z60 = Zone("60N"), z1 = Zone("1N");
    // Both points lie 0.2 degrees past the antimeridian, within the half-degree margin. For zone
    // 60, with its meridian at 177, -179.8 has to count as 180.2, which is 3.2 degrees east, so x
    // exceeds the false easting; unwrapped it would fall far to the west.
    const Spherical east(1 * kDegree, -179.8 * kDegree, 0.0), west(1 * kDegree, 179.8 * kDegree, 0.0);
    EXPECT_TRUE(z60->IsForwardDefined(east));
    EXPECT_GT(z60->Forward(east).x, 500000 / kA);
    EXPECT_LE(AngularError(z60->Inverse(z60->Forward(east)), east), 1e-15);
    EXPECT_TRUE(z1->IsForwardDefined(west));
    EXPECT_LT(z1->Forward(west).x, 500000 / kA);
    EXPECT_LE(AngularError(z1->Inverse(z1->Forward(west)), west), 1e-15);
    EXPECT_FALSE(z60->IsForwardDefined(Spherical(1 * kDegree, -179 * kDegree, 0.0)));
    EXPECT_FALSE(z1->IsForwardDefined(Spherical(1 * kDegree, 179 * kDegree, 0.0)));
    // Zone 61, which the grammar admits, is zone 1 again: its central meridian is 183°, unwrapped.
    const auto z61 = Zone("61N");
    EXPECT_NEAR(z61->GetCentralMeridian(), 183 * kDegree, 1e-15);
    EXPECT_NEAR(z61->GetWest(), z1->GetWest(), 1e-15);
    EXPECT_NEAR(z61->GetEast(), z1->GetEast(), 1e-15);
    for (const Spherical& p : {west, Spherical(0.05, -3.05, 0.0), Spherical(-0.05, 3.1, 0.0)}) {
        const Vector2 a = z61->Forward(p), b = z1->Forward(p);
        EXPECT_NEAR(a.x, b.x, 1e-15) << p;
        EXPECT_NEAR(a.y, b.y, 1e-15) << p;
    }
}

TEST(UTM, ZoneProjectionIsGaussKrugerAtTheZonesMeridian) {
    // The argument is the zero-based index, so 32 means zone 33 and the meridian -177 + 6 * 32 =
    // 15 degrees.
    const auto tm = Mercator::MakeZoneProjection(Wgs84(), 32);
    const auto* transverse = dynamic_cast<const Mercator::MercatorTransverseEllipsoidal*>(tm.get());
    ASSERT_TRUE(transverse);
    EXPECT_EQ(transverse->GetCore().GetK0(), 0.9996);
    EXPECT_NEAR(tm->GetCenter().GetLongitude(), 15 * kDegree, 1e-15);
    EXPECT_EQ(tm->GetCenter().GetRotation(), kHalfPi);
    EXPECT_EQ(tm->GetCenter().GetLatitude(), 0);
    // Zone index 0 lies west of Greenwich: the central meridian is computed signed.
    EXPECT_NEAR(Mercator::MakeZoneProjection(Wgs84(), 0)->GetCenter().GetLongitude(), -177 * kDegree, 1e-15);
}

// PROJ's utm on the zones' areas (and a quarter degree beyond their sides): easting and northing
// divided by a; the inverse of PROJ's image returns the point.
TEST(UTM, AgreesWithProj) {
    const auto rows = LoadTable("utm.csv");
    ASSERT_GT(rows.size(), 1500u);
    std::shared_ptr<const Mercator::UTM> utm;
    std::string current;
    double worst = 0, worstInverse = 0;
    int inDomain = 0;
    for (const auto& r : rows) {
        // The table holds the zone number counted from one and the band as an index into kBands.
        const std::string text = std::to_string(static_cast<int>(r.values[0])) + kBands[static_cast<int>(r.values[1])];
        if (text != current) {
            current = text;
            utm = Zone(text);
            // A designator that the grammar refuses would silently become 10T; this stops the test
            // before its rows are compared with the wrong zone.
            ASSERT_EQ(utm->GetZoneIndex() + 1, static_cast<std::uint32_t>(r.values[0])) << text;
        }
        const Spherical p = r.Point();
        inDomain += utm->IsForwardDefined(p);
        const Vector2 got = utm->Forward(p);
        const double d = std::hypot(got.x - r.values[2], got.y - r.values[3]);
        EXPECT_LE(d, kMillimetre) << text << " " << p;
        worst = std::fmax(worst, d);
        const double a = AngularError(utm->Inverse(Vector2(r.values[2], r.values[3])), p);
        // One millimetre on the ground as an angle: 0.001 / 6378137 is about 1.57e-10 rad. The
        // round trip below is held to a tighter bound, as no difference from PROJ enters it.
        EXPECT_LE(a, 1.57e-10) << text << " " << p;
        worstInverse = std::fmax(worstInverse, a);
        // Our own round trip.
        EXPECT_LE(AngularError(utm->Inverse(got), p), 1e-12) << text << " " << p;
    }
    EXPECT_GT(inDomain, 1400);
    std::printf("UTM vs PROJ utm, %zu points in 24 zones: %.3g mm, inverse of PROJ's images %.3g rad\n", rows.size(),
                worst / kMillimetre, worstInverse);
}

}  // namespace
