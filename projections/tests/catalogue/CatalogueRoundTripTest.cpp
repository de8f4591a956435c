// Every entry the registry holds, every aspect of it, on the unit sphere and on WGS 84 where the
// aspect accepts the datum, through a full projection as a map holds it: the inverse of a point's
// image is the point again, within 1e-12 rad or, where the map is too flat for that, within what
// the rounding of the image leaves undetermined; and no accepted point inverts to NaN. The points
// are random ones over the sphere and the hard ones: next to the poles, next to the seam
// opposite the central meridian, on the equator and on the central meridian. Non-finite angles,
// heights and plane coordinates give NaN through every entry. Families that land later join the
// sweep through the registry.

#include "CatalogueFactories.h"

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/IProjectionDescriptor.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "evaluation/full/FullProjection.h"
#include "evaluation/full/Interceptors.h"
#include "projection/object/IProjection.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

using lum::kHalfPi;
using lum::kPi;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();
// The bar for a round trip wherever the map is not too flat to carry it.
constexpr double kRoundTrip = 1e-12;


std::shared_ptr<const Datum> Sphere() {
    static const auto sphere = std::make_shared<const Datum>(Datum::DefaultSphere());
    return sphere;
}

std::shared_ptr<const Datum> WGS84() {
    static const auto wgs84 = std::make_shared<const Datum>(Datum::WGS84());
    return wgs84;
}

using Subject = CatalogueSubject;

// Every aspect of every registered descriptor that accepts the datum with its defaults.
std::vector<Subject> Subjects(const std::shared_ptr<const Datum>& datum, const char* datumName) {
    std::vector<Subject> subjects;
    ForEachCatalogueFactory([&](const std::string& name, std::uint32_t i, const std::shared_ptr<IProjectionFactory>& factory) {
        ProjectionCenter center = factory->GetDefaultCenter();
        std::shared_ptr<IProjection> projection = CreateOrNull(*factory, datum, center);
        if (!projection) return;  // the aspect refuses this datum (or these defaults): nothing to sweep
        const IProjection& object = *projection;
        subjects.push_back({name + " / aspect " + std::to_string(i) + " (" + typeid(object).name() + ") / " + datumName,
                            FullProjection::Create(std::move(projection), datum)});
    });
    return subjects;
}

// Random points uniform over the sphere, then the hard ones.
std::vector<Spherical> SweepPoints(std::uint64_t seed, int random) {
    std::vector<Spherical> points;
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> unit(-1, 1), longitude(-kPi, kPi);
    for (int i = 0; i < random; ++i) points.push_back({std::asin(unit(engine)), longitude(engine), 0});
    const double longitudes[] = {0.0, 1e-9, -0.5, 1.0, 2.0, -2.5, kPi - 1e-9, -kPi + 1e-9, 3.0};
    for (double gap : {1e-4, 1e-6, 1e-8}) {
        for (double lambda : longitudes) {
            points.push_back({kHalfPi - gap, lambda, 0});
            points.push_back({-kHalfPi + gap, lambda, 0});
        }
    }
    for (double phi : {0.0, 0.3, -0.7, 1.2, -1.5, 1.5707, 0.9}) {
        for (double seam : {kPi - 1e-9, -kPi + 1e-9, kPi - 1e-10, -kPi + 1e-12}) points.push_back({phi, seam, 0});
        points.push_back({phi, 0, 0});
        points.push_back({-phi, 1e-12, 0});
    }
    for (int i = 0; i < 40; ++i) {
        points.push_back({0, longitude(engine), 0});
        points.push_back({std::asin(unit(engine)), 0, 0});
    }
    return points;
}

