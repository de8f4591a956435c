// The built-in datum table: its lookups, listings and searches, the spheres it derives, the
// built-in datum tests, and a first load from several threads at once.

#include "earth/Datum.h"
#include "earth/DatumError.h"
#include "earth/DatumTable.h"
#include "earth/DatumTests.h"
#include "numerics/units/DistanceUnits.h"
#include "runtime/formatting/Formatting.h"

#include "BoxRecorder.h"
#include "ExceptionText.h"
#include "RegisteredSelfTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Plain strings let the tests compare whole lists with literals. The order of the list is kept,
// since several tests check it.
std::vector<std::string> Texts(const std::vector<UTF8String>& list) {
    std::vector<std::string> texts;
    for (const UTF8String& t : list) texts.push_back(t.s);
    return texts;
}

TEST(DatumTable, HoldsTheRowsAndTheirCodes) {
    // The names come in the table's own order and not alphabetically: the derived spheres stand
    // before "WGS 84" at index 7. The size is asserted first because the lines below index into
    // the list.
    const auto ellipsoids = Texts(DatumTable::EllipsoidNames());
    ASSERT_EQ(ellipsoids.size(), 67u);
    EXPECT_EQ(ellipsoids[0], "Sphere: GRS 1980 authalic");
    EXPECT_EQ(ellipsoids[1], "Sphere: GRS 1980 average");
    EXPECT_EQ(ellipsoids[7], "WGS 84");
    EXPECT_EQ(ellipsoids[66], "Xian 1980");
    const auto codes = Texts(DatumTable::EllipsoidCodes());
    // There are fewer codes than names because a row may have no code, as with the average sphere,
    // or may share one, as Hayford 1909 does with International 1924.
    ASSERT_EQ(codes.size(), 46u);
    EXPECT_EQ(std::vector<std::string>(codes.begin(), codes.begin() + 3), (std::vector<std::string>{"7001", "7002", "7003"}));
    EXPECT_EQ(codes.back(), "7058");
    const auto datums = Texts(DatumTable::DatumNames());
    ASSERT_EQ(datums.size(), 35u);
    EXPECT_EQ(datums[0], "Australian Geodetic Datum 1966");
    EXPECT_EQ(datums.back(), "Tokyo Datum");
    EXPECT_EQ(DatumTable::DatumCodes().size(), 33u);
    EXPECT_EQ(DatumTable::DatumCodes().front().s, "4121");
    // The transforms are counted by asking for the methods of each datum in turn. The printed
    // listing tested further down must arrive at the same 87.
    std::size_t methods = 0;
    for (const std::string& d : datums) methods += DatumTable::ListNames(UTF8String(d)).size();
    EXPECT_EQ(methods, 87u);
}

TEST(DatumTable, ListNamesSortsByBytesAndTakesOnlyItsOwnDatum) {
    const auto nad27 = Texts(DatumTable::ListNames("North American Datum 1927"));
    ASSERT_EQ(nad27.size(), 13u);
    EXPECT_EQ(std::vector<std::string>(nad27.begin(), nad27.begin() + 3),
              (std::vector<std::string>{"Alaska Molodensky", "Canada Central Molodensky", "Canada East Molodensky"}));
    EXPECT_EQ(nad27.back(), "USA West Molodensky");
    EXPECT_TRUE(std::is_sorted(nad27.begin(), nad27.end()));
    EXPECT_EQ(Texts(DatumTable::ListNames("Pulkovo 1942")),
              (std::vector<std::string>{"Kazakhstan Molodensky", "Latvia Molodensky", "Russian Federation Molodensky"}));
    // "WGS 84" is an ellipsoid and not a datum, and "Pulkovo" is only the beginning of a datum's
    // name. Both give an empty list and not an error, so a caller cannot tell an unknown datum
    // from one without transforms.
    EXPECT_TRUE(DatumTable::ListNames("WGS 84").empty());
    EXPECT_TRUE(DatumTable::ListNames("Pulkovo").empty());
    EXPECT_TRUE(DatumTable::ListNames("").empty());
}

