// The regular star against d3-geo-projection's Berghaus star (data/make_star_table.mjs, spike
// counts 3 to 24) and Miller's oblated stereographic against PROJ's mil_os with its coefficients
// made exact (data/make_oblated_table.py): images within 1e-9 on the unit sphere, and each map's
// inverse of its own image back within 1e-12 rad.

#include "AzimuthalTestSupport.h"

#include "projection/parameters/IntegerParameterValues.h"
#include "projections/azimuthal/RegularStar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace {

using namespace AzimuthalTest;

// Compares two projections row by row with tables of reference images, then inverts each computed
// image to see whether the starting point comes back. Star() makes a regular star for a given
// spike count from a clone of the default parameters, which it can change and hand over to Create.
// Both tests keep the largest forward and round-trip errors and print them at the end, so a drift
// inside the tolerances stays visible.
std::shared_ptr<IProjection> Star(std::uint32_t n) {
    auto parameters = FactoryOf("regular star")->GetDefaultValues()->Clone();
    EXPECT_TRUE(dynamic_cast<WholeParameterValue&>(*parameters->Value(0)).SetValue(n));
    const ProjectionCenter pole(kHalfPi, 0, 0);
    return FactoryOf("regular star")->Create(Sphere(), pole, pole, std::move(parameters));
}

TEST(AzimuthalTwoReference, RegularStarAgainstD3Berghaus) {
    const auto table = LoadTable(LUM_TEST_DATA_DIR, "star.csv");
    // Without a minimum size, an empty or cut-off table would run the loop few times or not at all
    // and still pass.
    ASSERT_GT(table.size(), 5000u);
    std::map<std::uint32_t, std::shared_ptr<IProjection>> stars;
    double forward = 0, inverse = 0;
    int inverted = 0;
    for (const ReferenceRow& row : table) {
        const auto n = static_cast<std::uint32_t>(row.values[0]);
        // A new count gets a null pointer in the map, which the next line fills through this
        // reference, so each star is built once however many rows use it.
        auto& star = stars[n];
        if (!star) star = Star(n);
        const Spherical point = row.Point();
        const Vector2 want(row.values[1], row.values[2]);
        const Vector2 got = star->Forward(point);
        const double error = std::hypot(got.x - want.x, got.y - want.y);
        EXPECT_LE(error, 1e-9) << "n " << n << ": " << row.latitude << ", " << row.longitude << " gives " << got << " for " << want;
        // fmax ignores a NaN operand, so a NaN error is entered as 1.0 to show up in the printed
        // maximum.
        forward = std::fmax(forward, error != error ? 1.0 : error);
        // At the antipode every longitude of a spike meets; three spikes touch the equator circle
        // at their notches, where the map squeezes the longitudes to nothing.
        if (row.latitude < -89.99) continue;
        // remainder folds the longitude into -60 to 60, so this skips southern points within 0.1°
        // of 60°, 180° and -60°: 60.05 becomes -59.95 and is skipped, 0 stays 0 and is kept. The
        // forward image has already been checked by then.
        if (n == 3 && row.latitude < 0 && std::fabs(std::remainder(row.longitude, 120.0)) > 59.9) continue;
        ++inverted;
        // Inverting the computed image rather than the table's keeps the forward error out of the
        // round trip.
        const Spherical back = star->Inverse(got);
        const double e = AngularError(back, point);
        EXPECT_LE(e, 1e-12) << "n " << n << ": " << row.latitude << ", " << row.longitude << " back as " << back.latitude / kDegree
                            << ", " << back.longitude / kDegree;
        inverse = std::fmax(inverse, e != e ? 1.0 : e);
    }
    std::printf("star.csv   %5zu rows  forward %.2e  round trip %.2e rad (%d)\n", table.size(), forward, inverse, inverted);
}

TEST(AzimuthalTwoReference, MillerOblatedAgainstPROJWithExactCoefficients) {
    const auto table = LoadTable(LUM_TEST_DATA_DIR, "mil_os.csv");
    ASSERT_GT(table.size(), 4000u);
    const auto factory = FactoryOf("Miller oblated stereographic");
    // The factory's own centre and defaults are used, so changing either moves the images away
    // from the table.
    const auto full = Full("Miller oblated stereographic", factory->GetDefaultCenter(), factory->GetDefaultValues());
    double forward = 0, inverse = 0;
    for (const ReferenceRow& row : table) {
        const Spherical point = row.Point();
        const Vector2 want(row.values[1], row.values[2]);
        // Every table point must lie inside the map's domain; no row is skipped here, unlike in
        // the star test.
        EXPECT_TRUE(full->IsForwardDefined(point)) << row.latitude << ", " << row.longitude;
        const Vector2 got = full->Forward(point);
        const double error = std::hypot(got.x - want.x, got.y - want.y);
        EXPECT_LE(error, 1e-9) << row.latitude << ", " << row.longitude << " gives " << got << " for " << want;
        forward = std::fmax(forward, error != error ? 1.0 : error);
        const Spherical back = full->Inverse(got);
        const double e = AngularError(back, point);
        EXPECT_LE(e, 1e-12) << row.latitude << ", " << row.longitude << " back as " << back.latitude / kDegree << ", "
                            << back.longitude / kDegree;
        inverse = std::fmax(inverse, e != e ? 1.0 : e);
    }
    std::printf("mil_os.csv %5zu rows  forward %.2e  round trip %.2e rad\n", table.size(), forward, inverse);
}

}  // namespace
