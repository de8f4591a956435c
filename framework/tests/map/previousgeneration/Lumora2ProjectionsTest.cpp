// The old projection codes: which codes have a row, each row against the catalogue (its name
// registered, its parameters of the kinds the registered projection takes), and the steps that
// move a map's centre, page or scales.

#include "map/previousgeneration/Lumora2Projections.h"

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "numerics/geometry/Vector3.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/IntegerParameterValues.h"
#include "projection/parameters/PointParameterValues.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace {

using Lumora2::MapRecord;

// The codes without a row, as ranges.
bool HasNoRow(int code) {
    const std::pair<int, int> ranges[] = {{0, 0},     {2, 3},     {9, 9},     {45, 45},   {84, 84},
                                          {92, 496},  {500, 594}, {600, 665}, {681, 681}, {700, 796},
                                          {800, 876}, {879, 888}, {900, 989}, {991, 991}, {1000, 65535}};
    return std::any_of(std::begin(ranges), std::end(ranges),
                       [code](const auto& range) { return code >= range.first && code <= range.second; });
}

MapRecord Fresh() {
    MapRecord map;
    map.parameters = std::make_shared<ProjectionParameterArray>();
    map.center = SphericalDegrees(0, 0, 0);
    map.centerRotation = 0;
    map.pageRotation = 0;
    map.xScale = 1;
    map.yScale = 1;
    return map;
}

// Old reals that every projection takes: anchors apart, standard parallels in order.
constexpr std::array<double, 6> kPlausible = {30, 60, 40, 80, -20, 100};

TEST(Lumora2Projections, ExactlyTheTableHasRows) {
    const std::vector<std::uint16_t> codes = Lumora2::ProjectionCodes();
    EXPECT_EQ(codes.size(), 152u);
    const std::set<std::uint16_t> rows(codes.begin(), codes.end());
    EXPECT_EQ(rows.size(), 152u);
    for (int code = 0; code <= 65535; ++code) {
        EXPECT_EQ(rows.count(static_cast<std::uint16_t>(code)) == 1, !HasNoRow(code)) << code;
        if (!HasNoRow(code)) continue;
        MapRecord map = Fresh();
        try {
            Lumora2::ConvertProjection(map, static_cast<std::uint16_t>(code), kPlausible);
            ADD_FAILURE() << code;
        } catch (const Lumora2::Error& e) {
            EXPECT_EQ(e.Code(), 6);
        }
        if (code > 2000) code += 997;  // the rest sparsely
    }
}

// Rows whose old projection had no parameters where the registered one has some: the map gets
// the registered projection's defaults, which are the old projection's fixed values.
const std::set<std::uint16_t> kTakesDefaults = {4, 47, 62, 64, 65, 68, 599};
// Rows whose projection the catalogue does not hold (yet): their maps give the registry's
// unknown-name error when converted, and are left out of the import.
const std::set<std::uint16_t> kNotRegistered = {666, 877, 878, 889, 890, 891, 892, 893, 894,
                                                898};

// Every row against the registry: a registered name whose parameters have the count and kinds of
// the registered projection's, so the map keeps them; or one of the two lists above.
TEST(Lumora2Projections, EveryRowAgainstTheRegistry) {
    std::vector<std::uint16_t> missing;
    for (const std::uint16_t code : Lumora2::ProjectionCodes()) {
        SCOPED_TRACE(code);
        MapRecord map = Fresh();
        UTF8String name;
        try {
            name = Lumora2::ConvertProjection(map, code, kPlausible);
        } catch (const std::exception& e) {
            // Only the codes that look their own projection up may fail, and only when it is
            // not registered.
            EXPECT_TRUE(kNotRegistered.count(code)) << e.what();
            continue;
        }
        std::shared_ptr<const ProjectionManager::Entry> entry;
        try {
            entry = ProjectionManager::FindEntry(name);
        } catch (const ProjectionManagerError&) {
            missing.push_back(code);
            EXPECT_TRUE(kNotRegistered.count(code)) << name.s << " is not registered";
            continue;
        }
        EXPECT_FALSE(kNotRegistered.count(code)) << name.s << " is registered now: move it off the list";
        const auto defaults = entry->descriptor->GetAspectList()->At(entry->aspects.front())->GetDefaultValues();
        bool fits = defaults->Count() == map.parameters->Count();
        for (std::uint64_t i = 0; fits && i < defaults->Count(); ++i)
            fits = defaults->Value(i)->GetKind() == map.parameters->Value(i)->GetKind();
        EXPECT_NE(fits, kTakesDefaults.count(code) == 1) << name.s;
        for (std::uint64_t i = 0; i < map.parameters->Count(); ++i) {
            EXPECT_TRUE(map.parameters->IsVisible(static_cast<std::uint16_t>(i)));
            EXPECT_TRUE(map.parameters->IsActive(static_cast<std::uint16_t>(i)));
        }
    }
    std::printf("codes whose projection is not registered:");
    for (const std::uint16_t code : missing) std::printf(" %u", code);
    std::printf("\n");
}

