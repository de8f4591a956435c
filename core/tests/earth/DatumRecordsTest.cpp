// The ellipsoid, geodetic datum and transform records: construction, their errors, equality and
// matching at a precision.

#include "earth/Datum.h"
#include "earth/DatumError.h"
#include "earth/DatumRecords.h"
#include "numerics/units/DistanceUnitClasses.h"
#include "runtime/math/Constants.h"

#include "ExceptionText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace DatumRecordsTestFile {
namespace {

// Used both as a bad input and as the value of unset fields. Since it is unequal to itself, a NaN
// result has to be tested with std::isnan.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
DistanceUnits M(double x) { return DistanceUnits::Meters(x); }

// Codes 0 to 5 have texts of their own. 6 and -1 lie just outside on either side and share the
// fallback text, yet GetCode still returns the number that was passed in.
TEST(DatumError, EveryCodeHasItsText) {
    const std::pair<int, const char*> cases[] = {
        {0, "DatumError: Uninitialized datum"},
        {1, "DatumError: Unknown datum"},
        {2, "DatumError: Ellipsoid definition is bad"},
        {3, "DatumError: Unknown EPSG transform code"},
        {4, "DatumError: Unknown EPSG ellipsoid code"},
        {5, "DatumError: Unknown EPSG datum code"},
        {6, "DatumError: unknown error"},
        {-1, "DatumError: unknown error"},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_STREQ(DatumError(code).what(), text);
        EXPECT_EQ(DatumError(code).GetCode(), code);
    }
}

TEST(Ellipsoid, FromAxesRefusesWhatIsNoEllipsoid) {
    struct Case {
        double a, b;
        const char* error;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const char* bad = "DatumError: Ellipsoid definition is bad";
    // The rows sit on both sides of each limit. {-5, -6} has b below a and is still refused, so
    // the order of the axes is not the only test, while 5e-324, the smallest positive double, is a
    // valid length. A zero is accepted for b but not for a.
    const Case cases[] = {
        {6378137, 6378138, bad},  // b > a
        {kNaN, 6378137, bad}, {kNaN, kNaN, bad}, {6378137, kNaN, bad},
        {6378137, -1, bad}, {-5, -6, bad}, {-6, -5, bad}, {-1, -1, bad},  // negative lengths
        {0, 0, bad}, {-0.0, -0.0, bad}, {inf, inf, bad}, {inf, 1, bad}, {1, -inf, bad},
        {6378137, 6356752.314245, "no error"},
        {6378137, 0, "no error"}, {6378137, -0.0, "no error"},  // a flat disc: e² = 1
        {5e-324, 5e-324, "no error"}, {1.7e308, 1e308, "no error"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextOf([&] { Ellipsoid::FromAxes("x", M(c.a), M(c.b), -1); }), c.error) << c.a << " " << c.b;
    // b larger than a in other units; a unit of no finite positive size.
    const DistanceUnits km(std::make_shared<KilometerClass>(), 6378.2);
    // As bare numbers 6378.2 is less than 6378137, but it stands for 6378200 m. The refusal shows
    // that the axes are compared as lengths and not as stored numbers.
    EXPECT_EQ(TextOf([&] { Ellipsoid::FromAxes("x", M(6378137), km, -1); }), bad);
    for (const double length : {kNaN, 0.0, -1.0, inf}) {
        // The number 1 is harmless in itself; what is wrong is the size of the unit. The odd unit
        // is tried as a and then as b, because either axis may carry it.
        const DistanceUnits odd(std::make_shared<EllipsoidalClass>(length), 1);
        EXPECT_EQ(TextOf([&] { Ellipsoid::FromAxes("x", odd, M(1), -1); }), bad) << length;
        EXPECT_EQ(TextOf([&] { Ellipsoid::FromAxes("x", M(1), odd, -1); }), bad) << length;
    }
    // A finite number of a unit whose metres overflow.
    const DistanceUnits far(std::make_shared<LightyearClass>(), 1e300);
    // A lightyear is about 9.46e15 m, so 1e300 of them would be about 1e316 m, beyond the largest
    // double of about 1.8e308.
    EXPECT_EQ(TextOf([&] { Ellipsoid::FromAxes("x", far, far, -1); }), bad);
    // A ratio outside 0 to 1 is reported as a range error, different from the text for bad axes.
    // The axis given here is valid, so the ratio alone decides.
    EXPECT_EQ(TextOf([] { Ellipsoid::FromFlattening("x", M(6378137), 1.5, -1); }), "RangeError: rangeOverflow");
    EXPECT_EQ(TextOf([] { Ellipsoid::FromEccentricitySquared("x", M(1), -0.1, -1); }), "RangeError: rangeUnderflow");
}

// The other two ways to make an ellipsoid refuse what FromAxes refuses: a, and the b they make.
TEST(Ellipsoid, FromFlatteningAndEccentricityRefuseWhatIsNoEllipsoid) {
    const double inf = std::numeric_limits<double>::infinity();
    const char* bad = "DatumError: Ellipsoid definition is bad";
    // Both a zero and a nonzero ratio are tried with each bad axis, so the spherical case cannot
    // slip past the check on a.
    for (const double a : {0.0, -0.0, -1.0, inf, -inf, kNaN}) {
        EXPECT_EQ(TextOf([&] { Ellipsoid::FromFlattening("x", M(a), 0.003, -1); }), bad) << a;
        EXPECT_EQ(TextOf([&] { Ellipsoid::FromFlattening("x", M(a), 0.0, -1); }), bad) << a;
        EXPECT_EQ(TextOf([&] { Ellipsoid::FromEccentricitySquared("x", M(a), 0.0, -1); }), bad) << a;
        EXPECT_EQ(TextOf([&] { Ellipsoid::FromEccentricitySquared("x", M(a), 0.5, -1); }), bad) << a;
    }
    // NaN is neither above 1 nor below 0, so it does not count as a range error and ends in the
    // ellipsoid text instead.
    EXPECT_EQ(TextOf([] { Ellipsoid::FromFlattening("x", M(1), kNaN, -1); }), bad);
    EXPECT_EQ(TextOf([] { Ellipsoid::FromEccentricitySquared("x", M(1), kNaN, -1); }), bad);
    // b is kept in metres: a length of lightyears whose b would overflow there.
    const DistanceUnits far(std::make_shared<LightyearClass>(), 1e300);
    // Half of 1e300 lightyears is still about 5e315 m. The number 5e299 would fit in lightyears,
    // but the metres in which b is kept do not.
    EXPECT_EQ(TextOf([&] { Ellipsoid::FromFlattening("x", far, 0.5, -1); }), bad);
    // The whole unit interval is accepted for an ordinary a: f = 1 is a flat disc.
    EXPECT_EQ(Ellipsoid::FromFlattening("x", M(1), 1.0, -1).GetEccentricitySquared(), 1);
    // With e² = 1 the minor axis is a·sqrt(1 - 1) = 0, the same flat disc that f = 1 gives.
    EXPECT_EQ(Ellipsoid::FromEccentricitySquared("x", M(1), 1.0, -1).GetSemiMinorAxis().GetValue(), 0);
}

// Where a·a or b·b leaves the doubles, e² still comes out right; elsewhere it is the same bits
// as the plain quotient of squares.
TEST(Ellipsoid, EccentricityAtEverySize) {
    // 1.35e154 squared is about 1.82e308 and just overflows, while 1e-170 squared would be 1e-340
    // and vanishes to zero. 3e-320 is itself subnormal, and 6378137 stands for the ordinary case.
    for (const double a : {1.35e154, 1e300, 1e-170, 3e-320, 6378137.0}) {
        for (const double ratio : {0.963, 0.5, 1 - 1 / 298.257223563}) {
            const Ellipsoid e = Ellipsoid::FromAxes("x", M(a), M(a * ratio), -1);
            // The ratio is taken again from the stored b, because a·ratio has been rounded. Near
            // 3e-320 doubles are about 5e-324 apart, so that rounding is far coarser than the
            // tolerance of 1e-15.
            const double r = e.GetSemiMinorAxis().GetValue() / a;
            // (1 - r)(1 + r) equals 1 - r² and never squares an axis, so the expected value stays
            // finite at sizes where the plain quotient of squares would fail.
            EXPECT_NEAR(e.GetEccentricitySquared(), (1 - r) * (1 + r), 1e-15) << a << " " << ratio;
            if (a == 6378137.0) {
                EXPECT_EQ(e.GetEccentricitySquared(), 1 - (a * ratio * (a * ratio)) / (a * a));
            }
        }
    }
    // b in a unit of 1e-249 m, whose number (about 1e236) squares beyond the doubles: the axes
    // are compared in a's units.
    const DistanceUnits tinyUnits(std::make_shared<EllipsoidalClass>(1e-249), 0.5 * 6378137 / 1e-249);
    const Ellipsoid half = Ellipsoid::FromAxes("x", M(6378137), tinyUnits, -1);
    // b is half of a once both are in the same unit, which gives f = 1 - 0.5, e² = 1 - 0.25 = 0.75
    // and a complement of 0.5.
    EXPECT_NEAR(half.GetFlattening(), 0.5, 1e-15);
    EXPECT_NEAR(half.GetEccentricitySquared(), 0.75, 1e-15);
    EXPECT_NEAR(half.GetModuli().GetKPrime(), 0.5, 1e-15);
    // f = 0 in feet: b goes through metres and back, and is never longer than a.
    for (double a = 6378137; a < 6378137 + 64; ++a) {
        // Whether the trip from feet to metres and back changes the last bit depends on the
        // number, so 64 successive lengths are tried instead of one.
        const DistanceUnits feet(std::make_shared<FootClass>(), a);
        const Ellipsoid e = Ellipsoid::FromFlattening("x", feet, 0.0, -1);
        EXPECT_FALSE(e.GetSemiMajorAxis() < e.GetSemiMinorAxis()) << a;
        EXPECT_TRUE(e.IsSphere()) << a;
    }
}

// Equal axes must give exact zeros and an exact complement of 1, with no rounding left over. Being
// a sphere does not make it defined by flattening; that flag tells how the record was made.
TEST(Ellipsoid, SphereFromEqualAxes) {
    const Ellipsoid sphere = Ellipsoid::FromAxes("s", M(6371000), M(6371000), 7035);
    EXPECT_EQ(sphere.GetFlattening(), 0);
    EXPECT_EQ(sphere.GetEccentricitySquared(), 0);
    EXPECT_EQ(sphere.GetModuli().GetK(), 0);
    EXPECT_EQ(sphere.GetModuli().GetKPrime(), 1);
    EXPECT_TRUE(sphere.IsSphere());
    EXPECT_FALSE(sphere.IsEllipsoid());
    EXPECT_FALSE(sphere.IsDefinedByFlattening());
    const Ellipsoid fromE2 = Ellipsoid::FromEccentricitySquared("s", M(6371000), 0.0, -1);
    EXPECT_TRUE(fromE2.IsSphere());
    EXPECT_TRUE(fromE2 == sphere);
}

// Getters that need an ellipsoid, and the datum's code, throw on an empty record. The prime
// meridian and the scale answer NaN and the transform code answers -1, so a caller must test those
// values and cannot count on an exception.
TEST(Ellipsoid, EmptyRecordRefusesEveryGetter) {
    const Ellipsoid empty;
    EXPECT_FALSE(empty.IsSet());
    const std::function<void()> getters[] = {
        [&] { empty.GetSemiMajorAxis(); }, [&] { empty.GetSemiMinorAxis(); }, [&] { empty.GetModuli(); },
        [&] { empty.GetEccentricitySquared(); }, [&] { empty.GetFlattening(); }, [&] { empty.IsSphere(); },
        [&] { empty.IsEllipsoid(); }, [&] { GeodeticDatum().GetEPSGCode(); }};
    for (const auto& getter : getters) EXPECT_EQ(TextOf(getter), "DatumError: Uninitialized datum");
    EXPECT_TRUE(std::isnan(GeodeticDatum().GetPrimeMeridian()));
    EXPECT_TRUE(std::isnan(GeodeticTransform().GetScale()));
    EXPECT_EQ(GeodeticTransform().GetTransformEPSGCode(), -1);
    EXPECT_FALSE(empty == empty);  // not set: never equal
}

// The two constructions derive their moduli differently: here k' is exactly 1 - f and e² exactly
// f(2 - f), while the second record starts from the rounded b. Equality has to bridge that, and it
// is checked in both directions.
TEST(Ellipsoid, WgsFromFlatteningEqualsWgsFromItsAxes) {
    const Ellipsoid byF = Ellipsoid::FromFlattening("WGS 84", M(6378137), 1 / 298.257223563, 7030);
    EXPECT_TRUE(byF.IsDefinedByFlattening());
    EXPECT_EQ(byF.GetModuli().GetKPrime(), 1 - 1 / 298.257223563);
    EXPECT_EQ(byF.GetEccentricitySquared(), (1 / 298.257223563) * (2 - 1 / 298.257223563));
    const Ellipsoid byAxes = Ellipsoid::FromAxes("other", M(6378137), byF.GetSemiMinorAxis(), -1);
    EXPECT_FALSE(byAxes.IsDefinedByFlattening());
    EXPECT_TRUE(byF == byAxes);
    EXPECT_TRUE(byAxes == byF);
    EXPECT_NEAR(byF.GetSemiMinorAxis().GetValue(), 6356752.314245, 1e-6);
    const auto k = byF.GetModuli();
    EXPECT_EQ(k.GetK() * k.GetK() + k.GetKPrime() * k.GetKPrime(), 1);
}

TEST(Ellipsoid, EqualityFallsBackFromAxesToModuliToFlattening) {
    const Ellipsoid a = Ellipsoid::FromAxes("a", M(6378137), M(6356752.3), 1);
    // Names and codes take no part; a different a never compares equal.
    EXPECT_TRUE(a == Ellipsoid::FromAxes("b", M(6378137), M(6356752.3), 2));
    // One millimetre is about 1.6e-10 of this length and still makes the records unequal when both
    // are in metres. The tolerance mentioned below for kilometres does not apply here.
    EXPECT_FALSE(a == Ellipsoid::FromAxes("a", M(6378137.001), M(6356752.3), 1));
    EXPECT_FALSE(a == Ellipsoid::FromAxes("a", M(6378137), M(6356752.31), 1));
    // The same axes in kilometres: equal as lengths (relative 1e-7).
    const DistanceUnits km(std::make_shared<KilometerClass>(), 6378.137);
    const DistanceUnits kmB(std::make_shared<KilometerClass>(), 6356.7523);
    EXPECT_TRUE(a == Ellipsoid::FromAxes("km", km, kmB, -1));
    // Assignment keeps the target's units.
    Ellipsoid inKm = Ellipsoid::FromAxes("km", km, kmB, -1);
    // The target held kilometres, so 6378137 m arrives as 6378.137, while the name is taken over
    // from the source. Copy construction has no earlier unit to keep and takes over the source's
    // kilometres.
    inKm = a;
    EXPECT_EQ(inKm.GetSemiMajorAxis().GetValue(), 6378.137);
    EXPECT_EQ(inKm.GetName().s, "a");
    EXPECT_TRUE(inKm == a);
    const Ellipsoid copy(inKm);
    EXPECT_EQ(copy.GetSemiMajorAxis().GetValue(), 6378.137);
}

TEST(Ellipsoid, MatchesRoundsHalvesToEven) {
    struct Case {
        double a1, a2, precision;
        bool match;
    };
    const Case cases[] = {
        {6378137.0, 6378137.00004, 10000, true},   // both 63781370000
        {6378137.0, 6378137.0001, 10000, false},   // 0.1 mm apart
        {6378137.0, 6378137.00006, 10000, false},  // rounds up to the next 0.1 mm
        {1.0, 1.125, 4, true},                     // 4 and 4.5 -> 4
        {1.25, 1.375, 4, false},                   // 5 and 5.5 -> 6
        {1.5, 1.375, 4, true},                     // 6 and 5.5 -> 6
    };
    for (const Case& c : cases) {
        // Both axes get the same length, so a row tests the rounding of one number without a
        // flattening interfering. The precision is a factor: lengths match when length times
        // precision rounds to the same integer, so 10000 means steps of 0.1 mm.
        const Ellipsoid e1 = Ellipsoid::FromAxes("1", M(c.a1), M(c.a1), -1);
        const Ellipsoid e2 = Ellipsoid::FromAxes("2", M(c.a2), M(c.a2), -1);
        EXPECT_EQ(e1.Matches(e2, c.precision), c.match) << c.a1 << " " << c.a2;
    }
    EXPECT_FALSE(Ellipsoid().Matches(Ellipsoid(), 10000));  // NaN axes never match
}

TEST(GeodeticDatum, PrimeMeridianTakesPart) {
    const Ellipsoid e = Ellipsoid::FromFlattening("e", M(6378137), 1 / 298.257223563, -1);
    // A datum made from an ellipsoid alone gets prime meridian 0, code -1 and an empty name.
    const GeodeticDatum greenwich(e);
    EXPECT_EQ(greenwich.GetPrimeMeridian(), 0);
    EXPECT_EQ(greenwich.GetEPSGCode(), -1);
    EXPECT_TRUE(greenwich.GetDatumName().empty());
    // Prime meridians are held in radians, so the 2.5 degrees are divided by the degrees per
    // radian, giving about 0.0436.
    const double pm = 2.5 / lum::kDegreesPerRadian;
    const GeodeticDatum paris = GeodeticDatum::FromEllipsoid("Paris", e, pm, 4807);
    EXPECT_EQ(paris.GetEPSGCode(), 4807);
    EXPECT_FALSE(paris == greenwich);
    EXPECT_TRUE(paris == GeodeticDatum::FromEllipsoid("other", e, pm, 1));
    // Prime meridians match to 1/10000 degree.
    const double tenThousandth = 1e-4 / lum::kDegreesPerRadian;
    // 2.5 degrees is 25000 steps of a ten-thousandth. Adding 0.3 of a step rounds back to 25000,
    // and adding 1.2 rounds to 25001, which no longer matches.
    EXPECT_TRUE(paris.Matches(GeodeticDatum::FromEllipsoid("", e, pm + 0.3 * tenThousandth, 1), 10000));
    EXPECT_FALSE(paris.Matches(GeodeticDatum::FromEllipsoid("", e, pm + 1.2 * tenThousandth, 1), 10000));
}

TEST(GeodeticTransform, EqualityIgnoresNamesAndCodes) {
    const GeodeticDatum d = GeodeticDatum::FromEllipsoid("D", Ellipsoid::FromAxes("E", M(6378206.4), M(6356583.8), 7008), 0, 4267);
    // Built from a datum alone, the transform is the identity: no shifts, no rotations and a scale
    // of 1. It therefore equals the explicit zero transform below, in spite of that one's name and
    // code.
    const GeodeticTransform none(d);
    EXPECT_EQ(none.GetScale(), 1);
    EXPECT_EQ(none.GetDX(), 0);
    EXPECT_EQ(none.GetRZ(), 0);
    EXPECT_TRUE(none.GetMethodName().empty());
    EXPECT_EQ(none.GetTransformEPSGCode(), -1);
    EXPECT_TRUE(none == GeodeticTransform::FromParameters("Zero", d, 0, 0, 0, 0, 0, 0, 1, 1234));
    const GeodeticTransform t = GeodeticTransform::FromParameters("M", d, -8, 160, 176, 0, 0, 0, 1, 1173);
    EXPECT_FALSE(t == none);
    struct Change {
        const char* what;
        GeodeticTransform other;
    };
    const double s = 4.84813681109536e-06;  // one second of arc
    // Each row moves one parameter by a whole rounding step or more. At precision 10000 a dX of
    // -8.0001 becomes -80001 against -80000, and a scale of 1.0001 becomes 10001 against 10000.
    // Rotations are counted in seconds of arc, hence the factor s.
    const Change changes[] = {
        {"dX", GeodeticTransform::FromParameters("M", d, -8.0001, 160, 176, 0, 0, 0, 1, 1173)},
        {"dZ", GeodeticTransform::FromParameters("M", d, -8, 160, 176.0002, 0, 0, 0, 1, 1173)},
        {"rY", GeodeticTransform::FromParameters("M", d, -8, 160, 176, 0, 1.0001e-4 * s, 0, 1, 1173)},
        {"scale", GeodeticTransform::FromParameters("M", d, -8, 160, 176, 0, 0, 0, 1.0001, 1173)},
    };
    for (const Change& c : changes) {
        EXPECT_FALSE(t == c.other) << c.what;
        EXPECT_FALSE(t.Matches(c.other, 10000)) << c.what;
    }
    // These changes all stay below half a step: -80000.4, 0.4 and 10000.4 round to -80000, 0 and
    // 10000. Name and code differ as well and do not matter.
    EXPECT_TRUE(t.Matches(GeodeticTransform::FromParameters("other", d, -8.00004, 160, 176, 0, 0.4e-4 * s, 0, 1.00004, 1), 10000));
}

TEST(Datum, AnswersFromItsRecord) {
    const GeodeticTransform record = GeodeticTransform::FromParameters(
        "M", GeodeticDatum::FromEllipsoid("D", Ellipsoid::FromAxes("E", M(6378206.4), M(6356583.8), 7008), 0, 4267), -8, 160,
        176, 0, 0, 0, 1, 1173);
    const Datum datum = Datum::FromTransform(record);
    EXPECT_EQ(datum.GetClassID(), "Datum");
    EXPECT_EQ(datum.GetSemiMajorAxis().GetValue(), 6378206.4);
    EXPECT_EQ(datum.GetSemiMinorAxis().GetValue(), 6356583.8);
    EXPECT_EQ(datum.GetFlattening(), 1 - 6356583.8 / 6378206.4);
    EXPECT_TRUE(datum.IsEllipsoid());
    EXPECT_FALSE(datum.IsSphere());
    GeodeticTransform copy;
    datum.CopyTransformRecordTo(copy);
    EXPECT_TRUE(copy == record);
    EXPECT_EQ(copy.GetTransformEPSGCode(), 1173);
    // Constructing the record from the datum keeps the transform part, as the method name shows.
    const GeodeticTransform fromDatum(datum);
    EXPECT_EQ(fromDatum.GetMethodName().s, "M");
    // Without the transformation it is another datum.
    const Datum bare = Datum::FromGeodeticDatum(record);
    // The record is passed where a geodetic datum is wanted, so the shifts -8, 160 and 176 stay
    // behind and the result differs. The next line holds because the prime meridian here is 0, the
    // same as that of a bare ellipsoid.
    EXPECT_TRUE(bare.NotEquals(datum));
    EXPECT_TRUE(bare.Equals(Datum::FromEllipsoid(record)));
    Datum assigned;
    EXPECT_THROW(assigned.GetModuli(), DatumError);
    // Assign turns an unset datum into a set one and returns its own object, also when source and
    // target are the same.
    EXPECT_EQ(&assigned.Assign(datum), &assigned);
    EXPECT_TRUE(assigned.Equals(datum));
    EXPECT_EQ(&assigned.Assign(assigned), &assigned);
    // The clone must be equal in value and yet a separate object, which is why the addresses are
    // compared too.
    const auto clone = datum.Clone();
    EXPECT_TRUE(clone->Equals(datum));
    EXPECT_NE(clone.get(), &datum);
}

}  // namespace

}  // namespace DatumRecordsTestFile
