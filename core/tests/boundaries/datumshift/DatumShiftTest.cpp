// The datum shift against PROJ's (data/make_datum_shift.py), and its edge cases.

#include "boundaries/datumshift/DatumShift.h"
#include "earth/Datum.h"
#include "earth/DatumError.h"
#include "numerics/geometry/IntRange.h"
#include "runtime/math/Constants.h"

#include "ExceptionText.h"
#include "ReferenceTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kRadian = lum::kRadiansPerDegree;
// One second of arc in radians, about 4.85e-6.
constexpr double kSecond = kRadian / 3600;

// A datum from its ellipsoid and the seven parameters as +towgs84 writes them.
Datum MakeDatum(const std::vector<std::string>& f) {
    // The third cell is the semi-major axis in metres. The fifth is the inverse flattening when
    // the fourth reads rf, and otherwise the semi-minor axis in metres.
    const double a = std::stod(f[2]), value = std::stod(f[4]);
    const DistanceUnits axis = DistanceUnits::Meters(a);
    const Ellipsoid ellipsoid = f[3] == "rf" ? Ellipsoid::FromFlattening(f[1], axis, 1 / value, -1)
                                             : Ellipsoid::FromAxes(f[1], axis, DistanceUnits::Meters(value), -1);
    double p[7];
    for (int i = 0; i < 7; ++i) p[i] = std::stod(f[5 + i]);
    // The translations stay in metres, the rotations go from arc seconds to radians, and the scale
    // goes from parts per million to a factor, so a value of 2 becomes 1.000002.
    return Datum::FromTransform(GeodeticTransform::FromParameters(f[1], GeodeticDatum(ellipsoid), p[0], p[1], p[2],
                                                                  p[3] * kSecond, p[4] * kSecond, p[5] * kSecond,
                                                                  1 + p[6] * 1e-6, -1));
}

bool HasRotations(const Datum& d) {
    const GeodeticTransform& t = d.GetTransformRecord();
    return t.GetRX() != 0 || t.GetRY() != 0 || t.GetRZ() != 0;
}

TEST(DatumShift, AgreesWithProj) {
    std::map<std::string, Datum> datums;
    int count = 0;
    double worstPlain = 0, worstRotated = 0;
    for (const std::string& line : ReferenceTable::Lines(std::string(LUM_TEST_DATA_DIR) + "/datum_shift.csv")) {
        const ReferenceTable::Cells f = ReferenceTable::Split(line);
        if (f[0] == "datum") {
            // Points refer to their datums by name through at(), which throws for an unknown key,
            // so the table must list a datum before the first point that uses it.
            datums.emplace(f[1], MakeDatum(f));
            continue;
        }
        const Datum& d1 = datums.at(f[1]);
        const Datum& d2 = datums.at(f[2]);
        const double lat = std::stod(f[3]), lon = std::stod(f[4]), h = std::stod(f[5]);
        const double lat2 = std::stod(f[6]), lon2 = std::stod(f[7]), h2 = std::stod(f[8]);
        const double a1 = d1.GetSemiMajorAxis().ToMeters(), a2 = d2.GetSemiMajorAxis().ToMeters();
        // Heights in a Spherical are fractions of the semi-major axis, so each is divided by the
        // axis of its own datum: 1000 m on an axis of 6378137 m is about 1.57e-4. The result is
        // multiplied by a2, not a1.
        Spherical p(lat * kRadian, lon * kRadian, h / a1);
        // A wrap other than 0 is set on purpose, so that the check below shows the shift clearing
        // it.
        p.wrap = 3;
        const Spherical q = DatumShift(d1, d2).Apply(p);
        EXPECT_EQ(q.wrap, 0);
        // The distance apart in metres, near enough: a arc along each axis, and the height.
        double dLon = q.longitude - lon2 * kRadian;
        // Longitudes on either side of the antimeridian, such as 3.14 and -3.14, differ by 6.28;
        // taking off a turn leaves the true gap of about -0.003.
        if (dLon > lum::kPi) dLon -= lum::kTwoPi;
        if (dLon < -lum::kPi) dLon += lum::kTwoPi;
        const double apart = std::hypot(a2 * (q.latitude - lat2 * kRadian), a2 * std::cos(lat2 * kRadian) * dLon,
                                        q.height * a2 - h2);
        // PROJ inverts a target's small-angle matrix by transposing it, which differs from the
        // exact inverse by about a millimetre.
        const bool rotated = HasRotations(d2);
        EXPECT_LE(apart, rotated ? 2e-3 : 1e-6) << line;
        (rotated ? worstRotated : worstPlain) = std::max(rotated ? worstRotated : worstPlain, apart);
        ++count;
    }
    EXPECT_GE(count, 1300);
    std::printf("datum shift against PROJ, %d points: worst %.1e m, %.1e m where the target has rotations\n", count,
                worstPlain, worstRotated);
}