double Scalar(const MapRecord& map, std::uint64_t i) {
    return dynamic_cast<const ScalarParameterValue&>(*map.parameters->Value(i)).GetValue();
}

TEST(Lumora2Projections, ConicParametersInOrder) {
    MapRecord map = Fresh();
    EXPECT_EQ(Lumora2::ConvertProjection(map, 37, {30, 60, 1, 2, 3, 4}).s, "equidistant conic");
    ASSERT_EQ(map.parameters->Count(), 3u);
    const char* labels[] = {"Latitude of origin", "Standard parallel 1", "Standard parallel 2"};
    const double values[] = {0, 30, 60};
    for (std::uint64_t i = 0; i < 3; ++i) {
        EXPECT_EQ(map.parameters->Value(i)->GetLabel().s, labels[i]);
        EXPECT_EQ(map.parameters->Value(i)->GetClassID(), LatitudeParameterValue::kClassID);
        EXPECT_EQ(Scalar(map, i), values[i]);
    }
}

TEST(Lumora2Projections, EnumerationsWholeNumbersAndPoints) {
    const struct {
        std::uint16_t code;
        double p0;
        const char* selected;
    } cases[] = {
        {32, 2, "Spline"},          {32, 1, "Interpolation"}, {32, 3.9, "Polynomial"}, {32, 0, "Interpolation"},
        {32, 4, "Interpolation"},   {32, 257, "Interpolation"}, {32, 258, "Spline"},  {32, NAN, "Interpolation"},
        {66, 1, "Winkel"},          {66, 2, "Bartholomew"},
    };
    for (const auto& c : cases) {
        MapRecord map = Fresh();
        Lumora2::ConvertProjection(map, c.code, {c.p0, 0, 0, 0, 0, 0});
        const auto& enumeration = dynamic_cast<const EnumerationParameterValue&>(*map.parameters->Value(0));
        EXPECT_EQ(enumeration.GetChoice(enumeration.GetSelection()).s, c.selected) << c.code << ' ' << c.p0;
    }
    const struct {
        double p1;
        std::uint32_t spread;
    } spreads[] = {{2.9, 2}, {-3.5, 0}, {NAN, 0}, {1e20, 0xffffffffu}, {7, 7}};
    for (const auto& s : spreads) {
        MapRecord map = Fresh();
        Lumora2::ConvertProjection(map, 897, {1.5, s.p1, 0, 0, 0, 0});
        EXPECT_EQ(Scalar(map, 0), 1.5);
        EXPECT_EQ(dynamic_cast<const WholeParameterValue&>(*map.parameters->Value(1)).GetValue(), s.spread) << s.p1;
    }
    MapRecord map = Fresh();
    Lumora2::ConvertProjection(map, 69, {10, 20, 30, 40, 50, 60});
    ASSERT_EQ(map.parameters->Count(), 3u);
    const auto& third = dynamic_cast<const SphericalPointParameterValue&>(*map.parameters->Value(2)).GetValue();
    EXPECT_EQ(third.latitude, 50);
    EXPECT_EQ(third.longitude, 60);
    EXPECT_EQ(third.height, 0);
}