TEST(DatumTable, LookupsByCode) {
    struct Case {
        std::int32_t code;
        const char* ellipsoid;
        const char* datum;
        const char* method;
        double dX;
    };
    // One code space covers three kinds of record, and the kind found decides how much is filled
    // in. 1173 is a transform and brings its datum and ellipsoid, 4267 is a datum with no method
    // and zero shifts, and 7008 is an ellipsoid whose datum name stays empty.
    const Case cases[] = {
        {1173, "Clarke 1866", "North American Datum 1927", "USA Mean Molodensky", -8},
        {4267, "Clarke 1866", "North American Datum 1927", "", 0},
        {7008, "Clarke 1866", "", "", 0},
        {7022, "International 1924", "", "", 0},  // not Hayford 1909, whose row leaves the code alone
        {7054, "PZ-90", "", "", 0},
        {7016, "Everest 1830 (1967 Definition)", "", "", 0},
        {15484, "Bessel 1841", "Tokyo Datum", "Japan Molodensky", -146.414},
    };
    for (const Case& c : cases) {
        // The trace adds the code to any failure message, since the comparisons in the loop do not
        // print it.
        SCOPED_TRACE(c.code);
        const GeodeticTransform t = GeodeticTransform::FromEPSG(c.code);
        EXPECT_EQ(t.GetName().s, c.ellipsoid);
        EXPECT_EQ(t.GetDatumName().s, c.datum);
        EXPECT_EQ(t.GetMethodName().s, c.method);
        EXPECT_EQ(t.GetDX(), c.dX);
        EXPECT_EQ(t.GetScale(), 1);
        EXPECT_TRUE(Datum::FromEPSG(c.code).Equals(Datum::FromTransform(t)));
    }
    // The record keeps the codes of its levels apart: 1173 for the transform and 4267 for the
    // datum it belongs to.
    const GeodeticTransform usaMean = GeodeticTransform::FromEPSG(1173);
    EXPECT_EQ(usaMean.GetDY(), 160);
    EXPECT_EQ(usaMean.GetDZ(), 176);
    EXPECT_EQ(usaMean.GetEPSGCode(), 4267);
    EXPECT_EQ(usaMean.GetTransformEPSGCode(), 1173);
    EXPECT_EQ(GeodeticDatum::FromEPSG(4146).GetDatumName().s, "Kalianpur 1975");
    // A datum lookup falls back to an ellipsoid code, but it does not go the other way: 1173, a
    // transform code, is refused for a datum below.
    EXPECT_EQ(GeodeticDatum::FromEPSG(7030).GetName().s, "WGS 84");
    EXPECT_EQ(Ellipsoid::FromEPSG(7048).GetName().s, "Sphere: GRS 1980 authalic");
    // Equal addresses show that the lookup returns a reference to one stored row and not to a
    // fresh copy.
    EXPECT_EQ(&DatumTable::FindEllipsoidByEPSG(7024), &DatumTable::FindEllipsoidByEPSG(7024));
    EXPECT_EQ(DatumTable::FindEllipsoidByEPSG(7024).GetName().s, "Krassovsky 1940");
    // The error depends on the entry point. The table's own ellipsoid lookup names the ellipsoid
    // code, whereas the FromEPSG functions report "Unknown datum" for the same number 4267.
    const std::pair<std::function<void()>, const char*> failures[] = {
        {[] { DatumTable::FindEllipsoidByEPSG(4267); }, "DatumError: Unknown EPSG ellipsoid code"},
        {[] { Ellipsoid::FromEPSG(4267); }, "DatumError: Unknown datum"},
        {[] { GeodeticDatum::FromEPSG(1173); }, "DatumError: Unknown datum"},
        {[] { GeodeticTransform::FromEPSG(-1); }, "DatumError: Unknown datum"},
        {[] { Datum::FromEPSG(9999); }, "DatumError: Unknown datum"},
    };
    for (const auto& [action, text] : failures) EXPECT_EQ(TextOf(action), text);
}

