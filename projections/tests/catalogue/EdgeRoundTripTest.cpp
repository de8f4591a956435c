// Every registered entry, every aspect, on the unit sphere and on WGS 84, as a map at the aspect's
// default centre and at an oblique one, at the very edges of the globe and of the plane:
// - the images of the poles and of the points within 1e-15 rad of them, of the meridians +-180
//   degrees and the points 1e-12 rad either side of them, and of an oblique map's own poles (the
//   points its class sees as poles) and the points 1e-15 rad and 1e-9 degrees from them, invert
//   back within 1e-12 rad or what the rounding of the image leaves undetermined (Undetermined);
// - every one of those points the map says it maps has a finite image;
// - plane points of magnitude 1e300, the largest double, 1e-300 and the smallest subnormal, in
//   each of eight directions, invert to no point or to one whose image is the plane point (to
//   1e-9 of its size or of 1, beside what the rounding of the answer moves its image).
// Every entry holds every rule: no map is excused. Set LUM_EDGE_ALL=1 to print every fault, not
// the first of each subject.

#include "../azimuthal/AzimuthalTestSupport.h"

#include "CatalogueFactories.h"

#include "boundaries/transforms/SphericalTransform.h"
#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "projection/object/IProjection.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

// Named, as the catalogue's sweeps share a unity batch whose anonymous namespaces are one.
namespace EdgeRoundTrips {

using lum::kHalfPi;
using lum::kPi;
constexpr double kDegree = lum::kRadiansPerDegree;
constexpr double kRoundTrip = 1e-12;

struct Subject {
    std::string name;
    std::shared_ptr<IFullProjection> map;
    bool halfOpen;  // its inverse takes the longitudes [-pi, pi): +180 is swept as -180
};

// Maps whose inverse takes the half-open [-pi, pi) by definition, as the round-trip sweep has them.
bool HalfOpen(const std::string& name, std::uint32_t aspect) {
    return name == "geographic projection" && aspect == 0;
}

// The kinds of fault the sweep tells apart, named in its messages.
enum Kind : unsigned {
    kEdge = 1,     // a point at a pole or the seam (or 1e-15 or 1e-12 rad beside it) does not come back
    kOwnPole = 2,  // a point at an oblique map's own pole, or next to it, does not come back
    kPlane = 4,    // an extreme plane point inverts to a point whose image it is not
    kDefined = 8,  // a point the map says it maps has no image
};

const char* KindName(unsigned kind) {
    switch (kind) {
        case kEdge: return "edge: ";
        case kOwnPole: return "own pole: ";
        case kPlane: return "plane: ";
        case kDefined: return "defined: ";
        default: return "";
    }
}

std::vector<Subject> Subjects(const std::shared_ptr<const Datum>& datum, const char* datumName) {
    std::vector<Subject> subjects;
    ForEachCatalogueFactory([&](const std::string& name, std::uint32_t i, const std::shared_ptr<IProjectionFactory>& factory) {
        const std::string label = name + " / aspect " + std::to_string(i) + " / " + datumName;
        if (auto map = MapWithFactoryDefaults(name, *factory, datum, factory->GetDefaultCenter()))
            subjects.push_back({label, map, HalfOpen(name, i)});
        if (auto map = MapWithFactoryDefaults(name, *factory, datum, ProjectionCenter(0.7, 0.4, 0.3)))
            subjects.push_back({label + " at (0.7, 0.4, 0.3)", map, false});
    });
    return subjects;
}

// The point `distance` rad from `p` towards `azimuth` (from north, clockwise), on the sphere.
Spherical Moved(const Spherical& p, double distance, double azimuth) {
    const double phi = std::asin(std::sin(p.latitude) * std::cos(distance) + std::cos(p.latitude) * std::sin(distance) * std::cos(azimuth));
    const double lambda = p.longitude + std::atan2(std::sin(azimuth) * std::sin(distance) * std::cos(p.latitude),
                                                   std::cos(distance) - std::sin(p.latitude) * std::sin(phi));
    return {phi, std::remainder(lambda, 2 * kPi), 0};
}

// An oblique map's own poles: the points its class sees as the poles, where they are not the
// globe's.
std::vector<Spherical> OwnPoles(const IFullProjection& map) {
    std::vector<Spherical> poles;
    if (const auto turn = map.GetInversePreTransform()) {
        for (const double pole : {kHalfPi, -kHalfPi}) {
            // (A map that only changes latitudes, an auxiliary latitude's, has the globe's poles.)
            const Spherical own = turn->Apply({pole, 0, 0});
            if (Spherical::IsValid(own) && std::fabs(own.latitude) < kHalfPi - 1e-9) poles.push_back(own);
        }
    }
    return poles;
}

// How far p may move towards or away from `target` before its image moves by more than the
// rounding of the image: next to an own pole that is a line, the distance from the pole is all
// but undetermined (y moves as its square) while the direction is sharp, which the steps along
// the meridian and the parallel of Undetermined cross rather than follow.
double UndeterminedToward(const IFullProjection& map, const Spherical& p, const Spherical& target) {
    const Vector2 v = map.Forward(p);
    const double resolution = 16 * std::fmax(Ulp(std::fmax(std::fabs(v.x), std::fabs(v.y))), Ulp(1.0) * 1e-3);
    const double distance = Separation(p, target);
    if (!(distance > 0)) return 0;
    // The azimuth from p to the target.
    const double azimuth = std::atan2(std::sin(target.longitude - p.longitude) * std::cos(target.latitude),
                                      std::cos(p.latitude) * std::sin(target.latitude) -
                                          std::sin(p.latitude) * std::cos(target.latitude) * std::cos(target.longitude - p.longitude));
    double worst = 0;
    for (const double direction : {azimuth, azimuth + kPi}) {
        double d = 1e-16;
        for (; d < 0.1; d *= 2) {
            const Vector2 w = map.Forward(Moved(p, direction == azimuth ? std::fmin(d, distance) : d, direction));
            if (!(std::hypot(w.x - v.x, w.y - v.y) <= resolution)) break;
        }
        worst = std::fmax(worst, d);
    }
    return worst;
}

// The same in the class's own frame, where the steps follow the class's meridian exactly: p taken
// by the map's turn to the class's latitude and longitude, moved along that meridian towards the
// nearer class pole (to it at most) and away, through the class's forward (and the map's
// post-transform). Next to an own pole that is a line or a rim, the globe's steps above cannot
// follow the meridian: the azimuth to a pole 1e-11 rad away, and the turn of every stepped point,
// keep only 1e-16 rad of position, a class longitude off by 1e-5 rad, which moves the image along
// the line by far more than its rounding while the distance from the pole moves it by nothing.
double UndeterminedInClassFrame(const IFullProjection& map, const Spherical& p) {
    const auto turn = map.GetPreTransform();
    const auto projectionClass = map.GetProjectionClass();
    if (!turn || !projectionClass) return 0;
    const auto post = map.GetPostTransform();
    const Spherical c = turn->Apply(p);
    const auto image = [&](double phi) {
        const Vector2 w = projectionClass->Forward({phi, c.longitude, c.height});
        return post ? post->Apply(w) : w;
    };
    const Vector2 v = image(c.latitude);
    if (!(std::isfinite(v.x) && std::isfinite(v.y))) return 0;
    const double resolution = 16 * std::fmax(Ulp(std::fmax(std::fabs(v.x), std::fabs(v.y))), Ulp(1.0) * 1e-3);
    const double toPole = kHalfPi - std::fabs(c.latitude), poleward = c.latitude < 0 ? -1.0 : 1.0;
    double worst = 0;
    for (const double direction : {poleward, -poleward}) {
        double d = 1e-16;
        for (; d < 0.1; d *= 2) {
            const double step = direction == poleward ? std::fmin(d, toPole) : d;
            const Vector2 w = image(c.latitude + direction * step);
            if (!(std::hypot(w.x - v.x, w.y - v.y) <= resolution)) break;
        }
        worst = std::fmax(worst, d);
    }
    return worst;
}

// Whether the class's own answer for v, before the map's turn takes it to the globe, has the
// image v (within the round trip's bar).
bool SharesImageInClassFrame(const IFullProjection& map, const Vector2& v) {
    const auto projectionClass = map.GetProjectionClass();
    if (!map.GetPreTransform() || !projectionClass) return false;
    const auto post = map.GetPostTransform();
    const auto inversePost = map.GetInversePostTransform();
    if (post && !inversePost) return false;
    const Spherical answer = projectionClass->Inverse(inversePost ? inversePost->Apply(v) : v);
    if (!Spherical::IsValid(answer)) return false;
    const Vector2 w = projectionClass->Forward(answer);
    const Vector2 again = post ? post->Apply(w) : w;
    return std::hypot(again.x - v.x, again.y - v.y) <= kRoundTrip * std::fmax(1, std::hypot(v.x, v.y));
}

// The poles, the seam and the points just beside them, then the map's own poles with theirs.
std::vector<Spherical> EdgePoints(const IFullProjection& map) {
    std::vector<Spherical> points;
    const double nextToPole = kHalfPi - 1e-15;
    const double seams[] = {kPi, -kPi, kPi - 1e-12, -kPi + 1e-12, kPi + 1e-12, -kPi - 1e-12};
    for (const double phi : {kHalfPi, -kHalfPi, nextToPole, -nextToPole}) {
        for (const double lambda : {0.0, 1e-12, 0.7, -2.0}) points.push_back({phi, lambda, 0});
        for (const double lambda : seams) points.push_back({phi, lambda, 0});
    }
    for (const double lambda : seams)
        for (const double phi : {0.0, 0.3, -0.7, 1.2, -1.5}) points.push_back({phi, lambda, 0});
    for (const Spherical& own : OwnPoles(map)) {
        points.push_back(own);
        for (const double distance : {1e-15, 1e-9 * kDegree})
            for (const double azimuth : {0.0, 0.5 * kPi, kPi, -0.5 * kPi, 2.0}) points.push_back(Moved(own, distance, azimuth));
    }
    return points;
}

std::vector<Vector2> ExtremePlanePoints() {
    std::vector<Vector2> planes;
    for (const double m : {1e300, std::numeric_limits<double>::max(), 1e-300, std::numeric_limits<double>::denorm_min()})
        for (const double dx : {-1.0, 0.0, 1.0})
            for (const double dy : {-1.0, 0.0, 1.0})
                if (dx != 0 || dy != 0) planes.push_back({dx * m, dy * m});
    return planes;
}

struct Faults {
    int checks = 0, count = 0;
    std::string text;
    void Note(bool ok, const char* format, double a, double b, double c, double d, double e = 0, double f = 0) { Note(ok, 0, format, a, b, c, d, e, f); }
    void Note(bool ok, unsigned kind, const char* format, double a, double b, double c, double d, double e = 0, double f = 0) {
        ++checks;
        if (ok) return;
        if (count++ && !std::getenv("LUM_EDGE_ALL")) return;
        char line[320];
        std::snprintf(line, sizeof line, format, a, b, c, d, e, f);
        text += "\n  ";
        text += KindName(kind);
        text += line;
    }
};

Faults Sweep(const IFullProjection& map, bool halfOpen) {
    Faults faults;
    const std::vector<Spherical> ownPoles = OwnPoles(map);
    for (Spherical p : EdgePoints(map)) {
        if (halfOpen && p.longitude == kPi) p.longitude = -kPi;
        bool nextToOwnPole = false;
        for (const Spherical& own : ownPoles) nextToOwnPole = nextToOwnPole || Separation(p, own) < 1e-6;
        const unsigned kind = nextToOwnPole ? kOwnPole : kEdge;
        const Vector2 v = map.Forward(p);
        const bool imaged = std::isfinite(v.x) && std::isfinite(v.y);
        if (map.IsForwardDefined(p))
            faults.Note(imaged, kDefined, "defined (%.17g, %.17g) has no image (%g, %g)", p.latitude, p.longitude, v.x, v.y);
        if (!imaged) continue;
        const Spherical back = map.Inverse(v);
        if (!Spherical::IsValid(back)) {
            faults.Note(false, kind, "(%.17g, %.17g) -> (%.17g, %.17g) -> no point", p.latitude, p.longitude, v.x, v.y);
            continue;
        }
        const double error = Separation(back, p);
        if (error <= kRoundTrip) {
            faults.Note(true, "", 0, 0, 0, 0);
            continue;
        }
        // A point that shares its image with another (a fold, a pole line's end) may come back as
        // that other one.
        const Vector2 again = map.Forward(back);
        if (std::hypot(again.x - v.x, again.y - v.y) <= kRoundTrip * std::fmax(1, std::hypot(v.x, v.y))) {
            faults.Note(true, "", 0, 0, 0, 0);
            continue;
        }
        // Likewise in the class's own frame next to an own pole: there the globe's angles of an
        // answer keep only 1e-16 rad of position, which leaves its class longitude, and its image
        // on a pole line, as rough as 1e-16 over its distance from the pole.
        if (kind == kOwnPole && SharesImageInClassFrame(map, v)) {
            faults.Note(true, "", 0, 0, 0, 0);
            continue;
        }
        double undetermined = Undetermined(map, p);
        for (const Spherical& own : ownPoles)
            if (Separation(p, own) < 1e-6)
                undetermined = std::fmax(undetermined, std::fmax(UndeterminedToward(map, p, own), UndeterminedInClassFrame(map, p)));
        faults.Note(error <= kRoundTrip + 4 * undetermined, kind, "(%.17g, %.17g) -> (%.17g, %.17g) -> (%.17g, %.17g)", p.latitude,
                    p.longitude, v.x, v.y, back.latitude, back.longitude);
    }
    for (const Vector2& v : ExtremePlanePoints()) {
        const Spherical s = map.Inverse(v);
        if (std::isnan(s.latitude) && std::isnan(s.longitude)) {
            faults.Note(true, "", 0, 0, 0, 0);
            continue;
        }
        const Vector2 w = Spherical::IsValid(s) ? map.Forward(s) : Vector2::NaN();
        const double miss = std::isfinite(w.x) && std::isfinite(w.y) ? std::hypot(w.x - v.x, w.y - v.y) : INFINITY;
        const double allowed = 1e-9 * std::fmax(1.0, std::fmax(std::fabs(v.x), std::fabs(v.y))) + 4 * ImageSlack(map, s);
        faults.Note(miss <= allowed, kPlane, "plane (%.17g, %.17g) -> (%.17g, %.17g) whose image is (%.17g, %.17g)", v.x, v.y, s.latitude,
                    s.longitude, w.x, w.y);
    }
    return faults;
}

constexpr int kShards = 4;
class EdgeSweep : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(EdgeSweep, EdgesComeBackAndExtremePlanePointsInvertToTheirOwnPreimageOrNone) {
    const bool ellipsoid = std::get<0>(GetParam()) == 1;
    const int shard = std::get<1>(GetParam());
    const auto datum = std::make_shared<const Datum>(ellipsoid ? Datum::WGS84() : Datum::DefaultSphere());
    const auto subjects = Subjects(datum, ellipsoid ? "WGS 84" : "sphere");
    ASSERT_FALSE(subjects.empty());
    int checks = 0, failing = 0;
    for (std::size_t i = static_cast<std::size_t>(shard); i < subjects.size(); i += kShards) {
        const Faults faults = Sweep(*subjects[i].map, subjects[i].halfOpen);
        checks += faults.checks;
        if (faults.count) ++failing;
        EXPECT_EQ(faults.count, 0) << subjects[i].name << faults.text;
    }
    std::printf("%zu subjects, %d checks, %d subjects failing\n", subjects.size(), checks, failing);
}

INSTANTIATE_TEST_SUITE_P(Datums, EdgeSweep, ::testing::Combine(::testing::Values(0, 1), ::testing::Range(0, kShards)));

// A map of `name` at `centre` (unset: the aspect's default) with `settings`.
std::shared_ptr<IFullProjection> MapOf(const char* name, bool wgs84, const ProjectionCenter* centre = nullptr,
                                       const AzimuthalTest::Settings& settings = {}) {
    const ProjectionCenter at = centre ? *centre : AzimuthalTest::FactoryOf(name)->GetDefaultCenter();
    return AzimuthalTest::Full(name, at, AzimuthalTest::Parameters(name, settings), wgs84 ? AzimuthalTest::WGS84() : AzimuthalTest::Sphere());
}

const ProjectionCenter kOblique(0.7, 0.4, 0.3);

// Points on the map whose images once inverted to no point, or to a point too far: each comes
// back within 1e-12 rad or what the rounding of its image leaves undetermined.
TEST(EdgeCases, PointsAtThePolesAndTheSeamComeBack) {
    const double nextToPole = 89.99999999999999, pastSeam = 180.000000000001;
    const ProjectionCenter southPole(-kHalfPi, 0, 0);
    const struct {
        const char* name;
        bool wgs84;
        const ProjectionCenter* centre;
        double latitude, longitude;  // degrees, or radians where `radians`
        bool radians = false;
    } rows[] = {
        {"Adams hemisphere in a square", false, nullptr, nextToPole, 0},
        {"Adams world in a square I", false, nullptr, nextToPole, 0},
        {"Adams world in a square II", false, nullptr, nextToPole, 0},
        {"conformal world in an ellipse", false, nullptr, nextToPole, 0},
        {"oblated Lagrange", false, nullptr, nextToPole, 0},
        {"van der Grinten II", false, nullptr, nextToPole, 0},
        {"Gilbert two-world perspective", false, nullptr, nextToPole, 0},
        {"Larriv\xC3\xA9" "e", false, nullptr, nextToPole, 0},
        {"Natural Earth", false, nullptr, nextToPole, 0},
        {"regular star", false, nullptr, nextToPole, 0},
        {"Cox world in a triangle", false, nullptr, nextToPole, 0},
        {"Cahill conformal butterfly", false, nullptr, -90, -114.59155902616465},
        {"Cahill-Concialdi bat", false, nullptr, 90, 180},
        {"Larriv\xC3\xA9" "e", false, nullptr, -90, 180},
        {"Albers equal-area conic", false, nullptr, nextToPole, 0},
        {"Albers equal-area conic", false, nullptr, 45.5, pastSeam},
        {"Natural Earth", false, nullptr, 0, pastSeam},
        {"American polyconic", false, nullptr, 0, pastSeam},
        {"Eisenlohr", false, nullptr, 0, pastSeam},
        {"Gott equal-area elliptical", false, nullptr, 0, pastSeam},
        {"Gott-Mugnolo equal-area elliptical", false, nullptr, 0, pastSeam},
        {"equidistant conic", false, nullptr, 0, pastSeam},
        {"Lambert equal-area conic", false, nullptr, 0, pastSeam},
        {"perspective conic", false, nullptr, 0, pastSeam},
        {"sinusoidal", true, nullptr, 89, 180},
        {"sinusoidal", true, nullptr, -85.94366926962348, 180},
        {"Behrmann equal-area", true, nullptr, 90, 0},
        {"Collignon", true, nullptr, -90, 180},
        {"Eckert IV", true, nullptr, 90, 180},
        {"fisheye", true, nullptr, -90, 40.10704565915762},
        {"Collignon", true, nullptr, 89, 180},
        {"Craster parabolic", true, nullptr, 89, 180},
        {"Eckert IV", true, nullptr, 89, 180},
        {"Foucaut equal-area", true, nullptr, 89, 180},
        {"Hufnagel VII", true, nullptr, 89, 180},
        {"Natural Earth", true, nullptr, 89, 180},
        {"Snyder minimum-error pointed-pole", true, nullptr, 89, 180},
        {"Vessik 1995", true, nullptr, 89, 180},
        {"hyperelliptical", true, nullptr, 89, 180},
        {"small circle equal-area tetrahedron", false, nullptr, 90, 0},
        {"orthographic", false, &southPole, -1e-9, -160},
        {"bipolar oblique conic conformal", true, nullptr, 90, 0},
        {"Denoyer semi-elliptical", false, nullptr, 89.99999, 0},
        {"Equal Earth", false, nullptr, 68.75493541569878, 180},
        {"Equal Earth", false, nullptr, 68.75493541569878, -180},
        {"Putni\u1E47\u0161 P2", false, nullptr, 68.75493541569878, 180},
        {"Putni\u1E47\u0161 P4\u00B4", false, nullptr, -64, 180},
        {"Putni\u1E47\u0161 P4\u00B4", false, nullptr, -40.10704565915762, -180},
        {"Putni\u1E47\u0161 P6", false, nullptr, 89.9999999, 0},
        {"Putni\u1E47\u0161 P6", false, nullptr, nextToPole, 40.10704565915762},
        {"Putni\u1E47\u0161 P6", false, nullptr, -nextToPole, -180},
        {"Putni\u1E47\u0161 P6", true, nullptr, -85.94366926962348, 180},
        {"plate carr\xC3\xA9" "e", true, nullptr, 0, 180},
        {"plate carr\xC3\xA9" "e", true, nullptr, nextToPole, 180},
        {"lateral equidistant", false, nullptr, 0, 179.9999999},
        {"pseudorthographic", false, nullptr, -70.25, 180 - 1e-12},
        {"pseudorthographic", false, nullptr, -70.25, -180 + 1e-12},
        // Points 1e-15 rad from the poles whose images were a unit beyond the map or among
        // latitudes too close for the numeric inverse, and points on a pole curve.
        {"Adams world in a square I", false, nullptr, kHalfPi - 1e-15, 0.7, true},
        {"Adams world in a square I", false, nullptr, -kHalfPi + 1e-15, kPi, true},
        {"Adams world in a square II", false, nullptr, kHalfPi - 1e-15, 0.7, true},
        {"Adams hemisphere in a square", true, nullptr, -kHalfPi + 1e-15, 0.7, true},
        {"conformal world in an ellipse", true, nullptr, kHalfPi - 1e-15, 0.7, true},
        {"conformal world in an ellipse", true, nullptr, -kHalfPi + 1e-15, 0.7, true},
        {"van der Grinten II", false, nullptr, kHalfPi - 1e-15, kPi, true},
        {"van der Grinten II", true, nullptr, -kHalfPi + 1e-15, -kPi - 1e-12, true},
        {"Cox world in a triangle", false, nullptr, -kHalfPi + 1e-15, 0.7, true},
        {"Cox world in a triangle", false, nullptr, -kHalfPi + 1e-15, kPi, true},
        {"Cox world in a triangle", true, nullptr, -kHalfPi + 1e-15, 0.7, true},
        {"small circle equal-area tetrahedron", false, nullptr, kHalfPi - 1e-15, 0.7, true},
        {"small circle equal-area tetrahedron", true, nullptr, kHalfPi - 1e-15, kPi, true},
        {"Vessik asymmetric", false, nullptr, -90, 0},
        {"Vessik asymmetric", false, nullptr, -kHalfPi + 1e-15, -kPi + 1e-12, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (row.wgs84 ? " on WGS 84" : "") + " at " + std::to_string(row.latitude) + ", " +
                     std::to_string(row.longitude));
        const auto map = MapOf(row.name, row.wgs84, row.centre);
        ASSERT_TRUE(map);
        const double unit = row.radians ? 1 : kDegree;
        const Spherical p(row.latitude * unit, row.longitude * unit, 0);
        const Vector2 v = map->Forward(p);
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
        const Spherical back = map->Inverse(v);
        if (!Spherical::IsValid(back)) {
            ADD_FAILURE() << "no point for " << v.x << " " << v.y;
            continue;
        }
        const Vector2 again = map->Forward(back);
        if (std::hypot(again.x - v.x, again.y - v.y) <= kRoundTrip) continue;  // another point of the same image
        EXPECT_LE(Separation(back, p), kRoundTrip + 4 * Undetermined(*map, p)) << back.latitude << " " << back.longitude;
    }
}

// Points next to the own pole of a map turned to an oblique centre, whose inverse is the numeric
// search: once refused (no point), as the search's steps through the sphere kept the direction
// from the turned pole only to the turn's rounding. Each comes back within 1e-12 rad or what its
// image leaves undetermined (as the sweep measures it), or as another point of the same image.

// Plane points far off the map, or next to its centre by a subnormal, invert to no point or to
// the point whose image they are.
TEST(EdgeCases, ExtremePlanePointsInvertToTheirOwnPreimageOrNone) {
    const ProjectionCenter polyconic = ProjectionCenter::FromDegrees(72.098, 92.754, 0), twenty = ProjectionCenter::FromDegrees(0, 20, 0);
    const AzimuthalTest::Settings hammerOne = {{"Parallel curvature 0 << W \u2264 1.0", 1}};
    const double tiny = std::numeric_limits<double>::denorm_min();
    const struct {
        const char* name;
        const ProjectionCenter* centre;
        AzimuthalTest::Settings settings;
        Vector2 plane;
    } rows[] = {
        {"equidistant conic", nullptr, {}, {1e300, 0}},
        {"Albers equal-area conic", nullptr, {}, {1e300, 0}},
        {"stereographic", nullptr, {}, {1e300, 0}},
        {"Lambert conformal conic", nullptr, {}, {1e300, 0}},
        {"Herschel conformal conic", nullptr, {}, {1e300, 0}},
        {"Airy", nullptr, {}, {1e300, 0}},
        {"Breusing geometric", nullptr, {}, {1e300, 0}},
        {"Lambert equal-area conic", nullptr, {}, {1e300, 0}},
        {"perspective conic", nullptr, {}, {1e300, 0}},
        {"two-point azimuthal", nullptr, {}, {1e300, 0}},
        {"Littrow", nullptr, {}, {1e300, 0}},
        {"American polyconic", &polyconic, {}, {0, -1e300}},
        {"Al-B\u012Br\u016Bn\u012B", nullptr, {}, {tiny, 0}},
        {"Apian globular I", nullptr, {}, {tiny, 0}},
        {"Bacon globular", nullptr, {}, {tiny, 0}},
        {"Ortelius oval", nullptr, {}, {tiny, 0}},
        {"van der Grinten III", nullptr, {}, {tiny, 0}},
        {"Littrow", nullptr, {}, {1e-300, 0}},
        {"Breusing geometric", nullptr, {}, {1e6, 1}},
        {"Hammer", &twenty, hammerOne, {2.0, -4.4e-16}},
        {"gnomonic", nullptr, {}, {std::numeric_limits<double>::max(), 0}},
        {"gnomonic", nullptr, {}, {0, -std::numeric_limits<double>::max()}},
        {"gnomonic", &kOblique, {}, {1e300, 0}},
        {"gnomonic", &kOblique, {}, {-1e300, 1e300}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(row.plane.x) + ", " + std::to_string(row.plane.y));
        const auto map = MapOf(row.name, false, row.centre, row.settings);
        ASSERT_TRUE(map);
        const Spherical s = map->Inverse(row.plane);
        if (std::isnan(s.latitude) && std::isnan(s.longitude)) continue;
        ASSERT_TRUE(Spherical::IsValid(s));
        const Vector2 w = map->Forward(s);
        const double miss = std::isfinite(w.x) && std::isfinite(w.y) ? std::hypot(w.x - row.plane.x, w.y - row.plane.y) : INFINITY;
        EXPECT_LE(miss, 1e-9 * std::fmax(1.0, std::fmax(std::fabs(row.plane.x), std::fabs(row.plane.y))) + 4 * ImageSlack(*map, s))
            << s.latitude << " " << s.longitude << " -> " << w.x << " " << w.y;
    }
}

// Points the map says it maps have finite images.
TEST(EdgeCases, DefinedPointsHaveImages) {
    const struct {
        const char* name;
        double latitude, longitude;  // degrees
    } rows[] = {
        {"Gott equal-area elliptical", 0, 179.999999999999},
        {"Gott equal-area elliptical", 0, -179.999999999999},
        {"Gott-Mugnolo equal-area elliptical", 0, 179.999999999999},
        {"Gott-Mugnolo equal-area elliptical", 0, -179.999999999999},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const ProjectionCenter* centre : {static_cast<const ProjectionCenter*>(nullptr), &kOblique}) {
            const auto map = MapOf(row.name, false, centre);
            const Spherical p(row.latitude * kDegree, row.longitude * kDegree, 0);
            if (!map->IsForwardDefined(p)) continue;
            const Vector2 v = map->Forward(p);
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << (centre ? "oblique" : "default");
        }
    }
    // Next to an azimuthal's antipode, a unit in the last place from it, where the distance from
    // the centre rounds to pi (radians, at the default and the oblique centre).
    const struct {
        const char* name;
        const ProjectionCenter* centre;
        double latitude, longitude;
    } nextToAntipodes[] = {
        {"Breusing geometric", nullptr, -89.99999999999999 * kDegree, 0},
        {"Breusing geometric", nullptr, std::nextafter(-kHalfPi, 0.0), 2.0},
        {"Breusing geometric", &kOblique, -0.69999999999999984, -2.7415926535897932},
    };
    for (const auto& row : nextToAntipodes) {
        const auto map = MapOf(row.name, false, row.centre);
        const Spherical p(row.latitude, row.longitude, 0);
        SCOPED_TRACE(std::string(row.name) + (row.centre ? " oblique" : " default"));
        ASSERT_TRUE(map->IsForwardDefined(p));
        const Vector2 v = map->Forward(p);
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
        // And the far image comes back to its point (the images of the latitudes a unit apart lie
        // millions apart there, so the point, not the image, is compared).
        const Spherical back = map->Inverse(v);
        ASSERT_TRUE(Spherical::IsValid(back));
        EXPECT_LE(Separation(back, p), kRoundTrip);
    }
}