// The outline itself: the poles, the seam, and a tenth of a millionth of a degree inside them,
// where a parallel's width or a meridian's curve is rounded the most; the equator and the central
// meridian a tenth of a millionth of a degree away.
std::vector<Spherical> OutlinePoints() {
    std::vector<Spherical> points;
    constexpr double kTenthMicroDegree = 1e-7 * lum::kRadiansPerDegree;
    const double latitudes[] = {0.0, kTenthMicroDegree, -kTenthMicroDegree, 0.6, -1.1, kHalfPi - kTenthMicroDegree, -kHalfPi + kTenthMicroDegree};
    for (double phi : latitudes)
        for (double seam : {kPi, -kPi, kPi - kTenthMicroDegree, -kPi + kTenthMicroDegree}) points.push_back({phi, seam, 0});
    for (double pole : {kHalfPi, -kHalfPi})
        for (double lambda : {0.0, 0.18064084, -1.0, 2.5, kPi - kTenthMicroDegree, kPi, -kPi}) points.push_back({pole, lambda, 0});
    for (double phi : {kHalfPi - kTenthMicroDegree, -kHalfPi + kTenthMicroDegree})
        for (double lambda : {0.18064084, -0.7, 1.6, -3.0}) points.push_back({phi, lambda, 0});
    for (double lambda : {0.5, -2.0, 3.0}) points.push_back({kTenthMicroDegree, lambda, 0});
    return points;
}


// Maps whose own formulas set a lower bar than 1e-12 somewhere, each with its reason: points
// within `band` rad of a pole are not swept, and elsewhere `bar` replaces 1e-12.
struct Allowance {
    const char* name;
    double band, bar;
};
constexpr Allowance kAllowances[] = {
    // x grows with sqrt(cos phi): within 1e-3 of a pole line the generic inverter does not settle.
    {"Larriv\xC3\xA9" "e", 1e-3, kRoundTrip},
    // The latitude from y = sin phi next to a pole keeps only the digits 1 - |y| keeps.
    {"pseudorthographic", 1e-3, kRoundTrip},
    // Its inverse is the generic search, which does not resolve the corners where the pole line
    // meets the meridians +-180 (within 1e-4 rad the longitude is all but undetermined): the
    // search's answers there miss the point's image and are refused.
    {"Ginzburg V", 2e-4, kRoundTrip},
    // Vessik's composites through Eckert IV, Mollweide and McBryde-Thomas II: next to a pole those
    // inverses read the latitude from a sine next to 1, so a point on the pole line's corner may
    // come back just off the components' planes (no preimage), and the bent Mollweide's polished
    // search stops 5e-9 short within 1e-8 of its pole line.
    {"Vessik 1995", 2e-4, kRoundTrip},
    {"Vessik asymmetric", 2e-4, kRoundTrip},
    {"Vessik-Mollweide", 2e-4, kRoundTrip},
    // Putniņš P6 reaches its poles at a double root of its equation (the auxiliary value's
    // derivative vanishes there), and its inverse reads the latitude from its sine: next to a pole
    // the forward's root and the arc sine of a sine next to 1 keep only some 1e-12 rad.
    {"Putni\u1E47\u0161 P6", 2e-4, kRoundTrip},
    // The poles of these maps are singular points of their forwards (corners where two or more
    // faces or lobes meet, or the South Pole at the corners of the tetrahedral net), where the image
    // moves as a fractional power of the distance: within the band the generic inverter's answers
    // miss by more than the bar or are refused.
    {"Cahill conformal butterfly", 1e-4, kRoundTrip},
    {"Cahill-Concialdi bat", 1e-4, kRoundTrip},
    {"small circle equal-area tetrahedron", 1e-3, kRoundTrip},
    {"van Leeuwen", 1e-6, kRoundTrip},
    {"great circle equal-area tetrahedron", 1e-6, kRoundTrip},
    {"Snyder equal-area tetrahedron", 1e-6, kRoundTrip},
    // The Hammer hemispheres fold onto each other along the meridians +-90 degrees, and Craig's
    // meridians bunch toward its fold: there the generic inverter settles to 1e-11.
    {"Hammer retroazimuthal back hemisphere", 0, 1e-11},
    {"Hammer retroazimuthal front hemisphere", 0, 1e-11},
    {"Craig retroazimuthal", 0, 1e-11},
};

