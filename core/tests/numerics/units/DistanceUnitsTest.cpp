/*
 * Checks unit conversion, arithmetic, comparison and areas. Operations on mixed units give their
 * result in the left operand's unit, and metres are the common ground between units. Equality is
 * exact within one unit and tolerant across units, so many cases pair two units on purpose.
 * Ellipsoidal units take their length from a datum, which makes sameness of unit depend on that
 * length as well as on the class.
 */
#include "numerics/units/DistanceUnits.h"

#include "numerics/units/DatumAxis.h"
#include "numerics/hash/Hash.h"
#include "numerics/units/DistanceUnitClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

template <class Unit>
DistanceUnits In(double x) {
    return {std::make_shared<Unit>(), x};
}

// A datum reduced to its semimajor axis.
class AxisDatum : public IDatumAxis {
public:
    explicit AxisDatum(DistanceUnits axis) : fAxis(std::move(axis)) {}
    // Returns the axis in the unit it was given, so a datum may state it in kilometres and the
    // ellipsoidal unit has to convert it.
    DistanceUnits GetSemiMajorAxis() const override { return fAxis; }

private:
    DistanceUnits fAxis;
};

TEST(DistanceUnits, UnitTable) {
    struct Case { std::shared_ptr<DistanceUnitsAgent> unit; const char* id; double oneInMeters; };
    const Case cases[] = {
        {std::make_shared<KilometerClass>(), "Kilometers", 1000},
        {std::make_shared<MeterClass>(), "Meters", 1},
        {std::make_shared<CentimeterClass>(), "Centimeters", 0.01},
        {std::make_shared<MillimeterClass>(), "Millimeters", 0.001},
        {std::make_shared<MileClass>(), "Miles", 1609.344},
        {std::make_shared<NauticalMileClass>(), "NauticalMiles", 1852},
        {std::make_shared<FootClass>(), "Feet", 0.3048},
        {std::make_shared<InchClass>(), "Inches", 0.0254},
        {std::make_shared<PointClass>(), "Points", 0.00035277777777777776},
        {std::make_shared<LightyearClass>(), "Lightyears", 9460528436447504.0},
        {std::make_shared<EllipsoidalClass>(6378137.0), "Ellipsoidal", 6378137},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.unit->GetClassID(), c.id);
        // Exact equality holds even for the light-year: above 2^53 doubles are 2 apart, and this
        // even number is one of them.
        EXPECT_EQ(c.unit->ToMeters(1), c.oneInMeters) << c.id;
        // Going to metres and back rounds more than once, so the result may differ from 3.5 by a
        // few units in the last place.
        EXPECT_NEAR(c.unit->FromMeters(c.unit->ToMeters(3.5)), 3.5, 1e-15 * 3.5) << c.id;
        // The ID is a hash of the ClassID's characters without the closing zero. It depends on the
        // name alone, so units of one class share it whatever their length.
        EXPECT_EQ(c.unit->GetUnitID(), Hash::Lookup3(c.id, std::strlen(c.id))) << c.id;
    }
    EXPECT_EQ(In<PointClass>(1).ToMeters(), 0.0254 / 72);
}

TEST(DistanceUnits, ArithmeticConvertsIntoTheLeftUnits) {
    EXPECT_TRUE(In<KilometerClass>(1) == DistanceUnits::Meters(1000));
    // 1 m becomes 0.001 km before the addition, giving 1.001 in kilometres.
    const DistanceUnits sum = In<KilometerClass>(1) + DistanceUnits::Meters(1);
    EXPECT_EQ(sum.GetValue(), 1.001);
    EXPECT_EQ(sum.GetUnits()->GetClassID(), "Kilometers");
    // A ratio of distances is a plain number: 1000 m / 250 m = 4.
    EXPECT_EQ(In<KilometerClass>(1) / DistanceUnits::Meters(250), 4);
    EXPECT_EQ((In<MileClass>(2) * 1.5).GetValue(), 3);
    const DistanceUnits scaled = DistanceUnits::Scaled(3, In<FootClass>(2));
    EXPECT_EQ(scaled.GetValue(), 6);
    EXPECT_EQ(scaled.GetUnits()->GetClassID(), "Feet");
    DistanceUnits target = In<KilometerClass>(0);
    // Only the value is replaced; the target keeps its kilometres, so 2500 m is stored as 2.5.
    target.ConvertFrom(DistanceUnits::Meters(2500));
    EXPECT_EQ(target.GetValue(), 2.5);
    EXPECT_EQ(target.GetUnits()->GetClassID(), "Kilometers");
    EXPECT_TRUE(DistanceUnits::Meters(999) < In<KilometerClass>(1));
    EXPECT_FALSE(In<KilometerClass>(1) < DistanceUnits::Meters(999));
    EXPECT_EQ(In<NauticalMileClass>(1).ToMeters(), 1852);
    EXPECT_EQ(In<LightyearClass>(1).ToMeters(), 9460528436447504.0);
}