TEST(DatumTable, LookupsByName) {
    const Datum wgs = Datum::WGS84();
    const GeodeticTransform& w = wgs.GetTransformRecord();
    EXPECT_EQ(w.GetName().s, "WGS 84");
    EXPECT_EQ(w.GetEllipsoidEPSGCode(), 7030);
    EXPECT_TRUE(w.GetDatumName().empty());
    EXPECT_EQ(w.GetPrimeMeridian(), 0);
    EXPECT_EQ(w.GetEPSGCode(), -1);
    EXPECT_EQ(w.GetTransformEPSGCode(), -1);
    EXPECT_TRUE(w.IsDefinedByFlattening());
    // One ellipsoidal unit is the semi-major axis of the datum it is made from, so it comes to
    // 6378137 m for WGS 84.
    EXPECT_EQ(DistanceUnits::Ellipsoidal(wgs, 1).ToMeters(), 6378137);

    // The datum alone, not one of its transformations.
    const GeodeticTransform k = Datum::FromName("Kalianpur 1975").GetTransformRecord();
    EXPECT_EQ(k.GetEPSGCode(), 4146);
    EXPECT_EQ(k.GetName().s, "Everest 1830 (1975 Definition)");
    EXPECT_TRUE(k.GetMethodName().empty());
    EXPECT_EQ(k.GetDX(), 0);
    // Two colons separate the datum from one of its transforms. Only this form brings the shifts
    // 295, 736, 257 and the code 1156; the bare datum name above leaves dX at 0.
    const GeodeticTransform km = Datum::FromName("Kalianpur 1975::Molodensky").GetTransformRecord();
    EXPECT_EQ(km.GetMethodName().s, "Molodensky");
    EXPECT_EQ(km.GetDX(), 295);
    EXPECT_EQ(km.GetDY(), 736);
    EXPECT_EQ(km.GetDZ(), 257);
    EXPECT_EQ(km.GetTransformEPSGCode(), 1156);

    // Equal numbers under different names compare equal.
    EXPECT_TRUE(Datum::FromName("NAD 1927").Equals(Datum::FromName("Clarke 1866")));
    EXPECT_TRUE(Datum::FromName("NAD 1927").Equals(Datum::FromName("North American Datum 1927")));
    // The third name adds the shifts -8, 160, 176 to the same ellipsoid, and that alone makes the
    // datums differ.
    EXPECT_FALSE(Datum::FromName("NAD 1927").Equals(Datum::FromName("North American Datum 1927::USA Mean Molodensky")));
    EXPECT_EQ(Datum::FromName("SGS 85").GetTransformRecord().GetDatumName().s, "SGS 85");  // the datum before the ellipsoid
    EXPECT_EQ(Datum::FromName("SGS 85").GetTransformRecord().GetEPSGCode(), -1);
    // Hayford 1909 reports 7022 when found by name, though looking up 7022 by code leads to
    // International 1924. The way from name to code and back therefore need not end at the same
    // row.
    EXPECT_EQ(Ellipsoid::FromName("Hayford 1909").GetEllipsoidEPSGCode(), 7022);
    EXPECT_EQ(GeodeticDatum::FromName("Clarke 1866").GetPrimeMeridian(), 0);
    EXPECT_TRUE(GeodeticDatum::FromName("Clarke 1866").GetDatumName().empty());
    // An empty method name asks for the datum by itself and is not an error, provided the datum
    // exists; "Nowhere" with an empty method fails below.
    EXPECT_EQ(GeodeticTransform::FromName("Tokyo Datum", "").GetEPSGCode(), 4301);
    EXPECT_EQ(GeodeticTransform::FromName("Tokyo Datum", "Okinawa Molodensky").GetDX(), -158);
    // Names must agree exactly, including case and trailing blanks. The kind must fit as well: an
    // ellipsoid lookup does not take a datum name, and a geodetic datum lookup does not take the
    // form with two colons.
    const std::function<void()> unknown[] = {
        [] { Datum::FromName("wgs 84"); },
        [] { Datum::FromName("WGS 84 "); },
        [] { Datum::FromName(""); },
        [] { Ellipsoid::FromName("Kalianpur 1975"); },
        [] { GeodeticDatum::FromName("Tokyo Datum::Korea Molodensky"); },
        [] { GeodeticTransform::FromName("Tokyo Datum", "korea Molodensky"); },
        [] { GeodeticTransform::FromName("WGS 84", "Molodensky"); },
        [] { GeodeticTransform::FromName("Nowhere", ""); },
    };
    for (const auto& action : unknown) EXPECT_EQ(TextOf(action), "DatumError: Unknown datum");
}