TEST(DatumShift, EqualDatumsReturnThePointBitForBit) {
    const Datum d = Datum::FromName("Tokyo Datum::Japan Molodensky");
    const DatumShift shift(d, Datum::FromName("Tokyo Datum::Japan Molodensky"));
    // Equal datums are not reported as an identity, yet Apply still gives the point back
    // unchanged, so IsIdentity cannot be used to predict that.
    EXPECT_FALSE(shift.IsIdentity());
    Spherical p(0.6, 2.4, 1e-5);
    p.wrap = -7;
    const Spherical q = shift.Apply(p);
    // Comparing bits shows that no arithmetic took place: a trip through Cartesian coordinates and
    // back could change the last place. The wrap of -7 also survives, whereas a real shift sets it
    // to 0.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(q.latitude), std::bit_cast<std::uint64_t>(p.latitude));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(q.longitude), std::bit_cast<std::uint64_t>(p.longitude));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(q.height), std::bit_cast<std::uint64_t>(p.height));
    EXPECT_EQ(q.wrap, -7);
    // Even a point no shift could handle.
    const Spherical nan(std::nan(""), 9, -2);
    EXPECT_TRUE(std::isnan(shift.Apply(nan).latitude));
    EXPECT_EQ(shift.Apply(nan).longitude, 9);
}

TEST(DatumShift, TranslationOnlyIsTheCartesianShift) {
    const Datum d1 = Datum::FromName("North American Datum 1927::USA Mean Molodensky");
    const Datum d2 = Datum::WGS84();
    const double a1 = d1.GetSemiMajorAxis().ToMeters(), a2 = 6378137;
    Spherical p(0.52, -1.74, 232 / a1);
    p.wrap = 1;
    const Spherical q = DatumShift::Make(d1, d2)->Apply(p);
    // The Cartesian point comes in units of the semi-major axis. It is scaled to metres by a1,
    // moved by the three translations in metres, and brought into units of the target's axis by 1
    // / a2.
    const Vector3 expected = ToCartesianOnEllipsoid(p, d1.GetModuli().GetK()) * a1 + Vector3(-8, 160, 176);
    const Spherical r = ToSphericalOnEllipsoid(expected * (1 / a2), d2.GetModuli().GetK());
    // Exact equality requires the shift to do the same operations in the same order as above.
    // Dividing by a2 instead of multiplying by 1 / a2 could already differ in the last place.
    EXPECT_EQ(q.latitude, r.latitude);
    EXPECT_EQ(q.longitude, r.longitude);
    EXPECT_EQ(q.height, r.height);
    EXPECT_EQ(q.wrap, 0);
    // And back again, up to the accuracy of the Cartesian-to-geodetic step.
    Spherical back = DatumShift(d2, d1).Apply(q);
    EXPECT_NEAR(back.latitude, p.latitude, 1e-12);
    EXPECT_NEAR(back.longitude, p.longitude, 1e-12);
    EXPECT_NEAR(back.height * a1, 232, 1e-5);
}

TEST(DatumShift, ScaleOnlyScalesTheCartesianPoint) {
    const GeodeticDatum datum(Ellipsoid::FromName("International 1924"));
    const Datum scaled = Datum::FromTransform(GeodeticTransform::FromParameters("", datum, 0, 0, 0, 0, 0, 0, 1.000001, -1));
    const Datum asMatrix = Datum::FromTransform(
        GeodeticTransform::FromParameters("", datum, 0, 0, 0, 0, 0, 1e-300, 1.000001, -1));  // takes the matrix path
    const Datum wgs = Datum::WGS84();
    const Spherical p(-0.3, 0.8, 0.0002);
    const Spherical byScale = DatumShift(scaled, wgs).Apply(p);
    // A rotation of 1e-300 is not zero, so it selects the matrix, but it is far too small to alter
    // any coordinate. The two ways of computing must therefore agree to rounding.
    const Spherical byMatrix = DatumShift(asMatrix, wgs).Apply(p);
    const double a = 6378388;
    const Spherical expected = ToSphericalOnEllipsoid(ToCartesianOnEllipsoid(p, scaled.GetModuli().GetK()) * a * 1.000001 * (1 / 6378137.0),
                                                      wgs.GetModuli().GetK());
    EXPECT_NEAR(byScale.latitude, expected.latitude, 1e-15);
    EXPECT_NEAR(byScale.height, expected.height, 1e-15);
    EXPECT_NEAR(byScale.latitude, byMatrix.latitude, 1e-15);
    EXPECT_NEAR(byScale.longitude, byMatrix.longitude, 1e-15);
    EXPECT_NEAR(byScale.height, byMatrix.height, 1e-15);
    // Scaling back on the target side returns the point.
    const Spherical back = DatumShift(wgs, scaled).Apply(byScale);
    EXPECT_NEAR(back.latitude, p.latitude, 1e-13);
    EXPECT_NEAR(back.height, p.height, 1e-13);
}