TEST(Lumora2Projections, PagesAndScales) {
    const struct {
        std::uint16_t code;
        double p0;
        double x, y, rotation;
    } cases[] = {
        {995, 0, 1, 1.05, 0},  {996, 0, 1 / 1.08, 1.08, 0}, {998, 0, 1 / 1.23, 1.23, 0}, {999, 0, 1 / 1.185, 1.185, 0},
        {994, 0, 1, 1, 0},     {997, 0, 1, 1, 0},           {81, 0, 1, 1, -45},          {83, 0, 1, 1, -45},
        {82, 0, 1, 1, 0},      {1, 0.9996, 0.9996, 0.9996, 0}, {1, 0, 1, 1, 0},          {1, NAN, 1, 1, 0},
    };
    for (const auto& c : cases) {
        MapRecord map = Fresh();
        // x scale 1.05 and y scale 1 become 1 and 1.05.
        map.xScale = c.code == 995 ? 1.05 : 1;
        Lumora2::ConvertProjection(map, c.code, {c.p0, 0, 0, 0, 0, 0});
        EXPECT_DOUBLE_EQ(map.xScale, c.x) << c.code;
        EXPECT_DOUBLE_EQ(map.yScale, c.y) << c.code;
        EXPECT_EQ(map.pageRotation, c.rotation) << c.code;
        if (c.code == 1) {
            EXPECT_EQ(map.parameters->Count(), 0u);
        }
    }
    // Outdated names come back as the catalogue's.
    MapRecord map = Fresh();
    EXPECT_EQ(Lumora2::ConvertProjection(map, 598, kPlausible).s, "BSAM");
    EXPECT_EQ(Lumora2::ConvertProjection(map, 599, kPlausible).s, "Braun cylindric");
}

Vector3 Unit(double latitudeDegrees, double longitudeDegrees) {
    const double phi = latitudeDegrees * lum::kRadiansPerDegree, lambda = longitudeDegrees * lum::kRadiansPerDegree;
    return Vector3(std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi));
}

// The map's centre is carried by the rotation that takes (0, 0) to the projection's own centre.
// The bipolar projection's centre is fixed; two anchors give their great circle's midpoint; the
// armadillo turns the centre without changing its rotation.
TEST(Lumora2Projections, CentresMoveWithTheProjection) {
    MapRecord bipolar = Fresh();
    bipolar.centerRotation = 12;
    Lumora2::ConvertProjection(bipolar, 39, kPlausible);
    EXPECT_NEAR(bipolar.center.latitude, 17 + 14 / 60.0 + 50.9201 / 3600, 1e-11);
    EXPECT_NEAR(bipolar.center.longitude, -(73 + 2 / 60.0 + 11.7341 / 3600), 1e-11);
    EXPECT_EQ(bipolar.centerRotation, 12);

    for (const std::uint16_t code : {55, 56}) {
        MapRecord map = Fresh();
        Lumora2::ConvertProjection(map, code, {10, 20, 10, 60, 0, 0});
        const Vector3 mid = Unit(10, 20) + Unit(10, 60);
        const double norm = std::sqrt(mid.x * mid.x + mid.y * mid.y + mid.z * mid.z);
        EXPECT_NEAR(map.center.latitude, std::asin(mid.z / norm) * lum::kDegreesPerRadian, 1e-9) << code;
        EXPECT_NEAR(map.center.longitude, 40, 1e-9) << code;
    }

    MapRecord armadillo = Fresh();
    armadillo.centerRotation = 3;
    Lumora2::ConvertProjection(armadillo, 90, kPlausible);
    EXPECT_EQ(armadillo.centerRotation, 3);
    EXPECT_GT(std::hypot(armadillo.center.latitude, armadillo.center.longitude), 1);
    // The rotation carries (40, 0) onto (0, 10): a centre there goes to the origin's image.
    MapRecord there = Fresh();
    there.center = SphericalDegrees(40, 0, 0);
    Lumora2::ConvertProjection(there, 90, kPlausible);
    EXPECT_NEAR(there.center.latitude, 0, 1e-9);
    EXPECT_NEAR(there.center.longitude, 10, 1e-9);
}

}  // namespace