TEST(DatumTable, DerivedSpheres) {
    // The expected radii are written to at most four decimals, which is why they are compared
    // within 1e-4 m. The equatorial sphere simply has the semi-major axis as its radius.
    const std::pair<const char*, double> spheres[] = {
        {"Sphere: GRS 1980 authalic", 6371007.1809},   {"Sphere: GRS 1980 average", 6372797.5560},
        {"Sphere: GRS 1980 rectifying", 6367449.1458}, {"Sphere: GRS 1980 equatorial", 6378137},
        {"Sphere: GRS 1980 volumetric", 6371000.7900}, {"Sphere: Clarke 1866 authalic", 6370997},
        {"Sphere: International 1924 authalic", 6371228},
    };
    for (const auto& [name, radius] : spheres) {
        const Datum d = Datum::FromName(name);
        EXPECT_TRUE(d.IsSphere()) << name;
        EXPECT_NEAR(d.GetSemiMajorAxis().ToMeters(), radius, 1e-4) << name;
        // The two axes must agree exactly, not just closely, because a difference in the last bit
        // would leave a small flattening and a nonzero modulus.
        EXPECT_EQ(d.GetSemiMinorAxis().ToMeters(), d.GetSemiMajorAxis().ToMeters()) << name;
        EXPECT_EQ(d.GetModuli().GetK(), 0) << name;
    }
    EXPECT_TRUE(Datum::DefaultSphere().Equals(Datum::FromName("Sphere: GRS 1980 authalic")));
    EXPECT_EQ(Datum::FromName("Sphere: GRS 1980 average").GetTransformRecord().GetEllipsoidEPSGCode(), -1);
}

TEST(DatumTable, FindMatching) {
    const GeodeticDatum kalianpur = GeodeticDatum::FromName("Kalianpur 1975");
    // The search prefers the record's own name when the table holds it with matching numbers. That
    // is why "NAD 1927" finds itself below, although "Clarke 1866" has the same axes and comes
    // first for an unnamed ellipsoid.
    EXPECT_EQ(DatumTable::FindMatchingDatum(kalianpur).s, "Kalianpur 1975");
    EXPECT_EQ(DatumTable::FindMatchingEllipsoid(kalianpur).s, "Everest 1830 (1975 Definition)");
    // Under an unknown name the first match in registration order wins.
    const Ellipsoid clarke = Ellipsoid::FromName("Clarke 1866");
    const Ellipsoid anonymous = Ellipsoid::FromAxes("mine", clarke.GetSemiMajorAxis(), clarke.GetSemiMinorAxis(), -1);
    EXPECT_EQ(DatumTable::FindMatchingEllipsoid(anonymous).s, "Clarke 1866");
    EXPECT_EQ(DatumTable::FindMatchingEllipsoid(Ellipsoid::FromName("NAD 1927")).s, "NAD 1927");
    // The datum has no name and prime meridian 0, so the search passes over the datums on this
    // ellipsoid and stops at the first one that fits.
    EXPECT_EQ(DatumTable::FindMatchingDatum(GeodeticDatum(anonymous)).s, "Luzon 1911");
    EXPECT_TRUE(DatumTable::FindMatchingEllipsoid(Ellipsoid::FromAxes("x", DistanceUnits::Meters(6378000),
                                                                      DistanceUnits::Meters(6357000), -1)).empty());
    // An unset ellipsoid never matches, so the answer is an empty name and not an exception.
    EXPECT_TRUE(DatumTable::FindMatchingEllipsoid(Ellipsoid()).empty());

    // "Tokyo Datum" by hand with Korea's shifts: its own datum name comes before the search.
    const GeodeticDatum tokyo = GeodeticDatum::FromName("Tokyo Datum");
    const auto byHand = DatumTable::FindMatchingTransform(
        Datum::FromTransform(GeodeticTransform::FromParameters("", tokyo, -147, 506, 687, 0, 0, 0, 1, -1)));
    // The name "Tokyo Datum" is known, so the record's own pair of names is returned, with its
    // empty method, even though the shifts are those of Korea.
    EXPECT_EQ(byHand.first.s, "Tokyo Datum");
    EXPECT_EQ(byHand.second.s, "");
    // Under a name the table does not hold, the search has only the numbers to go by, and the
    // shifts -147, 506, 687 then lead to the Korea transform.
    const GeodeticDatum renamed = GeodeticDatum::FromEllipsoid("My Tokyo", tokyo, 0, -1);
    const auto searched = DatumTable::FindMatchingTransform(
        Datum::FromTransform(GeodeticTransform::FromParameters("", renamed, -147, 506, 687, 0, 0, 0, 1, -1)));
    EXPECT_EQ(searched.first.s, "Tokyo Datum");
    EXPECT_EQ(searched.second.s, "Korea Molodensky");
    const auto own = DatumTable::FindMatchingTransform(Datum::FromName("Kalianpur 1975::Molodensky"));
    EXPECT_EQ(own.first.s, "Kalianpur 1975");
    EXPECT_EQ(own.second.s, "Molodensky");
    // No transform on this ellipsoid has the shifts 1, 2, 3. The failure is reported as a pair of
    // empty names.
    const auto none = DatumTable::FindMatchingTransform(Datum::FromTransform(
        GeodeticTransform::FromParameters("", renamed, 1, 2, 3, 0, 0, 0, 1, -1)));
    EXPECT_TRUE(none.first.empty());
    EXPECT_TRUE(none.second.empty());
}