// The generic search alone, next to the poles of maps whose own inverses meet the bar there: where
// the parallels close to a point or a short pole line, y moves as the square of the distance from
// the pole (or the corner's longitude is all but undetermined), and the search's differences stop
// some 1e-10 to 1e-4 rad short within 1e-4 rad of the pole. Interrupted maps invert through it.
constexpr Allowance kGenericAllowances[] = {
    {"Eckert IV", 2e-4, kRoundTrip},         {"Fournier II", 2e-4, kRoundTrip},  {"Ginzburg V", 2e-4, kRoundTrip},
    {"Goode homolosine", 2e-4, kRoundTrip},  {"Hufnagel", 2e-4, kRoundTrip},     {"Hufnagel II", 2e-4, kRoundTrip},
    {"Hufnagel III", 2e-4, kRoundTrip},      {"Hufnagel IV", 2e-4, kRoundTrip},  {"Hufnagel IX", 2e-4, kRoundTrip},
    {"Hufnagel X", 2e-4, kRoundTrip},        {"Hufnagel XI", 2e-4, kRoundTrip},  {"Philbrick Sinu-Mollweide", 2e-4, kRoundTrip},
    {"Mollweide", 2e-4, kRoundTrip},         {"Bromley", 2e-4, kRoundTrip},      {"Atlantis", 2e-4, kRoundTrip},
    {"Putni\u1E47\u0161 P6", 2e-4, kRoundTrip},
    {"Vessik 1995", 2e-4, kRoundTrip},       {"Vessik asymmetric", 2e-4, kRoundTrip}, {"Vessik-Mollweide", 2e-4, kRoundTrip},
    // Its poles lie at infinity: 1e-4 rad from them y is 10 and x all but 0.
    {"Tobler-Mercator", 2e-4, kRoundTrip},
    // Within 1e-6 of Fournier's poles the arc squashes the neighbourhood into 1e-11 of y, below
    // what the search's differences resolve: its answers there missed the point's image by 1e-6,
    // which the inverter's closing check refuses (the class's own inverse takes them).
    {"Fournier globular I", 2e-6, kRoundTrip},
};

// Points that share their image with another point: there the inverse answers with the preimage
// its own formulas choose, and a round trip passes when it lands on a point with the same image.
struct CoveredTwice {
    const char* name;
    bool (*where)(const Spherical&);
};
constexpr CoveredTwice kCoveredTwice[] = {
    // Hotine: the sliver |B (lambda - lambda0)| > pi next to the meridian opposite the central
    // line's longitude falls on the images of the points across that meridian.
    {"Mercator / aspect 2 (N8Mercator14MercatorHotineE)", [](const Spherical&) { return true; }},
    // The masque: the Mercator plane's two ends both go to the far pole of its stereographic
    // sphere, so the two poles share the image (0, 0) (the inverse answers the north pole).
    {"masque / aspect 0 (16MasqueEquatorial)", [](const Spherical& p) { return std::fabs(p.latitude) == kHalfPi; }},
    // Denoyer: cos((0.95 - |lambda|/12 + ...)(0.9 phi + 0.03 phi^5)) turns negative above 87.7
    // degrees next to the central meridian, so that the map folds over itself there (x runs back
    // through 0 up to 22 degrees from the central meridian at the poles).
    {"Denoyer semi-elliptical", [](const Spherical&) { return true; }},
};

// Maps whose inverse takes the half-open [-pi, pi) by definition: x = pi has no preimage, so a
// point on the meridian +180 is swept as the same point written at -180, which it comes back as.
constexpr const char* kHalfOpen[] = {
    "geographic projection / aspect 0 (20GeographicProjection)",
};

bool IsHalfOpen(const std::string& subject) {
    for (const char* name : kHalfOpen)
        if (subject.rfind(std::string(name) + " / ", 0) == 0) return true;
    return false;
}

// Where the subject's points may share their image, or none.
using SharedImage = bool (*)(const Spherical&);
SharedImage CoveredTwiceOf(const std::string& subject) {
    for (const CoveredTwice& entry : kCoveredTwice)
        if (subject.rfind(std::string(entry.name) + " / ", 0) == 0) return entry.where;
    return nullptr;
}

template <std::size_t N>
const Allowance* FindAllowance(const Allowance (&table)[N], const std::string& subject) {
    for (const Allowance& a : table)
        if (subject.rfind(std::string(a.name) + " / ", 0) == 0) return &a;
    return nullptr;
}

const Allowance* AllowanceOf(const std::string& subject) { return FindAllowance(kAllowances, subject); }

const Allowance* GenericAllowanceOf(const std::string& subject) {
    const Allowance* own = FindAllowance(kGenericAllowances, subject);
    return own ? own : AllowanceOf(subject);
}

struct Outcome {
    int checked = 0, unmapped = 0;
    int otherPreimage = 0;  // round trips onto another point of the same image (maps covered twice)
    double worst = 0;       // the largest round-trip error
    double worstExcess = 0; // the largest error beyond the allowance
    Spherical worstPoint{};
    int failures = 0;
};

