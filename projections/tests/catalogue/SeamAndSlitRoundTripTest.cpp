// Round trips on the lines where maps once missed: Ptolemy II's central meridian (its inverse's
// search there reached subnormal longitudes, which the forward sent to NaN), the masque's slit
// along the prime meridian (whose two sides the numeric inverse could not step across, stopping
// 4e-11 short in the image) and the Peirce quincuncial's vertices on the equator (where the image
// goes as the square root of the distance, and the numeric inverse missed by 1.5e-8 rad); and
// the numeric inverse alone where its answers once stopped a few units of 1e-12 short.

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/IProjectionDescriptor.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "evaluation/full/FullProjection.h"
#include "evaluation/full/Interceptors.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projections/globular/Ovals.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

std::shared_ptr<IFullProjection> FullOf(const char* name, const Datum& datum) {
    const auto shared = std::make_shared<const Datum>(datum);
    const auto entry = ProjectionManager::FindEntry(UTF8String(name));
    const auto factory = entry->descriptor->GetAspectList()->At(entry->aspects.front());
    const ProjectionCenter center = factory->GetDefaultCenter();
    return FullProjection::Create(factory->Create(shared, center, center, factory->GetDefaultValues()->Clone()), shared);
}

TEST(PtolemyIIRoundTrips, TheCentralMeridianInvertsAndTinyLongitudesHaveImages) {
    using GlobularFamily::PtolemyHomeotheric;
    // Every parallel from the southern bound to the northern one, both included.
    int misses = 0;
    for (int i = 0; i <= 20000; ++i) {
        const double phi = i == 20000 ? PtolemyHomeotheric::kNorthLimit : -PtolemyHomeotheric::kSouthLimit + i * ((PtolemyHomeotheric::kNorthLimit + PtolemyHomeotheric::kSouthLimit) / 20000);
        const Spherical back = PtolemyHomeotheric::Inverse(PtolemyHomeotheric::Forward({phi, 0, 0}));
        if (!(std::fabs(back.latitude - phi) <= 1e-14 && std::fabs(back.longitude) <= 1e-15)) ++misses;
    }
    EXPECT_EQ(misses, 0);
    // The abscissa is odd and linear in the longitude down to the subnormals.
    const Vector2 reference = PtolemyHomeotheric::Forward({-0.1388, 1e-90, 0});
    for (double lambda : {1e-101, -1e-200, 4e-310, -5e-324}) {
        const Vector2 v = PtolemyHomeotheric::Forward({-0.1388, lambda, 0});
        EXPECT_EQ(v.y, reference.y) << lambda;
        EXPECT_NEAR(v.x / lambda, reference.x / 1e-90, 1e-12 * std::fabs(reference.x / 1e-90) + (std::fabs(lambda) < 1e-300 ? 1e-1 : 0))
            << lambda;
    }
}

TEST(MasqueRoundTrips, PointsOnTheSlitComeBackOnEitherSide) {
    for (const Datum& datum : {Datum::DefaultSphere(), Datum::WGS84()}) {
        const auto full = FullOf("masque", datum);
        for (double phi : {0.7657005507, -0.7043001934, 0.1, -1.2, 1.29, 0.0}) {
            for (double lambda : {0.0, -0.0, 1e-13, -1e-13}) {
                const Spherical p(phi, lambda, 0);
                const Spherical back = full->Inverse(full->Forward(p));
                EXPECT_NEAR(back.latitude, phi, 1e-12) << phi << " " << lambda;
                EXPECT_NEAR(back.longitude, lambda, 1e-12) << phi << " " << lambda;
            }
        }
    }
}