// The three built-in tests pass, print what they promise, and fail with their expressions.
TEST(DatumTests, RegisteredTestsPass) {
    // The tests print their results, so the output is captured and dropped to keep it out of the
    // log. Their success is judged by the helper.
    testing::internal::CaptureStdout();
    ExpectRegisteredSelfTestsPass({"LoadedDatumsTest", "TestFindMatchingDatum", "TestConvertDatum"});
    testing::internal::GetCapturedStdout();
}

// The printed listing is parsed line by line. The variable datum remembers the latest heading,
// because transform lines do not name the datum they belong to.
TEST(DatumTests, LoadedDatumsPrintsTheWholeTable) {
    testing::internal::CaptureStdout();
    DatumTests::LoadedDatums();
    std::istringstream out(testing::internal::GetCapturedStdout());
    int ellipsoids = 0, datums = 0, transforms = 0;
    std::vector<std::string> nad27;
    std::string line, datum;
    while (std::getline(out, line)) {
        if (line.starts_with("Ellipsoid: ")) {
            ++ellipsoids;
            // No datum may have been seen when an ellipsoid line arrives, so a listing that mixes
            // the two kinds fails here.
            EXPECT_EQ(datums, 0) << "ellipsoids come first";
        } else if (line.starts_with("Datum: ")) {
            ++datums;
            datum = line.substr(7);
        } else if (line.starts_with("   Transform: ")) {
            ++transforms;
            // The prefix is three blanks plus eleven characters, so the name starts at position
            // 14; for datums it starts at 7.
            if (datum == "North American Datum 1927") nad27.push_back(line.substr(14));
        } else {
            // A line with none of the three prefixes is a failure and is not skipped, so stray
            // output is noticed.
            ADD_FAILURE() << line;
        }
    }
    EXPECT_EQ(ellipsoids, 67);
    EXPECT_EQ(datums, 35);
    EXPECT_EQ(transforms, 87);
    ASSERT_EQ(nad27.size(), 13u);
    EXPECT_TRUE(std::is_sorted(nad27.begin(), nad27.end()));
    EXPECT_EQ(nad27.front(), "Alaska Molodensky");
}

TEST(DatumTests, ConvertDatumPrintsBothShifts) {
    testing::internal::CaptureStdout();
    DatumTests::ConvertDatum();
    std::istringstream out(testing::internal::GetCapturedStdout());
    // Each row is latitude, longitude and height. The two results lie on either side of 30 and
    // -100 degrees, as two opposite shifts would give.
    const double expected[2][3] = {{29.9960650203890, -99.9996304121720, 289.3280340639382},
                                   {30.0002238890888, -100.0003695878280, 194.8162435700433}};
    for (const auto& row : expected) {
        double lat, lon, h;
        // The assertion ends the test when the output runs out or holds something other than
        // numbers, so the comparisons never use values that were not read.
        ASSERT_TRUE(out >> lat >> lon >> h);
        // 1e-9 of a degree is about a tenth of a millimetre on the ground.
        EXPECT_NEAR(lat, row[0], 1e-9);
        EXPECT_NEAR(lon, row[1], 1e-9);
        EXPECT_NEAR(h, row[2], 1e-9);
    }
}