TEST(DistanceUnits, Equality) {
    struct Case { DistanceUnits a, b; bool equal; };
    // Across units the allowed difference is 1e-7 times the size in metres, but never less than
    // 1e-7. At 1000 m that is 1e-4, so 1e-5 passes and 1e-3 does not. NaN on either side makes the
    // two unequal.
    const Case cases[] = {
        {DistanceUnits::Meters(1), DistanceUnits::Meters(1 + 1e-12), false},  // same unit: exact
        {DistanceUnits::Meters(1000 + 1e-5), In<KilometerClass>(1), true},     // 1e-5 < 1000 * 1e-7
        {DistanceUnits::Meters(1000 + 1e-3), In<KilometerClass>(1), false},
        {DistanceUnits::Meters(0.5e-7), In<KilometerClass>(0), true},          // absolute below 1
        {In<FootClass>(1), In<InchClass>(12), true},
        {DistanceUnits::Meters(std::nan("")), In<KilometerClass>(1), false},
        {DistanceUnits::Meters(1), In<KilometerClass>(std::nan("")), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.GetValue() << " vs " << c.b.GetValue();
        // Inequality must be the exact opposite of equality, for NaN as well.
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
    const DistanceUnits unset;
    EXPECT_TRUE(std::isnan(unset.GetValue()));
    EXPECT_EQ(unset.GetUnits()->GetClassID(), "Meters");
    // Even an object compared with itself is unequal here, so equality may not take a shortcut for
    // identical operands.
    EXPECT_FALSE(unset == unset);
    EXPECT_TRUE(unset != unset);
}

TEST(DistanceUnits, EllipsoidalUnitsOfDifferentDatumsConvertThroughMetres) {
    const AxisDatum grs80(DistanceUnits::Meters(6378137));
    const AxisDatum sphere(In<KilometerClass>(6371));
    const DistanceUnits a = DistanceUnits::Ellipsoidal(grs80, 1);
    const DistanceUnits b = DistanceUnits::Ellipsoidal(sphere, 1);
    EXPECT_EQ(a.ToMeters(), 6378137);
    EXPECT_EQ(b.ToMeters(), 6371000);
    EXPECT_EQ(a.GetUnits()->GetUnitID(), b.GetUnits()->GetUnitID());  // the same kind...
    EXPECT_FALSE(a.GetUnits()->IsSameUnit(*b.GetUnits()));              // ...but not the same unit
    EXPECT_FALSE(a == b);
    // b is 6371000 m, about 0.998881 of a's axis, so the sum is about 1.998881 in a's unit. Adding
    // the raw values would give 2.
    EXPECT_NEAR((a + b).GetValue(), 1 + 6371000.0 / 6378137.0, 1e-15);
    EXPECT_TRUE(DistanceUnits::Ellipsoidal(sphere, 6378137.0 / 6371000.0) == a);
    // Two ellipsoidal units of the same length are one unit: exact comparison, no conversion.
    const DistanceUnits c = DistanceUnits::Ellipsoidal(AxisDatum(DistanceUnits::Meters(6378137)), 1);
    EXPECT_TRUE(a.GetUnits()->IsSameUnit(*c.GetUnits()));
    EXPECT_TRUE(a == c);
    EXPECT_EQ((a + c).GetValue(), 2);
}

TEST(AreaUnits, ProductsAndRatios) {
    // The right factor is converted to the left one's unit first: 500 m is 0.5 km, and 2 * 0.5 = 1
    // square kilometre, or 1e6 square metres.
    const AreaUnits a = In<KilometerClass>(2) * DistanceUnits::Meters(500);
    EXPECT_EQ(a.GetValue(), 1);
    EXPECT_EQ(a.GetUnits()->GetClassID(), "Kilometers");
    EXPECT_EQ(a.ToSquareMeters(), 1e6);
    const AreaUnits b = DistanceUnits::Meters(1000) * DistanceUnits::Meters(250);
    // The areas have different units, so they must be brought to a common one: 1e6 / 250000 = 4.
    // Dividing the raw values would give 1 / 250000.
    EXPECT_EQ(a / b, 4);
    const AreaUnits c = In<KilometerClass>(1) * In<KilometerClass>(0.5);
    // Both areas are in square kilometres, so the values divide directly: 1 / 0.5 = 2.
    EXPECT_EQ(a / c, 2);
}

}  // namespace