Outcome Sweep(const IFullProjection& full, const std::vector<Spherical>& points, std::string& firstFailure,
              const Allowance* allowance = nullptr, SharedImage coveredTwice = nullptr, bool halfOpen = false) {
    Outcome out;
    const double bar = allowance ? allowance->bar : kRoundTrip;
    for (Spherical p : points) {
        if (halfOpen && p.longitude == kPi) p.longitude = -kPi;
        if (!full.IsForwardDefined(p)) continue;
        if (allowance && kHalfPi - std::fabs(p.latitude) < allowance->band) continue;
        const Vector2 v = full.Forward(p);
        // A pole at infinity has no image to invert.
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
            ++out.unmapped;
            continue;
        }
        ++out.checked;
        const Spherical back = full.Inverse(v);
        const double error = back.latitude == back.latitude && back.longitude == back.longitude ? Separation(back, p) : kInfinity;
        if (error > out.worst) {
            out.worst = error;
            out.worstPoint = p;
        }
        if (error <= bar) continue;
        if (coveredTwice && coveredTwice(p) && error != kInfinity) {
            const Vector2 again = full.Forward(back);
            if (std::hypot(again.x - v.x, again.y - v.y) <= kRoundTrip * std::fmax(1, std::hypot(v.x, v.y))) {
                ++out.otherPreimage;
                continue;
            }
        }
        const double allowed = error == kInfinity ? 0 : bar + 4 * Undetermined(full, p);
        if (error > allowed) {
            ++out.failures;
            if (firstFailure.empty()) {
                char line[256];
                std::snprintf(line, sizeof line, "(%.17g, %.17g) -> (%.17g, %.17g) -> (%.17g, %.17g): %.3g rad, allowed %.3g",
                              p.latitude, p.longitude, v.x, v.y, back.latitude, back.longitude, error, allowed);
                firstFailure = line;
            }
        }
    }
    return out;
}

class CatalogueSweep : public ::testing::TestWithParam<int> {};

TEST_P(CatalogueSweep, RoundTripsWithinTheBarOrTheMapsOwnConditioning) {
    const bool ellipsoid = GetParam() == 1;
    const auto subjects = ellipsoid ? Subjects(WGS84(), "WGS 84") : Subjects(Sphere(), "sphere");
    ASSERT_FALSE(subjects.empty());
    const std::vector<Spherical> points = SweepPoints(ellipsoid ? 2 : 1, 5000), outline = OutlinePoints();
    for (const Subject& subject : subjects) {
        std::string first;
        const Outcome out = Sweep(*subject.full, points, first, AllowanceOf(subject.name), CoveredTwiceOf(subject.name), IsHalfOpen(subject.name));
        std::printf("%-70s checked %5d worst %.3g at (%.9g, %.9g) failures %d other preimage %d\n", subject.name.c_str(),
                    out.checked, out.worst, out.worstPoint.latitude, out.worstPoint.longitude, out.failures,
                    out.otherPreimage);
        EXPECT_EQ(out.failures, 0) << subject.name << ": first " << first;
        std::string firstOnOutline;
        const Outcome rim = Sweep(*subject.full, outline, firstOnOutline, AllowanceOf(subject.name), CoveredTwiceOf(subject.name), IsHalfOpen(subject.name));
        if (rim.failures) std::printf("outline: %-70s failures %d first %s\n", subject.name.c_str(), rim.failures, firstOnOutline.c_str());
        EXPECT_EQ(rim.failures, 0) << subject.name << " on the outline: first " << firstOnOutline;
    }
}

INSTANTIATE_TEST_SUITE_P(Datums, CatalogueSweep, ::testing::Values(0, 1));