// Points 1e-15 rad and 1e-9 degrees from an oblique map's own poles, in five directions, come back
// within 1e-12 rad, or to a point of the same image, or within what the rounding of the image
// leaves undetermined.
TEST(EdgeCases, PointsNextToAnObliqueMapsOwnPolesComeBack) {
    const char* const names[] = {
        "Denoyer semi-elliptical", "TsNIIGAiK", "Putni\u1E47\u0161 P6", "Larriv\xC3\xA9" "e", "A4", "Cabot", "Craig retroazimuthal",
        "Hammer retroazimuthal front hemisphere", "H\xC3\xB6lzel", "armadillo", "simple equal-area homotopy",
        "Adams world in a square II", "oblated Lagrange",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const auto map = MapOf(name, false, &kOblique);
        ASSERT_TRUE(map);
        const std::vector<Spherical> poles = OwnPoles(*map);
        ASSERT_FALSE(poles.empty());
        for (const Spherical& own : poles) {
            for (const double distance : {0.0, 1e-15, 1e-9 * kDegree}) {
                for (const double azimuth : {0.0, 0.5 * kPi, kPi, -0.5 * kPi, 2.0}) {
                    const Spherical p = distance == 0 ? own : Moved(own, distance, azimuth);
                    const Vector2 v = map->Forward(p);
                    if (!(std::isfinite(v.x) && std::isfinite(v.y))) continue;  // a pole off the map (a retroazimuthal's far one)
                    const Spherical back = map->Inverse(v);
                    ASSERT_TRUE(Spherical::IsValid(back)) << p.latitude << " " << p.longitude << " -> " << v.x << " " << v.y;
                    if (Separation(back, p) <= kRoundTrip || SharesImageInClassFrame(*map, v)) continue;
                    const Vector2 again = map->Forward(back);
                    if (std::hypot(again.x - v.x, again.y - v.y) <= kRoundTrip * std::fmax(1, std::hypot(v.x, v.y))) continue;
                    const double undetermined = std::fmax(Undetermined(*map, p), std::fmax(UndeterminedToward(*map, p, own), UndeterminedInClassFrame(*map, p)));
                    EXPECT_LE(Separation(back, p), kRoundTrip + 4 * undetermined) << distance << " rad, azimuth " << azimuth;
                }
            }
        }
    }
}

}  // namespace EdgeRoundTrips