// A datum whose eccentricity no record can hold: the constructor's range test must catch it.
class EccentricDatum : public Datum {
public:
    explicit EccentricDatum(double e) : Datum(Datum::WGS84()), fE(e) {}
    // Only the moduli are replaced, and everything else is that of WGS84. The second modulus is
    // NaN because sqrt(1 - k * k) has no real value for k = 1.5.
    Moduli GetModuli() const override { return Moduli(fE, std::nan("")); }

private:
    double fE;
};

TEST(DatumShift, ConstructionRefusesWhatItCannotShift) {
    const Datum wgs = Datum::WGS84();
    // A scale of 0 turns the datum's matrix into zeros. As a target it must be inverted, which
    // fails; as a source it is only multiplied by, so the last case below expects no error.
    const Datum zeroScale = Datum::FromTransform(
        GeodeticTransform::FromParameters("", GeodeticDatum(Ellipsoid::FromName("GRS 1980")), 1, 2, 3, 0, 0, 0, 0, -1));
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { DatumShift(EccentricDatum(1.5), wgs); }, "RangeError: rangeOverflow"},
        {[&] { DatumShift(wgs, EccentricDatum(1.5)); }, "RangeError: rangeOverflow"},
        {[&] { DatumShift(EccentricDatum(-0.5), EccentricDatum(1.5)); }, "RangeError: rangeUnderflow"},  // the source first
        {[&] { DatumShift(Datum(), wgs); }, "DatumError: Uninitialized datum"},
        {[&] { DatumShift(wgs, Datum()); }, "DatumError: Uninitialized datum"},
        {[&] { DatumShift::Make(wgs, zeroScale); }, "Matrix33: The matrix is singular and cannot be inverted"},
        {[&] { DatumShift::Make(zeroScale, wgs); }, "no error"},
    };
    for (const auto& [action, text] : cases) EXPECT_EQ(TextOf(action), text);
}

// Datums made by static initialisers, before main and in whatever order the program's own
// initialisers run: the table loads itself on that first use.
const Datum gStaticSource = Datum::FromName("North American Datum 1927::USA Mean Molodensky");
const Datum gStaticTarget = Datum::FromEPSG(7030);

TEST(DatumShift, BetweenDatumsMadeByStaticInitialisers) {
    EXPECT_EQ(gStaticSource.GetTransformRecord().GetDY(), 160);
    EXPECT_TRUE(gStaticTarget.Equals(Datum::WGS84()));
    // At latitude and longitude 0 the point lies on the X axis at a1, so its new height is close
    // to -8 + 6378206.4 - 6378137 = 61.4 m. The Y and Z translations of 160 and 176 m add only
    // about 0.004 m, which the tolerance covers.
    const Spherical q = DatumShift(gStaticSource, gStaticTarget).Apply(Spherical(0, 0, 0));
    EXPECT_NEAR(q.height * 6378137, 61.4, 0.01);  // dX - (a1 - a2) at the origin
}

TEST(DatumShift, NaNGivesNaN) {
    const DatumShift shift(Datum::FromName("CH1903::Molodensky"), Datum::WGS84());
    // The third point has a NaN height alone. Height enters the Cartesian coordinates, so it must
    // show in the latitude or longitude too and not only in the height that comes back.
    for (const Spherical& p : {Spherical(std::nan(""), 0, 0), Spherical(0, std::nan(""), 0), Spherical(0.1, 0.2, std::nan(""))}) {
        const Spherical q = shift.Apply(p);
        EXPECT_TRUE(std::isnan(q.latitude) || std::isnan(q.longitude));
    }
}

}  // namespace