// The generic inverter alone: a forward interceptor (the nil one) leaves a map no inverse but the
// numeric search over its forward, as an interruption does. Its hard cases: the far poles of the
// polar stereographic and Airy maps (images some 1e8 out), far out on the oblique gnomonic, the
// equator of the WGS 84 Cassini aspect of the plate carree beyond its caustic (drawn apart from
// both its sides), the north pole of Fournier globular I (an arc that only the central meridian
// meets head on), the equator of the isoperimetric pseudoazimuthal and the apple's far pole.
TEST_P(CatalogueSweep, TheGenericInverterMeetsTheSameBar) {
    const bool ellipsoid = GetParam() == 1;
    const auto subjects = ellipsoid ? Subjects(WGS84(), "WGS 84") : Subjects(Sphere(), "sphere");
    const std::vector<Spherical> points = SweepPoints(ellipsoid ? 4 : 3, 1000);
    for (const Subject& subject : subjects) {
        const auto full = std::dynamic_pointer_cast<IFullProjection>(subject.full->Clone());
        full->SetForwardInterceptor(std::make_shared<NullForwardInterceptor>());
        ASSERT_FALSE(full->InvertsDirectly());
        std::string first;
        const Outcome out = Sweep(*full, points, first, GenericAllowanceOf(subject.name), CoveredTwiceOf(subject.name), IsHalfOpen(subject.name));
        std::printf("generic: %-70s checked %5d worst %.3g at (%.9g, %.9g) failures %d\n", subject.name.c_str(), out.checked,
                    out.worst, out.worstPoint.latitude, out.worstPoint.longitude, out.failures);
        EXPECT_EQ(out.failures, 0) << subject.name << ": first " << first;
    }
}

// NaN and the infinities in every coordinate, through every entry (every family's shape of
// forward and inverse), as a bare class and through a full projection.
TEST_P(CatalogueSweep, NonFiniteInputGivesNaN) {
    const bool ellipsoid = GetParam() == 1;
    const auto subjects = ellipsoid ? Subjects(WGS84(), "WGS 84") : Subjects(Sphere(), "sphere");
    const double bad[] = {kNaN, kInfinity, -kInfinity};
    std::vector<Spherical> points;
    std::vector<Vector2> planes;
    for (double b : bad) {
        for (const Spherical& ok : {Spherical(0.3, 0.2, 0), Spherical(0, 0, 0), Spherical(-1.2, -3, 0)}) {
            points.push_back({b, ok.longitude, 0});
            points.push_back({ok.latitude, b, 0});
            points.push_back({ok.latitude, ok.longitude, b});
            points.push_back({b, b, 0});
        }
        for (double ok : {0.0, 0.1, -2.0}) {
            planes.push_back({b, ok});
            planes.push_back({ok, b});
        }
        planes.push_back({b, b});
    }
    for (const Subject& subject : subjects) {
        SCOPED_TRACE(subject.name);
        const auto bare = subject.full->GetProjectionClass();
        for (const Spherical& p : points) {
            const Vector2 v = subject.full->Forward(p);
            EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y)) << p.latitude << " " << p.longitude << " " << p.height;
            const Vector2 checked = subject.full->ForwardChecked(p, true);
            EXPECT_TRUE(std::isnan(checked.x) && std::isnan(checked.y));
            if (!std::isfinite(p.latitude) || !std::isfinite(p.longitude)) {
                const Vector2 w = bare->Forward(p);
                EXPECT_TRUE(std::isnan(w.x) && std::isnan(w.y)) << p.latitude << " " << p.longitude;
            }
        }
        for (const Vector2& v : planes) {
            for (const IProjection* projection : {static_cast<const IProjection*>(subject.full.get()), bare.get()}) {
                const Spherical s = projection->Inverse(v);
                EXPECT_TRUE(std::isnan(s.latitude) && std::isnan(s.longitude)) << v.x << " " << v.y;
            }
        }
    }
}