TEST(PeirceRoundTrips, TheEquatorsVerticesAndTheSeamComeBack) {
    constexpr double pi = lum::kPi;
    for (const Datum& datum : {Datum::DefaultSphere(), Datum::WGS84()}) {
        const auto full = FullOf("Peirce quincuncial", datum);
        int misses = 0;
        for (double phi : {0.0, -0.0, 1e-12, -1e-12, 1e-9, -1e-9, 1e-6, -1e-6})
            for (double vertex : {0.0, pi / 2, -pi / 2, pi, -pi})
                for (double offset : {0.0, 1e-12, -1e-12, 1e-9, -1e-9, 1e-6, -1e-6}) {
                    const double lambda = vertex + offset;
                    if (std::fabs(lambda) > pi) continue;
                    const Spherical p(phi, lambda, 0);
                    const Spherical back = full->Inverse(full->Forward(p));
                    const double error = std::hypot(back.latitude - phi, std::remainder(back.longitude - lambda, 2 * pi) * std::cos(phi));
                    if (!(error <= 1e-12)) {
                        ++misses;
                        ADD_FAILURE() << phi << " " << lambda << " -> " << back.latitude << " " << back.longitude;
                    }
                }
        EXPECT_EQ(misses, 0);
        // The south pole on the corners, the north pole at the centre.
        for (double lambda : {-3.0, -1.0, 0.5, 2.5}) {
            EXPECT_NEAR(full->Inverse(full->Forward({-pi / 2, lambda, 0})).latitude, -pi / 2, 1e-12);
            EXPECT_NEAR(full->Inverse(full->Forward({pi / 2, lambda, 0})).latitude, pi / 2, 1e-12);
        }
        // The numeric inverse alone (as under an interruption), whose polishing differences once
        // spanned the vertex's neighbourhood and missed by 1.2e-8 rad: they shrink there now.
        const auto generic = std::dynamic_pointer_cast<IFullProjection>(full->Clone());
        generic->SetForwardInterceptor(std::make_shared<NullForwardInterceptor>());
        for (const Spherical& p : {Spherical(0, -pi + 1e-9, 0), Spherical(0, pi - 1e-9, 0)}) {
            const Spherical back = generic->Inverse(generic->Forward(p));
            EXPECT_NEAR(back.latitude, p.latitude, 1e-11);
            EXPECT_NEAR(std::remainder(back.longitude - p.longitude, 2 * pi), 0, 1e-11);
        }
        // Outside the square there is no point.
        const Vector2 corner = full->Forward({-pi / 2, 0.5, 0});
        const Spherical outside = full->Inverse({corner.x * 1.01, corner.y * 1.01});
        EXPECT_TRUE(std::isnan(outside.latitude) && std::isnan(outside.longitude));
    }
}

// Answers of the numeric search that converged short of the last digits (the chart's
// differences erring next to an edge of the map, or images agreeing to 13 digits only): 1.2e-12
// to 3e-11 rad off before they were polished in latitude and longitude.
TEST(GenericInverterRoundTrips, ConvergedAnswersShortOfTheDigitsArePolished) {
    const struct {
        const char* name;
        bool ellipsoid;
        double latitude, longitude;  // radians
    } rows[] = {
        {"regular star", false, 0, 2.977194030689243},
        {"regular star", true, 0, -0.42335929697878383},
        {"Ptolemy I", false, 0, -1.520266420319897},
        {"Ptolemy I", true, 0, -0.55720867406013985},
        // Images agreeing to 13 digits, the points only to 1e-12 rad.
        {"cylindric equal-area", false, 1.3838561000935223, -3.0262746548061332},
        {"orthographic", false, 0.019005375208823151, -1.6390837864480927},
        {"vertical perspective", true, 0.3595255465823885, -1.321190148123073},
        // On the equator where the map draws its two sides apart (a transverse map's seam, the
        // vertex of Peirce's square): the latitude's differences once crossed it.
        {"Thompson transverse Mercator", false, 0, 2.8605944281943234},
        {"Gauss-Schreiber", true, 0, 2.9101536891538107},
        {"Peirce quincuncial", false, 0, 1e-12},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto full = FullOf(row.name, row.ellipsoid ? Datum::WGS84() : Datum::DefaultSphere());
        full->SetForwardInterceptor(std::make_shared<NullForwardInterceptor>());
        ASSERT_FALSE(full->InvertsDirectly());
        const Spherical p(row.latitude, row.longitude, 0);
        const Spherical back = full->Inverse(full->Forward(p));
        EXPECT_NEAR(back.latitude, p.latitude, 1e-12);
        EXPECT_NEAR(back.longitude, p.longitude, 1e-12);
    }
}

}  // namespace
