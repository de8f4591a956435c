// The family's interrupted maps as a document builds them: their lobes invert through the class's
// own inverse (the equatorial scheme's inverse interceptor), and agree with the numeric inverse of
// the whole forward chain, which inverted them before, on and off the lobes.

#include "catalogue/spec/ProjectionSpec.h"
#include "evaluation/full/FullProjection.h"
#include "evaluation/interruption/Equatorial.h"
#include "evaluation/interruption/Presets.h"

#include "PseudocylindricTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace PseudocylindricTest;

struct InterruptedMap {
    const char* name;
    std::shared_ptr<IInterruption::Base> (*scheme)();
};

// The registered default (Goode's continental lobes) and other lobes over maps whose poles are
// points (the sinusoidal, Mollweide, Craster) and lines (Eckert IV).
const InterruptedMap kMaps[] = {
    {"Goode homolosine", IInterruption::MakeGoodeContinental}, {"Goode homolosine", IInterruption::MakeGoodeOceanic},
    {"Craster parabolic", IInterruption::MakeBoggs},           {"Mollweide", IInterruption::MakeSinoidal},
    {"sinusoidal", IInterruption::MakeMcBryde},                {"Eckert IV", IInterruption::MakeHemispheric},
};

// The map at the default centre, placed by `placement` after its scheme when one is given.
std::shared_ptr<IFullProjection> Interrupted(const InterruptedMap& map, const std::optional<Matrix22>& placement = {}) {
    ProjectionSpec spec;
    spec.fProjectionName = UTF8String(map.name);
    spec.fDatum = Sphere();
    spec.fParameters = FactoryOf(map.name)->GetDefaultValues()->Clone();
    spec.fCenter = ProjectionCenter(0, 0, 0);
    spec.fInterruption = map.scheme();
    if (placement) spec.fAffineTransformation = *placement;
    spec.BuildFullProjection();
    return spec.fFullProjection;
}

// The same map inverted numerically: the class with the scheme's forward interceptor alone.
std::shared_ptr<IFullProjection> Numeric(const InterruptedMap& map) {
    const std::shared_ptr<const IProjection> projectionClass = Make(map.name);
    auto full = FullProjection::Create(projectionClass, Sphere());
    full->SetForwardInterceptor(map.scheme()->MakeForwardInterceptor(*projectionClass));
    return full;
}

TEST(InterruptedPseudocylindrics, EveryPointComesBackThroughItsLobe) {
    for (const InterruptedMap& map : kMaps) {
        const auto full = Interrupted(map);
        EXPECT_TRUE(full->HasInverse()) << map.name;
        const auto held = map.scheme();
        const auto& scheme = dynamic_cast<const IInterruption::Equatorial&>(*held);
        std::vector<double> longitudes = {-180, -179.9999999, 0, 179.9999999, 180};
        for (const auto* lobes : {&scheme.GetNorthLobes(), &scheme.GetSouthLobes()})
            for (const auto& lobe : *lobes)
                for (const double d : {-1e-9, 0.0, 1e-9}) longitudes.push_back(lobe.west.ToScalar() + d), longitudes.push_back(lobe.center.ToScalar() + d);
        for (const double lat : {-90.0, -89.9999999, -50.0, -1e-9, 0.0, 1e-9, 40.7, 70.0, 89.9999999, 90.0}) {
            for (const double lon : longitudes) {
                if (!(std::fabs(lon) <= 180)) continue;
                const Spherical p(lat * kDegree, lon * kDegree, 0);
                const Vector2 image = full->Forward(p);
                const Spherical back = full->Inverse(image);
                const std::string where = std::string(map.name) + " at " + std::to_string(lat) + ", " + std::to_string(lon);
                ASSERT_FALSE(std::isnan(back.latitude)) << where;
                // Within 1e-7 degrees of a pole the image decides: many latitudes share its y
                // there (a pole line's all of them), and a longitude keeps few digits; on a
                // lobe's edge the numeric inverse answers, within the 1e-11 that y leaves it.
                const bool nextToPole = std::fabs(lat) > 89;
                const double tolerance = nextToPole ? 1e-10 : 1e-12;
                if (!nextToPole) {
                    EXPECT_NEAR(back.latitude, p.latitude, tolerance) << where;
                }
                const Vector2 again = full->Forward(back);
                EXPECT_NEAR(again.x, image.x, tolerance) << where;
                EXPECT_NEAR(again.y, image.y, tolerance) << where;
                if (std::fabs(lat) < 89) {
                    EXPECT_NEAR(back.longitude, p.longitude, 1e-12) << where;
                }
            }
        }
    }
}

// A placement (a frame after the scheme) sends each point through the outer projection's chain
// to the nested interrupted one, whose scheme answers it: the images of a grid come back there too.
TEST(InterruptedPseudocylindrics, APlacedMapComesBackThroughItsLobes) {
    for (const InterruptedMap& map : kMaps) {
        const auto full = Interrupted(map, Matrix22(1.5, 0.25, -0.1, 0.8));
        ASSERT_TRUE(full->InvertsDirectly()) << map.name;
        for (double lat = -85; lat <= 85; lat += 8.5) {
            for (double lon = -178; lon <= 178; lon += 8.9) {
                const Spherical p(lat * kDegree, lon * kDegree, 0);
                const Spherical back = full->Inverse(full->Forward(p));
                const std::string where = std::string(map.name) + " at " + std::to_string(lat) + ", " + std::to_string(lon);
                EXPECT_NEAR(back.latitude, p.latitude, 1e-12) << where;
                EXPECT_NEAR(back.longitude, p.longitude, 1e-12) << where;
            }
        }
        // Far beyond the map's side: no point.
        EXPECT_TRUE(std::isnan(full->Inverse({9, 0}).latitude)) << map.name;
    }
}

TEST(InterruptedPseudocylindrics, TheLobesInverseAgreesWithTheNumericInverse) {
    // A grid of plane points over each map, the gaps between its lobes and beyond it.
    for (const InterruptedMap& map : kMaps) {
        const auto closed = Interrupted(map);
        const auto numeric = Numeric(map);
        ASSERT_FALSE(numeric->InvertsDirectly()) << map.name;
        int onMap = 0, offMap = 0;
        for (double y = -1.9; y <= 1.9; y += 0.075) {
            for (double x = -3.5; x <= 3.5; x += 0.075) {
                const Vector2 q{x, y};
                const Spherical expected = numeric->Inverse(q), actual = closed->Inverse(q);
                const std::string where = std::string(map.name) + " at " + std::to_string(x) + ", " + std::to_string(y);
                ASSERT_EQ(std::isnan(actual.latitude), std::isnan(expected.latitude)) << where;
                if (std::isnan(expected.latitude)) {
                    ++offMap;
                    continue;
                }
                ++onMap;
                EXPECT_NEAR(actual.latitude, expected.latitude, 1e-9) << where;
                EXPECT_NEAR(actual.longitude, expected.longitude, 1e-9) << where;
            }
        }
        EXPECT_GT(onMap, 1000) << map.name;
        EXPECT_GT(offMap, 500) << map.name;
    }
}

}  // namespace