// Cases that once missed: presets inverted by the generic search next to the poles, the
// transverse Mercator's forward series at the edge of its region, Hotine next to the pole.
TEST(CatalogueRoundTrips, CasesThatOnceMissed) {
    const auto gaussKruger = std::make_shared<const Datum>(
        Datum::FromEllipsoid(Ellipsoid::FromFlattening(UTF8String(), DistanceUnits::Meters(6378137), 1 / 298.257222101, -1)));
    const struct {
        const char* name;
        std::shared_ptr<const Datum> datum;
        double scale;           // the scale factor, where the projection has one, else NaN
        ProjectionCenter center;  // unset: the default
        double latitude, longitude;  // degrees
    } rows[] = {
        {"Behrmann equal-area", Sphere(), kNaN, {}, -89.9999, -38.994315226271226},
        {"Peters", Sphere(), kNaN, {}, 89.999999, -135.13145201933236},
        {"Gall isographic", Sphere(), kNaN, {}, -89.9999, -73.9841044897369},
        {"Gauss-Krüger", gaussKruger, 0.9999, {}, -2.410523291252885, 65.82270859907089},
        {"Hotine", WGS84(), 1, ProjectionCenter(0, 0, 10 * lum::kRadiansPerDegree - kHalfPi), 89.9999, -90.60127822043808},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto entry = ProjectionManager::FindEntry(UTF8String(row.name));
        const auto factory = entry->descriptor->GetAspectList()->At(entry->aspects.front());
        auto parameters = factory->GetDefaultValues()->Clone();
        if (row.scale == row.scale) {
            dynamic_cast<ScalarParameterValue&>(*parameters->Value(0)).SetValue(row.scale);
        }
        ProjectionCenter center = row.center.GetLatitude() == row.center.GetLatitude() ? row.center : factory->GetDefaultCenter();
        const auto full = FullProjection::Create(factory->Create(row.datum, center, center, std::move(parameters)), row.datum);
        const Spherical p(row.latitude * lum::kRadiansPerDegree, row.longitude * lum::kRadiansPerDegree, 0);
        const Spherical back = full->Inverse(full->Forward(p));
        // Next to a pole line the map's own conditioning decides (it was 0.017 rad and NaN).
        EXPECT_LE(Separation(back, p), kRoundTrip + 4 * Undetermined(*full, p)) << back.latitude << " " << back.longitude;
        // The generic inverter on its own (as under an interruption) comes close too: it missed
        // these by up to 3e-3 rad.
        const auto generic = std::dynamic_pointer_cast<IFullProjection>(full->Clone());
        generic->SetForwardInterceptor(std::make_shared<NullForwardInterceptor>());
        const Spherical searched = generic->Inverse(generic->Forward(p));
        EXPECT_LE(Separation(searched, p), 1e-6) << searched.latitude << " " << searched.longitude;
    }
}

// Points on the outline that once came back as none or off: the side meridians' images, whose
// quotients rounded a little beyond +-pi; poles whose images rounded a little beyond the pole's
// line or whose parallel's sine vanished; a pole's neighbour at the seam, where y c rounded over
// 1; the ends of Gott's equator, where the forward's loop stopped 4e-11 short and the numeric
// inverse 1.6e-8. Each map as a map is built, centred where the row says (degrees).
TEST(CatalogueRoundTrips, OutlineCasesThatOnceMissed) {
    const struct {
        const char* name;
        double centre;               // the central meridian
        double latitude, longitude;  // degrees, on the globe (not from the centre)
    } rows[] = {
        {"Eckert IV", 0, 0, 180},         {"Eckert IV", 0, 0, -180},          {"Equal Earth", 0, 0, 180},
        {"Kavrayskiy VII", 0, 0, -180},   {"McBryde-Thomas II", 0, 17, 180},  {"Gall-Bomford", 0, 0, 180},
        {"hyperelliptical", 0, -40, 180}, {"Bromley", 0, 90, 0},               {"Bromley", 0, 89.9999999, 180},
        {"Bottomley", 0, -90, 0},         {"Hammer", 0, 89.9999999, 10.35},   {"Eckert-Greifendorff", 0, 89.9999999, 180},
        {"Hammer", -150, 89.9999999, 30}, {"Eckert IV", -150, 0, 30},          {"pseudorthographic", 0, 90, 0},
        {"Vessik 1995", 0, 0, 180},       {"Gott equal-area elliptical", 0, 17.2, 179.9999999},
        {"Gott-Mugnolo equal-area elliptical", 0, 1e-7, 180}, {"Gott equal-area elliptical", 0, 0, -180},
        {"lateral equidistant", 0, 17.2, 179.9999999},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(row.latitude) + ", " + std::to_string(row.longitude));
        const auto full = MapOrNull(row.name, Sphere(), ProjectionCenter(0, row.centre * lum::kRadiansPerDegree, 0));
        ASSERT_TRUE(full);
        const Spherical p(row.latitude * lum::kRadiansPerDegree, row.longitude * lum::kRadiansPerDegree, 0);
        const Vector2 v = full->Forward(p);
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
        const Spherical back = full->Inverse(v);
        ASSERT_FALSE(std::isnan(back.latitude) || std::isnan(back.longitude)) << v;
        EXPECT_LE(Separation(back, p), kRoundTrip + 4 * Undetermined(*full, p)) << back.latitude << " " << back.longitude;
    }
}

}  // namespace
