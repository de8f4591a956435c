// Plane points off the map: every registered entry, every aspect, on the unit sphere and on
// WGS 84, at its default centre and at the poles and an oblique centre where the aspect takes
// them, and every entry as a map centred far from its central meridian and obliquely (the turn
// to the centre before the aspect). An inverse returns a point only where that point's forward
// image is the given plane point (to the inverse's own tolerance); anywhere else it returns NaN,
// never angles off the globe (which a turn wraps onto some other point). The plane points are
// random ones over a box half as large again as the map's image, and the images of points next
// to the map's rim (the poles, the seam, the horizon) pushed outwards from the map's centre by
// factors from 1e-9 to 1. A numeric inverse refuses a point outside its map's coarse cover without
// a search, so the cover of every such map is checked to hold the images of all the points swept.

#include "../azimuthal/AzimuthalTestSupport.h"

#include "CatalogueFactories.h"

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/IProjectionDescriptor.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "evaluation/full/FullProjection.h"
#include "projection/inversion/TransformationInverter.h"
#include "projection/object/IProjection.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

namespace OffMapInverseTestFile {
namespace {

using AzimuthalTest::Full;
using AzimuthalTest::Parameters;
using AzimuthalTest::Settings;
using lum::kHalfPi;
using lum::kPi;
constexpr double kDegree = lum::kRadiansPerDegree;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

using Subject = CatalogueSubject;

// The centres of maps swept beside the aspects: one on the equator far from the central meridian
// (where a longitude beyond the seam, turned, lands on the globe) and an oblique one.
const ProjectionCenter kMapCentres[] = {ProjectionCenter(0, -150 * kDegree, 0), ProjectionCenter(0.7, 0.4, 0.3)};

// Every aspect at the centres it takes, then every entry as a map at kMapCentres (`maps` is where
// the maps start).
std::vector<Subject> Subjects(const std::shared_ptr<const Datum>& datum, const char* datumName, std::size_t* maps = nullptr) {
    std::vector<Subject> subjects;
    ForEachCatalogueFactory([&](const std::string& name, std::uint32_t i, const std::shared_ptr<IProjectionFactory>& factory) {
        const ProjectionCenter centres[] = {factory->GetDefaultCenter(), ProjectionCenter(kHalfPi, 0, 0), ProjectionCenter(-kHalfPi, 0, 0),
                                            ProjectionCenter(0.7, 0.4, 0.3)};
        std::vector<ProjectionCenter> taken;
        for (ProjectionCenter center : centres) {
            std::shared_ptr<IProjection> projection = CreateOrNull(*factory, datum, center);
            if (!projection) continue;  // the aspect refuses this datum, centre or defaults
            if (std::any_of(taken.begin(), taken.end(), [&](const ProjectionCenter& c) { return c.Equals(center); })) continue;
            taken.push_back(center);
            const IProjection& object = *projection;
            char where[96];
            std::snprintf(where, sizeof where, " at (%.4g, %.4g, %.4g)", center.GetLatitude(), center.GetLongitude(), center.GetRotation());
            subjects.push_back({name + " / aspect " + std::to_string(i) + where + " (" + typeid(object).name() + ") / " + datumName,
                                FullProjection::Create(std::move(projection), datum)});
        }
    });
    if (maps) *maps = subjects.size();
    ForEachCatalogueEntry([&](const std::string& name, const std::string& registered) {
        for (const ProjectionCenter& center : kMapCentres) {
            std::shared_ptr<IFullProjection> full = MapOrNull(registered, datum, center);
            if (!full) continue;
            char where[96];
            std::snprintf(where, sizeof where, " / map at (%.4g, %.4g, %.4g)", center.GetLatitude(), center.GetLongitude(), center.GetRotation());
            subjects.push_back({name + where + " / " + datumName, std::move(full)});
        }
    });
    return subjects;
}

// Maps centred at -150 degrees (kMapCentres[0]) whose answers the turn to the centre may round
// across a horizon or a seam. The turn rounds cos(lambda - lambda0) on the meridians 90 degrees
// from the centre to +-6e-17, which puts their points a rounding either side of whatever lies 90
// degrees from the centre: the gnomonic's horizon (its points drawn some 1e16 / cos phi out, or
// refused), the orthographic's rim (left out of its forward by definition, and taken by its
// inverse), Gauss-Schreiber's singular points (the poles there). An answer whose image the forward
// refuses counts as that rounding's when it lies within 1e-15 rad of 90 degrees from the centre.
// Gauss-Schreiber's seam, the meridian opposite the centre, is drawn at x = +-pi, and the turn
// rounds the points within 1e-14 rad of it onto either side: an answer within 1e-13 rad of the
// seam counts when the seam's image on one side is the plane point.
struct TurnRounding {
    const char* prefix;
    bool seam;
};
constexpr TurnRounding kTurnRounding[] = {
    {"gnomonic / map at (0, -2.618, 0) / ", false},
    {"orthographic / map at (0, -2.618, 0) / ", false},
    {"Gauss-Schreiber / map at (0, -2.618, 0) / ", true},
};

const TurnRounding* TurnRoundingOf(const std::string& subject) {
    for (const TurnRounding& rule : kTurnRounding)
        if (subject.rfind(rule.prefix, 0) == 0) return &rule;
    return nullptr;
}

// Whether the answer s of the plane point v, whose image misses v by more than `allowed`, is one
// the turn rounds across the horizon or the seam (kTurnRounding).
bool RoundedByTheTurn(const IFullProjection& full, const TurnRounding& rule, const Spherical& s, const Vector2& v, double allowed) {
    const ProjectionCenter& centre = kMapCentres[0];
    if (!Spherical::IsValid(s)) return false;
    const double lambda0 = centre.GetLongitude();
    if (!full.Forward(s).IsValid() && std::fabs(std::cos(s.latitude) * std::cos(s.longitude - lambda0)) <= 1e-15) return true;
    if (!rule.seam) return false;
    const double seam = lambda0 + kPi;
    if (!(std::fabs(s.longitude - seam) <= 1e-13)) return false;
    for (const double side : {-2e-13, 2e-13}) {
        const Vector2 w = full.Forward({s.latitude, seam + side, 0});
        if (w.IsValid() && std::hypot(w.x - v.x, w.y - v.y) <= allowed + 1e-11) return true;
    }
    return false;
}

struct Outcome {
    int planes = 0, accepted = 0, failures = 0;
    double worst = 0;
    std::string first;
    int uncovered = 0;  // images of sphere points outside the numeric inverse's cover
    std::string firstUncovered;
};

// The plane points of one subject: random ones over the map's box grown by half, images of
// points next to the rim pushed outwards, and the poles' images moved a little either way.
Outcome Sweep(const IFullProjection& full, std::uint64_t seed, int random, int spread = 2000, const TurnRounding* turn = nullptr) {
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> unit(-1, 1), longitude(-kPi, kPi);
    std::vector<Vector2> images;
    std::vector<Spherical> rim;
    for (int i = 0; i < spread; ++i) rim.push_back({std::asin(unit(engine)), longitude(engine), 0});
    for (double gap : {0.0, 1e-9, 1e-6, 1e-3}) {
        for (int i = 0; i <= 72; ++i) {
            const double lambda = -kPi + i * (2 * kPi / 72);
            rim.push_back({kHalfPi - gap, lambda, 0});
            rim.push_back({-kHalfPi + gap, lambda, 0});
            rim.push_back({std::asin(unit(engine)), (i % 2 ? kPi : -kPi) - (i % 2 ? gap : -gap), 0});
        }
    }
    std::vector<double> xs, ys;
    std::vector<Vector2> rimImages;
    for (std::size_t i = 0; i < rim.size(); ++i) {
        const Vector2 v = full.Forward(rim[i]);
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
        images.push_back(v);
        if (i >= static_cast<std::size_t>(spread)) rimImages.push_back(v);
        xs.push_back(std::fabs(v.x));
        ys.push_back(std::fabs(v.y));
    }
    Outcome out;
    if (images.empty()) return out;
    // The box: far images (the stereographic's far side) would make it useless, so each half
    // axis is the 95th percentile of the images' distances from the axis.
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    const double xMax = std::fmax(xs[xs.size() * 95 / 100], 1e-3) * 1.5, yMax = std::fmax(ys[ys.size() * 95 / 100], 1e-3) * 1.5;
    const double size = std::fmax(xMax, yMax);
    std::vector<Vector2> planes;
    for (int i = 0; i < random; ++i) planes.push_back({xMax * unit(engine), yMax * unit(engine)});
    const Vector2 centre = full.Forward({0, 0, 0}).IsValid() ? full.Forward({0, 0, 0}) : Vector2{0, 0};
    for (const Vector2& v : rimImages) {
        for (double t : {1e-9, 1e-6, 1e-3, 0.1, 1.0}) planes.push_back({v.x + (v.x - centre.x) * t, v.y + (v.y - centre.y) * t});
    }
    // The poles' images moved along either axis: beside a pole that is a point, on the line of a
    // pole that is one or just off it, where a parallel of no width tells nothing of x.
    for (const double pole : {kHalfPi, -kHalfPi})
        for (const double gap : {0.0, 1e-9})
            for (const double lambda : {-kPi, -kHalfPi, 0.0, kHalfPi, kPi}) {
                const Vector2 v = full.Forward({pole - std::copysign(gap, pole), lambda, 0});
                if (!v.IsValid()) continue;
                for (const double t : {-1e-6, -1e-9, -1e-12, 1e-12, 1e-9, 1e-6}) {
                    planes.push_back({v.x + t * size, v.y});
                    planes.push_back({v.x, v.y + t * size});
                }
            }
    for (const Vector2& v : planes) {
        ++out.planes;
        const Spherical s = full.Inverse(v);
        if (std::isnan(s.latitude) && std::isnan(s.longitude)) continue;
        ++out.accepted;
        // An answer off the globe (a longitude beyond +-pi from a cylinder's x) is no refusal:
        // a caller that turns it to the map's centre wraps it onto a point elsewhere.
        const Vector2 w = Spherical::IsValid(s) ? full.Forward(s) : Vector2::NaN();
        const double miss = std::isfinite(w.x) && std::isfinite(w.y) ? std::hypot(w.x - v.x, w.y - v.y) : INFINITY;
        const double allowed = 1e-9 * std::fmax(size, std::hypot(v.x, v.y)) + 4 * ImageSlack(full, s);
        if (miss > allowed && turn && RoundedByTheTurn(full, *turn, s, v, allowed)) continue;
        if (miss > out.worst) out.worst = miss;
        if (miss > allowed) {
            if (out.failures++ == 0) {
                char line[256];
                std::snprintf(line, sizeof line, "(%.17g, %.17g) -> (%.17g, %.17g) -> (%.17g, %.17g): off by %.3g", v.x, v.y, s.latitude,
                              s.longitude, w.x, w.y, miss);
                out.first = line;
            }
        }
    }
    // The cover the numeric inverse refuses by: it must hold the image of every point swept.
    const auto* concrete = dynamic_cast<const FullProjection*>(&full);
    if (concrete && concrete->GetInverter()) {
        const ImageCover cover{FullProxy(full)};
        for (std::size_t i = 0; i < rim.size(); ++i) {
            const Vector2 v = full.ForwardChecked(rim[i], false);
            if (!v.IsValid() || cover.MayContain(v)) continue;
            if (out.uncovered++ == 0) {
                char line[160];
                std::snprintf(line, sizeof line, "(%.17g, %.17g) -> (%.17g, %.17g)", rim[i].latitude, rim[i].longitude, v.x, v.y);
                out.firstUncovered = line;
            }
        }
    }
    return out;
}

// The sweep of one datum is split into shards of every kShards-th subject, each its own test, so
// that the test runner spreads them over the processors and no one test runs for minutes on a
// small machine.
constexpr int kShards = 8;
class OffMapSweep : public ::testing::TestWithParam<std::tuple<int, int>> {};

// The subjects of one datum whose index is `shard` modulo kShards, with `random` random plane
// points each beside the rim's. A subject that takes more than two seconds is named with its time.
void SweepCatalogue(bool ellipsoid, int shard, int random) {
    const auto datum = std::make_shared<const Datum>(ellipsoid ? Datum::WGS84() : Datum::DefaultSphere());
    std::size_t maps = 0;
    const auto subjects = Subjects(datum, ellipsoid ? "WGS 84" : "sphere", &maps);
    int planes = 0, failing = 0, swept = 0;
    for (std::size_t i = static_cast<std::size_t>(shard); i < subjects.size(); i += kShards) {
        const Subject& subject = subjects[i];
        const auto started = std::chrono::steady_clock::now();
        // A map turns its aspect's answers: a fifth of the points shows whether the turn keeps
        // the refusals.
        const Outcome out = i < maps ? Sweep(*subject.full, ellipsoid ? 12 : 11, random)
                                     : Sweep(*subject.full, ellipsoid ? 14 : 13, random / 5, 400, TurnRoundingOf(subject.name));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (seconds > 2) std::printf("%-90s %.1f s\n", subject.name.c_str(), seconds);
        ++swept;
        planes += out.planes;
        if (out.failures) {
            ++failing;
            std::printf("%-90s planes %5d accepted %5d failures %5d worst %.3g first %s\n", subject.name.c_str(), out.planes,
                        out.accepted, out.failures, out.worst, out.first.c_str());
        }
        EXPECT_EQ(out.uncovered, 0) << subject.name << ": first image outside the cover " << out.firstUncovered;
        EXPECT_EQ(out.failures, 0) << subject.name << ": first " << out.first;
    }
    std::printf("%d of %zu subjects, %d plane points, %d subjects failing\n", swept, subjects.size(), planes, failing);
}

// The gate: the rim's pushed images in full and 1,000 random plane points a subject (the numeric
// inverses' refusals cost their restarts).
TEST_P(OffMapSweep, InversesRefusePlanePointsOffTheMap) {
    SweepCatalogue(std::get<0>(GetParam()) == 1, std::get<1>(GetParam()), 1000);
}

// The same with 3,000 random plane points a subject: a report to run by hand.
TEST_P(OffMapSweep, DISABLED_InversesRefuseManyMorePlanePointsOffTheMap) {
    SweepCatalogue(std::get<0>(GetParam()) == 1, std::get<1>(GetParam()), 3000);
}

INSTANTIATE_TEST_SUITE_P(Datums, OffMapSweep, ::testing::Combine(::testing::Values(0, 1), ::testing::Range(0, kShards)));

// The full projection of a map by name at a centre (degrees and the rotation in degrees).
std::shared_ptr<IFullProjection> Map(const std::string& name, const std::shared_ptr<const Datum>& datum, double latitude,
                                     double longitude, double rotation, const Settings& settings = {}) {
    return Full(name, ProjectionCenter(latitude * kDegree, longitude * kDegree, rotation * kDegree), Parameters(name, settings),
                datum);
}

std::shared_ptr<const Datum> Sphere1() { return AzimuthalTest::Sphere(); }
std::shared_ptr<const Datum> Wgs84() { return AzimuthalTest::WGS84(); }

// Points at rims, horizons and seams whose images once inverted to NaN or to a point 2.3e-12 rad
// off: the inverse gives a point whose image is the given one, and (where no other point shares
// that image) the point itself.
TEST(InverseEdges, RimPointsComeBack) {
    const struct {
        const char* what;
        std::shared_ptr<IFullProjection> full;
        double latitude, longitude;  // degrees
        double tolerance;            // rad; NaN where other points share the image
    } rows[] = {
        {"Albers, steep cone", Map("Albers equal-area conic", Sphere1(), 0, 0, 0, {{"Latitude of origin", 52}, {"Standard parallel 1", 89}, {"Standard parallel 2", 89.5}}),
         -22.227821011123996, 127.04692502683605, 1e-12},
        {"vertical perspective 1e6 km above the pole", Map("vertical perspective", Sphere1(), 90, 0, 0, {{"Distance from surface in kms", 1e6}}),
         lum::Asin(1 / (1 + 1e9 / Sphere1()->GetSemiMajorAxis().ToMeters())).ToScalar() / kDegree + 1e-9, 9.943, 1e-10},
        {"Eisenlohr seam, equator", Map("Eisenlohr", Sphere1(), 0, 0, 0), 0, -180, kNaN},
        {"Eisenlohr seam -180, 1e-7 degrees north", Map("Eisenlohr", Sphere1(), 0, 0, 0), 1e-7, -180, 1e-12},
        {"Eisenlohr seam -180, 1e-7 degrees south", Map("Eisenlohr", Sphere1(), 0, 0, 0), -1e-7, -180, 1e-12},
        {"Lagrange seam", Map("Lagrange", Sphere1(), 0, 0, 0), -64, 180, kNaN},
        {"masque, north pole", Map("masque", Sphere1(), 0, 0, 0), 90, 0, kNaN},
        {"masque, south pole", Map("masque", Sphere1(), 0, 0, 0), -90, 0, kNaN},
        {"masque seam next to the south pole", Map("masque", Sphere1(), 0, 0, 0), -89.9999999, -180, 1e-12},
        {"Vessik-Snyder flat-pole, north pole line", Map("Vessik-Snyder flat-pole", Sphere1(), 0, 0, 0), 90, 10.35, 1e-12},
        {"Vessik-Snyder flat-pole, south pole line", Map("Vessik-Snyder flat-pole", Sphere1(), 0, 0, 0), -90, 143.2, 1e-12},
        {"bipolar on WGS 84, pole", Map("bipolar oblique conic conformal", Wgs84(), 0, 0, 0), 90, -36.3, 1e-12},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Spherical p(row.latitude * kDegree, row.longitude * kDegree, 0);
        const Vector2 v = row.full->Forward(p);
        ASSERT_TRUE(v.IsValid());
        const Spherical back = row.full->Inverse(v);
        ASSERT_TRUE(std::isfinite(back.latitude) && std::isfinite(back.longitude)) << v.x << " " << v.y;
        const Vector2 w = row.full->Forward(back);
        EXPECT_LE(std::hypot(w.x - v.x, w.y - v.y), 1e-12 * std::fmax(1.0, std::hypot(v.x, v.y)));
        if (row.tolerance == row.tolerance) {
            EXPECT_LE(Separation(back, p), row.tolerance) << back.latitude << " " << back.longitude;
        }
    }
}

// Plane points beyond the map invert to NaN, not to a point elsewhere whose image is elsewhere.
TEST(InverseEdges, PlanePointsOffTheMapAreRefused) {
    const struct {
        const char* what;
        std::shared_ptr<IFullProjection> full;
        Vector2 plane;
    } rows[] = {
        {"azimuthal equidistant on the south pole", Map("azimuthal equidistant", Sphere1(), -90, 0, 0), {3.5, 0}},
        {"azimuthal equidistant, oblique", Map("azimuthal equidistant", Sphere1(), 40, 20, 0), {0, -3.2}},
        {"Lambert conformal conic (0, 30, 60)", Map("Lambert conformal conic", Sphere1(), 0, 0, 0, {{"Latitude of origin", 0}, {"Standard parallel 1", 30}, {"Standard parallel 2", 60}}), {10, 10}},
        {"Peirce quincuncial", Map("Peirce quincuncial", Sphere1(), 90, 0, 0), {3.5, 0}},
        // Numeric inverses, whose searches end on the rim nearest the point.
        {"Adams world in a square I, below the square", Map("Adams world in a square I", Sphere1(), 0, 0, 0), {-2.8616837704596652, -3.7332171482622178}},
        {"Guyou, below the rectangle", Map("Guyou", Sphere1(), 0, 0, 0), {-2.8616828132328282, -1.8666085741311089}},
        {"conformal world in an ellipse, beyond it", Map("conformal world in an ellipse", Sphere1(), 0, 0, 0), {5.0090493603088628, 2.1698729838145652}},
        {"Adams world in a square II on WGS 84, beyond the square", Map("Adams world in a square II", Wgs84(), 0, 0, 0), {-4.2070436765587118, -1.0414847284475388}},
        // Globulars: beyond the disc of radius pi/2, where the circle through the point and both
        // poles meets the equator beyond the bounding meridian.
        {"Al-Biruni, beyond the disc", Map("Al-Bīrūnī", Sphere1(), 0, 0, 0), {-1.7334105810169764, -0.83701558848059798}},
        {"Apian globular I, beyond the disc", Map("Apian globular I", Sphere1(), 0, 0, 0), {-1.7831307272489176, -0.83701558848059798}},
        {"Bacon globular, beyond the disc", Map("Bacon globular", Sphere1(), 0, 0, 0), {1.4958487592953373, 1.0477649076268911}},
        // Stars: between two spikes, where the line from the nearer tip meets the equator circle
        // in another spike's notch.
        {"Berghaus star, between spikes", Map("Berghaus star", Sphere1(), 90, 0, 0), {0.31417233568902758, 2.3158877389030321}},
        {"regular star, between spikes", Map("regular star", Sphere1(), 90, 0, 0), {0.33214114356349633, 2.5415308898118441}},
        // Transverse Mercators: the far side's equator (x = +-2 E), which the forwards leave out.
        {"Wallis 2 transverse Mercator, far equator", Map("Wallis 2 transverse Mercator", Sphere1(), 0, 0, 90), {-kPi, 0}},
        {"complex latitude plane on WGS 84, far equator", Map("complex latitude plane", Wgs84(), 0, 0, 90), {-kPi, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Spherical s = row.full->Inverse(row.plane);
        EXPECT_TRUE(std::isnan(s.latitude) && std::isnan(s.longitude)) << s.latitude << " " << s.longitude;
    }
}

// Peirce's square in the south: every edge is a meridian (0, +-90, 180) whose two sides make the
// edge's two halves. Points next to a meridian's either side, and their images pushed outwards
// into the inverse's slack beyond the square, come back on their own side (or not at all), never
// as the mirror image across the edge's midpoint.
TEST(InverseEdges, PeirceEdgesComeBackOnTheirOwnSide) {
    const auto full = Map("Peirce quincuncial", Sphere1(), 90, 0, 0);
    const double a = full->Forward({0, kPi / 2, 0}).x;  // the equator's vertex at 90 E: the square's half-side
    int refused = 0;
    for (const double meridian : {0.0, 90.0, -90.0, 180.0, -180.0}) {
        for (const double side : {-1e-9, 1e-9}) {
            for (const double latitude : {-5.0, -40.0, -85.0}) {
                SCOPED_TRACE(::testing::Message() << meridian << " " << side << " " << latitude);
                const Vector2 v = full->Forward({latitude * kDegree, meridian * kDegree + side, 0});
                if (!v.IsValid()) continue;  // +-180 beyond the seam
                // Outwards: across the edge the image lies next to.
                const Vector2 out = std::fabs(v.x) > std::fabs(v.y) ? Vector2(std::copysign(1.0, v.x), 0) : Vector2(0, std::copysign(1.0, v.y));
                for (const double push : {0.0, 1e-10, 5e-10}) {
                    const Vector2 t = v + out * (push * a);
                    const Spherical back = full->Inverse(t);
                    if (!Spherical::IsValid(back)) {
                        EXPECT_GT(push, 0) << "the map's own image refused";
                        ++refused;
                        continue;
                    }
                    const Vector2 w = full->Forward(back);
                    EXPECT_LE(std::hypot(w.x - t.x, w.y - t.y), 1e-8 * a) << t << " -> " << back << " -> " << w;
                }
            }
        }
    }
    std::printf("Peirce's edges: %d pushed points refused\n", refused);
}

// The table of PROJ's images at `path` (make_inverse_sweep.py): per row our forward agrees, our
// inverse of the image gives the point back (or another of the same image), and the plane points
// about it that our inverse accepts are images of what it answers. Figures per map.
void SweepAgainstProj(const char* path) {
    const Settings cone = {{"Latitude of origin", 0}, {"Standard parallel 1", 30}, {"Standard parallel 2", 60}};
    std::map<std::string, std::shared_ptr<IFullProjection>> subjects = {
        {"aeqd_s", Map("azimuthal equidistant", Sphere1(), -90, 0, 0)},
        {"lcc", Map("Lambert conformal conic", Sphere1(), 0, 0, 0, cone)},
        {"aea", Map("Albers equal-area conic", Sphere1(), 0, 0, 0, {{"Latitude of origin", 52}, {"Standard parallel 1", 89}, {"Standard parallel 2", 89.5}})},
        {"nsper", Map("vertical perspective", Sphere1(), 90, 0, 0, {{"Distance from surface in kms", 1e6}})},
        {"gnom_o", Map("gnomonic", Sphere1(), 40, 20, 0)},
        {"eqdc", Map("equidistant conic", Sphere1(), 0, 0, 0, cone)},
        {"hammer_150", Map("Hammer", Sphere1(), 0, -150, 0)},
    };
    const std::pair<const char*, const char*> byDefault[] = {
        {"eck1", "Eckert I"}, {"eck2", "Eckert II"}, {"eck3", "Eckert III"}, {"eck4", "Eckert IV"}, {"eck5", "Eckert V"},
        {"eck6", "Eckert VI"}, {"wag1", "Wagner I"}, {"wag2", "Wagner II"}, {"wag4", "Wagner IV"}, {"wag5", "Wagner V"},
        {"putp1", "Putni\u1E47\u0161 P1"}, {"putp2", "Putni\u1E47\u0161 P2"}, {"putp3", "Putni\u1E47\u0161 P3"},
        {"putp5", "Putni\u1E47\u0161 P5"}, {"putp6", "Putni\u1E47\u0161 P6"}, {"times", "The Times"}, {"collg", "Collignon"},
        {"crast", "Craster parabolic"}, {"kav7", "Kavrayskiy VII"}, {"eqearth", "Equal Earth"}, {"hammer", "Hammer"},
        {"eckgr", "Eckert-Greifendorff"}, {"mbtfps", "McBryde-Thomas flat-pole sinusoidal"}, {"mbt_s", "McBryde-Thomas I"},
        {"sinu", "sinusoidal"}, {"moll", "Mollweide"}, {"nell", "Nell"}, {"poly", "American polyconic"}, {"aitoff", "Aitoff"},
        {"qua_aut", "quartic authalic"},
    };
    for (const auto& [key, name] : byDefault) subjects[key] = Map(name, Sphere1(), 0, 0, 0);
    struct Figures {
        int rows = 0, forwardMisses = 0, roundTripMisses = 0, planes = 0, accepted = 0, offMapAccepted = 0;
        double worstForward = 0, worstRoundTrip = 0;
    };
    std::map<std::string, Figures> figures;
    std::mt19937_64 engine(57);
    std::uniform_real_distribution<double> spread(-1, 1);
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(path, 1)) {
        const auto found = subjects.find(cells.at(0));
        ASSERT_NE(found, subjects.end()) << cells.at(0);
        const IFullProjection& full = *found->second;
        Figures& f = figures[cells.at(0)];
        const std::vector<double> v = ReferenceTable::Numbers(cells, 1);
        const Spherical p(v[0] * kDegree, v[1] * kDegree, 0);
        const Vector2 reference(v[2], v[3]);
        ++f.rows;
        const Vector2 image = full.Forward(p);
        const double forwardError = image.IsValid() ? std::hypot(image.x - reference.x, image.y - reference.y) : INFINITY;
        f.worstForward = std::fmax(f.worstForward, forwardError);
        if (!(forwardError <= 1e-9 * std::fmax(1.0, std::hypot(reference.x, reference.y)) + 4 * ImageSlack(full, p))) {
            if (f.forwardMisses++ < 3) std::printf("%s forward (%.17g, %.17g): (%.17g, %.17g) against (%.17g, %.17g)\n", cells[0].c_str(), v[0], v[1], image.x, image.y, reference.x, reference.y);
            continue;
        }
        const Spherical back = full.Inverse(image);
        const double error = std::isfinite(back.latitude) ? Separation(back, p) : INFINITY;
        f.worstRoundTrip = std::fmax(f.worstRoundTrip, error);
        // Next to the poles of a conic and at the seam several points share one image.
        const Vector2 again = full.Forward(back);
        if (!(error <= 1e-9) && !(again.IsValid() && std::hypot(again.x - image.x, again.y - image.y) <= 1e-12 * std::fmax(1.0, std::hypot(image.x, image.y)))) {
            if (f.roundTripMisses++ < 3) std::printf("%s round trip (%.17g, %.17g): %.3g rad\n", cells[0].c_str(), v[0], v[1], error);
        }
        // The image pushed outwards from the map's centre, and a random point about it.
        for (const double t : {1e-9, 1e-3, 0.3}) {
            for (const Vector2& q : {Vector2(image.x * (1 + t), image.y * (1 + t)), Vector2(image.x + t * spread(engine), image.y + t * spread(engine))}) {
                ++f.planes;
                const Spherical s = full.Inverse(q);
                if (!(std::isfinite(s.latitude) && std::isfinite(s.longitude))) continue;
                ++f.accepted;
                const Vector2 w = full.Forward(s);
                if (!(w.IsValid() && std::hypot(w.x - q.x, w.y - q.y) <= 1e-9 * std::fmax(1.0, std::hypot(q.x, q.y)) + 4 * ImageSlack(full, s))) {
                    if (f.offMapAccepted++ < 3) std::printf("%s plane (%.17g, %.17g) -> (%.17g, %.17g)\n", cells[0].c_str(), q.x, q.y, s.latitude, s.longitude);
                }
            }
        }
    }
    for (const auto& [key, f] : figures) {
        std::printf("%-8s rows %6d forward worst %.3g misses %d; round trip worst %.3g misses %d; planes %d accepted %d off the map %d\n",
                    key.c_str(), f.rows, f.worstForward, f.forwardMisses, f.worstRoundTrip, f.roundTripMisses, f.planes, f.accepted,
                    f.offMapAccepted);
        EXPECT_EQ(f.forwardMisses + f.roundTripMisses + f.offMapAccepted, 0) << key;
    }
}

// Plane points off maps that once inverted to a point elsewhere: beyond a side meridian x over a
// parallel's width gave a longitude beyond the seam, which a map centred away from 0 turned onto
// the globe (Hammer centred on 150 W took (-3.85, -0.3) to a point whose image is (0.89, -0.07)).
// The worked points, then for each map the image of (20, seam) 2 per cent further out, centred
// on 0 and on 150 W.
TEST(InverseEdges, PlanePointsBeyondTheSideMeridiansAreRefused) {
    const struct {
        const char* name;
        double centre;
        Vector2 plane;
    } worked[] = {{"Eckert I", 0, {-4.3, -1.2}}, {"Hammer", -150, {-3.85, -0.3}}};
    for (const auto& row : worked) {
        const auto full = MapOrNull(row.name, Sphere1(), ProjectionCenter(0, row.centre * kDegree, 0));
        ASSERT_TRUE(full) << row.name;
        const Spherical s = full->Inverse(row.plane);
        EXPECT_TRUE(std::isnan(s.latitude) && std::isnan(s.longitude)) << row.name << " " << s.latitude << " " << s.longitude;
    }
    for (const char* name : {"Eckert I", "Wagner I", "Wagner II", "Wagner III", "Putni\u1E47\u0161 P1", "Putni\u1E47\u0161 P3",
                             "Putni\u1E47\u0161 P5", "Foucaut equal-area", "The Times", "Winkel I", "Collignon", "Craster parabolic",
                             "loximuthal", "Urmayev III", "Hammer", "Eckert IV", "Equal Earth", "Kavrayskiy VII",
                             "Mollweide", "Bonne", "American polyconic", "Aitoff", "Gott equal-area elliptical"})
        for (const double centre : {0.0, -150.0}) {
            const auto full = MapOrNull(name, Sphere1(), ProjectionCenter(0, centre * kDegree, 0));
            ASSERT_TRUE(full) << name;
            const Vector2 edge = full->Forward({20 * kDegree, (centre + 180 - 1e-9) * kDegree, 0});
            ASSERT_TRUE(edge.IsValid()) << name;
            const Vector2 beyond(edge.x * 1.02, edge.y);
            const Spherical s = full->Inverse(beyond);
            EXPECT_TRUE(std::isnan(s.latitude) && std::isnan(s.longitude)) << name << " at " << centre << ": " << beyond << " -> " << s.latitude << " " << s.longitude;
        }
}

// The whole sweep against PROJ: projections/tests/catalogue/data/run-sweep.sh writes the table
// and runs this test on it.
TEST(InverseSweep, DISABLED_AgainstProj) {
    const char* path = std::getenv("LUM_INVERSE_SWEEP");
    ASSERT_NE(path, nullptr) << "LUM_INVERSE_SWEEP names the table";
    SweepAgainstProj(path);
}

// Its committed sample: the pseudocylindric, lenticular and pseudoconic maps whose forwards agree
// with PROJ's, at random points and next to the meridians +-180.
TEST(InverseSweep, AgainstProjsSample) { SweepAgainstProj(LUM_TEST_DATA_DIR "/inverse-sample.csv"); }

}  // namespace

}  // namespace OffMapInverseTestFile
