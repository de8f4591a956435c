// A map's conic stored and read back: the specification of a conic map (its name, datum and
// latitudes, the parameters' filters with them) is written to a typed stream and read into a
// fresh specification, which builds a map that projects as the original does.

#include "ConicTestSupport.h"

#include "projection/parameters/ParameterFilters.h"
#include "runtime/persist/PersistMemStream.h"

#include <gtest/gtest.h>

namespace {

using namespace ConicTest;

TEST(ConicPersist, ConicMapsReadBackAsWritten) {
    struct Case {
        const char* name;
        Settings settings;
        std::shared_ptr<const Datum> datum;
    };
    for (const Case& c : {Case{"Albers equal-area conic", Cone(23, 29.5, 45.5), WGS84()}, Case{"Lambert equal-area conic", {{ConicFamily::kLatitudeOfOrigin, 30}}, Sphere()},
                          Case{"ellipsoidal Lambert conformal conic", Cone(-40, -60, -30), WGS84()}, Case{"perspective conic", Cone(40, 20, 60), Sphere()}}) {
        ProjectionSpec spec;
        spec.fProjectionName = UTF8String(c.name);
        spec.fParameters = Parameters(c.name, c.settings);
        spec.fDatum = c.datum;
        spec.fCenter = {0, 0, 0};
        spec.fInterruption = IInterruption::MakeNil();
        PersistMemIOBuffer buffer;
        {
            PersistMemOStream out(buffer);
            out.fTyped = true;
            spec.Write(out);
        }
        ProjectionSpec back;
        PersistMemIStream in(buffer);
        in.fTyped = true;
        back.Read(in);
        EXPECT_TRUE(in.AtEnd()) << c.name;
        ASSERT_EQ(back.fParameters->Count(), 3u) << c.name;
        for (std::size_t i = 0; i < 3; ++i) {
            const auto* value = dynamic_cast<const LatitudeParameterValue*>(back.fParameters->Value(i).get());
            ASSERT_TRUE(value) << c.name;
            EXPECT_TRUE(dynamic_cast<const StandardParallelWithPolesFilter*>(value->GetFilter().get())) << c.name;
        }
        spec.BuildFullProjection();
        back.BuildFullProjection();
        for (const Spherical& p : {Spherical(0.7, 0.3, 0), Spherical(-0.2, -2.5, 0), Spherical(1.4, 3.0, 0)}) {
            const Vector2 a = spec.fFullProjection->Forward(p), b = back.fFullProjection->Forward(p);
            EXPECT_TRUE(a == b || (a.x != a.x && b.x != b.x)) << c.name << ": " << a << " " << b;
        }
    }
}

}  // namespace