TEST(DatumTests, FailedChecksThrowTheirExpressions) {
    BoxRecorder boxes(platform::kAnswerRetry);
    struct Case {
        std::function<void()> check;
        const char* text;
    };
    // Each check is given a name it does not expect, and the thrown text quotes the condition that
    // failed. In the transform check the datum is compared before the method, so "Indian 1954"
    // stops at n.first although its method is right. The last row is the correct pair and must
    // pass.
    const Case cases[] = {
        {[] { DatumTests::CheckMatchingDatum("Kalianpur 1962"); }, "unexpected: m.s == \"Kalianpur 1975\""},
        {[] { DatumTests::CheckMatchingEllipsoid("Everest 1830"); }, "unexpected: m.s == \"Everest 1830 (1975 Definition)\""},
        {[] { DatumTests::CheckMatchingTransform({"Indian 1954", "Molodensky"}); }, "unexpected: n.first == \"Kalianpur 1975\""},
        {[] { DatumTests::CheckMatchingTransform({"Kalianpur 1975", ""}); }, "unexpected: n.second == \"Molodensky\""},
        {[] { DatumTests::CheckMatchingTransform({"Kalianpur 1975", "Molodensky"}); }, "no error"},
    };
    testing::internal::CaptureStderr();
    for (const Case& c : cases) EXPECT_EQ(TextOf(c.check), c.text);
    const std::string reported = testing::internal::GetCapturedStderr();
    // A failed check is reported twice: through the exception compared above and through a message
    // on the error stream, which quotes the same expression.
    EXPECT_NE(reported.find("Assertion failed: 'n.second == \"Molodensky\"'"), std::string::npos) << reported;
}

// Eight threads start their first lookups together; true when each saw the whole table.
bool FirstLookupsFromEightThreads() {
    // Both counters are shared by the threads without a lock, so they have to be atomic. ready
    // only releases the start, and good counts the threads that found what they expected.
    std::atomic<int> ready{0}, good{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&ready, &good, i] {
            // Each thread reports in and then waits for the other seven, so that the first lookups
            // overlap as far as possible. Without this the first thread could finish loading
            // before the last one had started.
            ++ready;
            while (ready.load() < 8) std::this_thread::yield();
            bool ok = true;
            // i % 4 spreads the eight threads over four different entry points, two to each, so
            // the first load can be set off by a listing, a name or a code.
            switch (i % 4) {
                case 0: ok = DatumTable::EllipsoidNames().size() == 67; break;
                case 1: ok = Datum::FromName("Tokyo Datum::Korea Molodensky").GetTransformRecord().GetDX() == -147; break;
                case 2: ok = DatumTable::ListNames("North American Datum 1927").size() == 13; break;
                default: ok = GeodeticTransform::FromEPSG(1173).GetDY() == 160; break;
            }
            // Each thread also counts two further lists. A lookup that returned while the table
            // was still being filled would show up as a smaller number.
            ok = ok && DatumTable::DatumNames().size() == 35 && DatumTable::EllipsoidCodes().size() == 46;
            if (ok) ++good;
        });
    // The joins must come before the result is read. They also keep ready and good alive for as
    // long as the threads hold references to them.
    for (auto& t : threads) t.join();
    return good.load() == 8;
}

// Run in a fresh process, where nothing has loaded the table yet.
TEST(DatumTableDeathTest, FirstLookupsFromSeveralThreadsSeeTheWholeTable) {
    // In this style the child process runs the test program afresh instead of continuing from a
    // fork, so earlier tests cannot have loaded the table for it. The flag has to be set before
    // the death test starts.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child turns the result into its exit code. A crash or a signal also fails the test,
    // since only a normal exit with 0 is accepted.
    EXPECT_EXIT(std::exit(FirstLookupsFromEightThreads() ? 0 : 1), testing::ExitedWithCode(0), "");
}

}  // namespace
