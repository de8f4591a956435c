// The antialiased parts carry source pixel positions into the destination by the cheapest way the
// projections allow (each plane coordinate's angle and image kept per axis, or the angles' sines
// and cosines, or the whole chain), and the images must not change by a bit. These tests hold
// every way to the chain written out (the source's inverse, the validity test, the destination's
// forward with its range test on, as the job runs it) over hundreds of thousands of positions per
// destination: the fill's kind (cells plus a pixel's fraction, remembered and looked up as the
// fill does), cell centres, the sub-pixel offsets, and the hard ones (the image's edges, which
// are the poles and the antimeridian, and beyond them, where the inverse has no point). Then
// whole antialiased images painted with the shortcuts equal those painted through the chain.

#include "../ReprojectionTestSupport.h"

#include "rasterreprojection/context/WorkerResources.h"
#include "rasterreprojection/parts/SourceCarrier.h"

#include "TestRoot.h"

#include "boundaries/boundaryutils/UserPath.h"
#include "boundaries/smallcircle/SmallCirclesPath.h"
#include "boundaries/transforms/CoordinateRotation.h"
#include "numerics/geometry/UnitVector.h"
#include "runtime/math/Constants.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/thread_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

namespace SourceCarrierTestFile {
namespace {

using namespace ReprojectionTests;
using Reprojection::SourceCarrier;

using lum::kPi;

std::uint32_t Texture(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t h = (x * 2654435761u) ^ (y * 2246822519u);
    return ((h ^ (h >> 15)) * 0x9E3779B1u) | 0xff000000u;
}

// The sources: a whole world from the antimeridian (a TIFF), a whole world from 170 E and a box
// from 170 E to 170 W (raw files with their bounds), whose plate carrées turn about the axis.
struct World {
    TestRoot root;
    std::unique_ptr<RasterDatabaseReader> reader;
    std::uint32_t width, height;
    World(std::uint32_t w, int kind) : width(w), height(w / 2) {
        const std::string path = root.Temp() + (kind == 0 ? "/world.tif" : "/world.raw");
        if (kind == 0)
            WriteRGBATiff(path, width, height, Texture);
        else if (kind == 1)
            WriteRawRGB(path, 170, 90, 170, -90, width, height, Texture);
        else
            WriteRawRGB(path, 170, 10, -170, -10, width, height, Texture);
        reader = std::make_unique<RasterDatabaseReader>(UTF8String(path));
    }
};
const char* const kSourceNames[] = {"world from the antimeridian", "world from 170 E", "box across the antimeridian"};

// Runs `each` (source, world) for the first `count` sources at once on the process's pool: each
// source's cases draw from a generator of their own and check their own world, so they may run
// in any order. The worlds are made here one after another (each points the process's
// environment at its own root) and removed in the reverse order.
template <class Each>
void ForEachSource(int count, std::uint32_t width, Each each) {
    std::unique_ptr<World> worlds[3];
    for (int source = 0; source < count; ++source) worlds[source] = std::make_unique<World>(width, source);
    parallel_job job(thread_pool::Instance());
    job.AddTasks(static_cast<std::size_t>(count), [&](std::size_t source) {
        SCOPED_TRACE(kSourceNames[source]);
        each(static_cast<int>(source), *worlds[source]);
    });
    job.Start();
    job.Wait();
    EXPECT_EQ(job.GetState(), parallel_job::kDone);
    for (int source = count - 1; source >= 0; --source) worlds[source].reset();
}

// The carriers' shortcuts are switched for the whole process: a test that makes a carrier
// without them, while other sources' cases run, holds this from the switch to its switch back.
std::mutex gShortcutsSwitch;

std::shared_ptr<IFullProjection> Turned(const char* name, double a, double b, double c) {
    auto projection = Full(name);
    projection->SetPreTransform(std::make_shared<const CoordinateRotation>(CoordinateRotation::FromAngles(a, b, c)));
    projection->SetInversePreTransform(std::make_shared<const InverseCoordinateRotation>(InverseCoordinateRotation::FromAngles(a, b, c)));
    return projection;
}

std::shared_ptr<IRangeMap::Class> BoxMap(const std::shared_ptr<IFullProjection>& projection, std::uint32_t width, double xMax,
                                         double yMax) {
    const double scale = width / (2 * xMax);
    const Vector2 topLeft(-xMax * scale, std::floor(yMax * scale));
    return IRangeMap::RangeMap::MakeFreeRangeMap(projection, projection, nullptr, GraphicsMatrix(scale, 0, 0, scale, topLeft.x, topLeft.y),
                                                 topLeft, Vector2(xMax * scale, -topLeft.y));
}

std::shared_ptr<UserPath> Circle(double latitude, double longitude, double radius) {
    const Spherical centre(latitude * kPi / 180, longitude * kPi / 180, 0);
    auto path = std::make_shared<UserPath>(centre);
    path->AddPath(SmallCirclesPath::MakeCircle(centre, radius * kPi / 180));
    return path;
}

struct Destination {
    const char* name;
    std::function<std::shared_ptr<IFullProjection>()> make;
    double xMax, yMax;
    SourceCarrier::Way way;
    std::shared_ptr<UserPath> boundary = nullptr;  // the range test's region
};

std::vector<Destination> Destinations() {
    using W = SourceCarrier::Way;
    return {
        {"Mercator", [] { return Full("Mercator"); }, kPi, 2.4, W::kHalves},
        {"plate carrée", [] { return Full("plate carrée"); }, kPi, kPi / 2, W::kHalves},
        {"Mercator centred on 170 E", [] { return Centred("Mercator", 0, 170); }, kPi, 2.4, W::kHalves},
        {"Mercator turned about the axis by -2.5", [] { return Turned("Mercator", -2.5, 0, 0); }, kPi, 2.4, W::kHalves},
        {"transverse Mercator", [] { return Turned("Mercator", 0, kPi / 2, 0); }, 3, 3, W::kAngles},
        {"oblique Mercator", [] { return Turned("Mercator", 2.2, 0.7, 0.4); }, 3, 3, W::kAngles},
        // Out to within half a degree of the turned poles, where the scale runs away and a fill's
        // positions are predicted with the largest errors or not at all.
        {"transverse Mercator to near its poles", [] { return Turned("Mercator", 0.4, kPi / 2, 0); }, 1, 5.5, W::kAngles},
        {"oblique Mercator off centre", [] { return Turned("Mercator", -1.0, 0.3, 1.2); }, 1.5, 4, W::kAngles},
        {"polar orthographic", [] { return Centred("orthographic", 90, 0); }, 1.05, 1.05, W::kAngles},
        {"orthographic", [] { return Full("orthographic"); }, 1.05, 1.05, W::kAngles},
        {"oblique azimuthal across the antimeridian", [] { return Centred("Lambert azimuthal equal-area", 35, 170, 20); }, 1.6, 1.2,
         W::kAngles},
        {"Mercator in a user boundary", [] { return Full("Mercator"); }, kPi, 2.4, W::kHalves, Circle(20, 170, 40)},
        {"transverse Mercator in a user boundary", [] { return Turned("Mercator", 0, kPi / 2, 0); }, 3, 3, W::kAngles,
         Circle(-60, 10, 50)},
        // A plane turned after the class: a post-transform, so the whole chain.
        {"Mercator with a turned plane", [] { return Centred("Mercator", 0, 30, 0, Matrix22(0.8, 0.6, -0.6, 0.8)); }, 3, 3, W::kChain},
    };
}

// A job's context from `world` into a 300-pixel box map of destination `d`, with the
// destination's range test on, as the job has it while its resources are made and used (the
// previous setting back at the end).
struct JobSetUp {
    std::shared_ptr<IRangeMap::Class> map;
    std::shared_ptr<Reprojection::ContextImpl> context;
    bool was = false;

    JobSetUp(const World& world, const Destination& d) {
        const auto projection = d.make();
        if (d.boundary) projection->SetUserBoundary(d.boundary);
        map = BoxMap(projection, 300, d.xMax, d.yMax);
        if (!map) return;
        context = std::dynamic_pointer_cast<Reprojection::ContextImpl>(
            Reprojection::PartsFactory({.reader = *world.reader,
                                        .destination = {.image = RGBAImage(map->Width(), map->Height()), .rangeMap = map,
                                                        .base = projection, .bounded = projection},
                                        .mode = Reprojection::Filtering::kAntialiased}));
        if (context) was = context->destinationBounded->SetRangeTest(true);
    }
    ~JobSetUp() {
        if (context) context->destinationBounded->SetRangeTest(was);
    }
    JobSetUp(const JobSetUp&) = delete;
    JobSetUp& operator=(const JobSetUp&) = delete;
};

bool Same(Vector2 a, Vector2 b) {
    const auto same = [](double u, double v) { return (std::isnan(u) && std::isnan(v)) || std::bit_cast<std::uint64_t>(u) == std::bit_cast<std::uint64_t>(v); };
    return same(a.x, b.x) && same(a.y, b.y);
}

// The chain as the cached transform makes it, carried into the map plane.
struct Chain {
    std::shared_ptr<IFullProjection> source, destination;
    GraphicsMatrix pixelToPlane, toMap;
    Vector2 operator()(Vector2 q) const {
        const Spherical s = source->Inverse(q * pixelToPlane);
        const Vector2 v = Spherical::IsValid(s) ? destination->Forward(s) : Vector2(NAN, NAN);
        return v * toMap;
    }
};

// The turned Mercators without a user boundary, whose fill positions the carrier screens.
std::vector<Destination> TurnedMercators() {
    std::vector<Destination> turned;
    for (const Destination& d : Destinations())
        if (d.way == SourceCarrier::Way::kAngles && !d.boundary && std::string(d.name).find("Mercator") != std::string::npos) turned.push_back(d);
    return turned;
}

// A class-plane point's round trip as the parts make an interior destination cell's exact
// source position (the class's inverse by axes, the inverse turn, the source's forward and
// matrix): that position and the unit vector the round trip begins with; nullopt where either
// step gives nothing valid.
struct RoundTrip {
    Vector2 source;
    Vector3 first;
};

std::optional<RoundTrip> RoundTripOf(Vector2 q, const IFullProjection& inverse, const RotationTransform& turn, const Reprojection::Resources& r,
                                     const Reprojection::ContextImpl& context) {
    double sinPhi, cosPhi, sinLambda, cosLambda;
    lum::SinCos(inverse.ClassInverseLatitude(q.y), sinPhi, cosPhi);
    lum::SinCos(inverse.ClassInverseLongitude(q.x), sinLambda, cosLambda);
    const Spherical point = turn.TurnSinCos(sinPhi, cosPhi, sinLambda, cosLambda);
    if (!Spherical::IsValid(point)) return std::nullopt;
    const Vector2 s = r.sourceProjection->Forward(point) * context.sourcePlaneToPixel;
    if (std::isnan(s.x) || std::isnan(s.y)) return std::nullopt;
    return RoundTrip{s, UnitVectorOfSinCos(sinPhi, cosPhi, sinLambda, cosLambda)};
}

// What a sweep found of the carrier's claims about its pixels' positions, against the chain.
struct Claims {
    std::uint64_t asked = 0, proven = 0, provenAlongside = 0, footprints = 0, wrong = 0;
    // Of the cells away from the start's block that Misses proves (at their fraction), those the
    // fill's test of a cell's neighbours at once (MissesAround) proves too.
    std::uint64_t awayProven = 0, awayAround = 0;
    double worstFootprint = 0;  // a footprint point's distance from its prediction over its error
};

// The pixel begun at exact source position `s` about `centre`: each footprint point the carrier
// predicted lies within its error of the carried one, and each position it proves to miss (cell
// plus fraction and cell centres up to four cells from the start) lies outside the disc of
// radius squared `r2`; and the fill's carry of cell plus fraction (CarryFraction: the block's
// remembered positions, those it left out, and beyond) is the chain's to the bit, up to two cells
// from the start. `alongside`, when given, is asked the same positions (its proofs counted, not
// checked).
void CheckClaims(SourceCarrier& carrier, const Chain& chain, Vector2 s, Vector2 centre, double r2, Claims& claims,
                 SourceCarrier* alongside = nullptr) {
    for (const bool up : {false, true}) {
        const auto predicted = carrier.FootprintPoint(up);
        if (!predicted) continue;
        ++claims.footprints;
        const Vector2 exact = chain(up ? Vector2(s.x, s.y + 1) : Vector2(s.x + 1, s.y)) - centre;
        const double off = std::hypot(exact.x - predicted->offset.x, exact.y - predicted->offset.y);
        claims.worstFootprint = std::max(claims.worstFootprint, off / predicted->error);
        if (!(off <= predicted->error) && claims.wrong++ < 3) ADD_FAILURE() << "footprint " << up << " at " << s.x << ", " << s.y << " off by " << off;
    }
    const double sx = std::nearbyint(s.x), sy = std::nearbyint(s.y);
    const GridLocale::Cell start{static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)};
    const Vector2 fraction(s.x - sx, s.y - sy);
    // Whether Misses proves cell plus fraction, for the cells up to four from the start (asked
    // once: the neighbours' check below reads them again).
    bool provenAtFraction[9][9] = {};
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
            for (const bool atFraction : {true, false}) {
                const GridLocale::Cell cell{start.x + dx, start.y + dy};
                const double ox = atFraction ? fraction.x : 0, oy = atFraction ? fraction.y : 0;
                // The chain's answer for the position, once it has been asked.
                std::optional<Vector2> chained;
                if (atFraction && std::abs(dx) <= 2 && std::abs(dy) <= 2) {
                    const Vector2 got = carrier.CarryFraction(cell, fraction), want = *(chained = chain({cell.x + ox, cell.y + oy}));
                    if (!Same(got, want) && claims.wrong++ < 3)
                        ADD_FAILURE() << "(" << cell.x + ox << ", " << cell.y + oy << ") carried to " << got.x << ", " << got.y << " instead of "
                                      << want.x << ", " << want.y;
                }
                ++claims.asked;
                if (alongside && alongside->Misses(cell, ox, oy, atFraction)) ++claims.provenAlongside;
                if (!carrier.Misses(cell, ox, oy, atFraction)) continue;
                if (atFraction) provenAtFraction[dy + 4][dx + 4] = true;
                ++claims.proven;
                const Vector2 v = (chained ? *chained : chain({cell.x + ox, cell.y + oy})) - centre;
                const double d2 = v.x * v.x + v.y * v.y;
                if (!(d2 > r2) && claims.wrong++ < 3) ADD_FAILURE() << "(" << cell.x + ox << ", " << cell.y + oy << ") inside: " << d2 << " of " << r2;
            }
    // The neighbours of cells up to three from the start, all nine at once: what MissesAround
    // proves Misses proves, and in the start's block (the pixel's beginning's own answers) the
    // two agree.
    for (int cy = -3; cy <= 3; ++cy)
        for (int cx = -3; cx <= 3; ++cx) {
            const GridLocale::Cell centre{start.x + cx, start.y + cy};
            const unsigned around = carrier.MissesAround(centre, fraction, 0x1FFu);
            for (unsigned k = 0; k < 9; ++k) {
                const int dx = cx + static_cast<int>(k % 3) - 1, dy = cy + static_cast<int>(k / 3) - 1;
                const bool proven = provenAtFraction[dy + 4][dx + 4], lanes = (around >> k & 1u) != 0;
                const bool block = std::abs(dx) <= 1 && std::abs(dy) <= 1;
                if ((lanes && !proven) || (block && lanes != proven)) {
                    if (claims.wrong++ < 3) ADD_FAILURE() << "cell (" << dx << ", " << dy << ") from the start, around (" << cx << ", " << cy
                                                          << "): " << lanes << " at once, " << proven << " alone";
                }
                if (!block && proven) {
                    ++claims.awayProven;
                    claims.awayAround += lanes;
                }
            }
        }
}

// The positions the fill asks for around `s` (exact source position), in its order: the two
// footprint points, then cell plus fraction for the 3 x 3 cells around it, their centres, and a
// few sub-pixel offsets; checked against the chain, counted in `wrong`.
void CheckPixel(SourceCarrier& carrier, const Chain& chain, Vector2 s, std::uint64_t& checked, std::uint64_t& wrong,
                std::string& first) {
    using U = SourceCarrier::Use;
    const auto check = [&](Vector2 q, U use) {
        const Vector2 got = carrier.Carry(q, use), want = chain(q);
        ++checked;
        if (!Same(got, want) && wrong++ == 0)
            first = "(" + std::to_string(q.x) + ", " + std::to_string(q.y) + "): " + std::to_string(got.x) + ", " + std::to_string(got.y) +
                    " instead of " + std::to_string(want.x) + ", " + std::to_string(want.y);
    };
    const double sx = std::nearbyint(s.x), sy = std::nearbyint(s.y);
    const Vector2 fraction(s.x - sx, s.y - sy);
    carrier.BeginPixel({static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)}, fraction);
    check({s.x, s.y + 1}, U::kRemember);
    check({s.x + 1, s.y}, U::kRemember);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const double cx = sx + dx, cy = sy + dy;
            check({cx + fraction.x, cy + fraction.y}, U::kPixel);
            check({cx, cy}, U::kShared);
        }
    for (const float o : {0.15f, -0.3f, 0.45f}) check({sx + static_cast<double>(o), sy - static_cast<double>(o)}, U::kShared);
}

TEST(SourceCarrier, EveryWayGivesTheChainsAnswerToTheBit) {
  ForEachSource(3, 720, [&](int, const World& world) {
    const std::uint32_t kWidth = world.width, kHeight = world.height;
    std::mt19937_64 random(3636);
    std::uniform_real_distribution<double> unit(0, 1);
    for (const Destination& d : Destinations()) {
        SCOPED_TRACE(d.name);
        const JobSetUp job(world, d);
        ASSERT_TRUE(job.context);
        const auto& map = job.map;
        const auto& context = job.context;
        Reprojection::Resources r(*context);
        const GraphicsMatrix toMap = map->GetMatrix(0, false);
        const Chain chain{context->sourceProjection->CloneFull(), r.destinationProjection->CloneFull(), context->sourcePixelToPlane, toMap};
        for (const bool shortcuts : {true, false}) {
            std::unique_lock<std::mutex> switching(gShortcutsSwitch);
            SourceCarrier::SetShortcuts(shortcuts);
            SourceCarrier carrier(r, toMap);
            SourceCarrier::SetShortcuts(true);
            switching.unlock();
            EXPECT_EQ(carrier.GetWay(), shortcuts ? d.way : SourceCarrier::Way::kChain);
            std::uint64_t checked = 0, wrong = 0;
            std::string first;
            // Pixels by the thousand along random destination rows and columns, each position of
            // a column sharing its fraction as the fill's do: the axis tables fill, hit and evict.
            for (int line = 0; line < 60; ++line) {
                const double fx = unit(random) - 0.5, fy = unit(random) - 0.5;
                const double x0 = -4 + (kWidth + 8) * unit(random), y0 = -4 + (kHeight + 8) * unit(random);
                for (int i = 0; i < 180; ++i) {
                    const double step = 1.3 * i;
                    const Vector2 s = line % 2 ? Vector2(std::nearbyint(x0) + fx, std::nearbyint(-4 + step) + fy)
                                               : Vector2(std::nearbyint(-4 + 4 * step) + fx, std::nearbyint(y0) + fy);
                    CheckPixel(carrier, chain, s, checked, wrong, first);
                }
            }
            // Random positions anywhere, and the hard ones: on the edges (the poles, the
            // antimeridian), a step inside and outside them, and whole and half pixels.
            for (int i = 0; i < 6000; ++i)
                CheckPixel(carrier, chain, Vector2(-3 + (kWidth + 6) * unit(random), -3 + (kHeight + 6) * unit(random)), checked, wrong, first);
            const double xs[] = {-0.5, std::nextafter(-0.5, 0.0), std::nextafter(-0.5, -1.0), kWidth - 0.5, std::nextafter(kWidth - 0.5, 0.0),
                                 std::nextafter(kWidth - 0.5, 1e9), 0, kWidth / 2.0, kWidth / 2.0 - 0.5, 37.25};
            const double ys[] = {-0.5, std::nextafter(-0.5, 0.0), std::nextafter(-0.5, -1.0), kHeight - 0.5, std::nextafter(kHeight - 0.5, 0.0),
                                 std::nextafter(kHeight - 0.5, 1e9), 0, kHeight / 2.0, kHeight / 2.0 - 0.5, 91.75};
            for (const double x : xs)
                for (const double y : ys)
                    for (const Vector2 s : {Vector2(x, y), Vector2(x - 1, y), Vector2(x, y - 1), Vector2(x - 1, y - 1)})
                        CheckPixel(carrier, chain, s, checked, wrong, first);
            EXPECT_EQ(wrong, 0u) << "of " << checked << ", first " << first;
            EXPECT_GT(checked, 250000u);
        }
    }
  });
}

// By axes: where the carrier says it is separable, a column position's x and a row position's y,
// less a centre, are Carry's answer less that centre, coordinate by coordinate (== and NaN alike),
// over random positions and the hard ones; a range test of its own (a user boundary) is not
// separable.
TEST(SourceCarrier, SeparableAxesGiveCarrysAnswerLessTheCentre) {
  int separable = 0;
  for (int source = 0; source < 3; ++source) {
    SCOPED_TRACE(kSourceNames[source]);
    World world(720, source);
    const double width = world.width, height = world.height;
    std::mt19937_64 random(3637);
    std::uniform_real_distribution<double> unit(0, 1);
    for (const Destination& d : Destinations()) {
        if (d.way != SourceCarrier::Way::kHalves) continue;
        SCOPED_TRACE(d.name);
        const JobSetUp job(world, d);
        ASSERT_TRUE(job.context);
        const auto& map = job.map;
        const auto& context = job.context;
        {
            Reprojection::Resources r(*context);
            SourceCarrier carrier(r, map->GetMatrix(0, false));
            if (d.boundary) {
                EXPECT_FALSE(carrier.Separable());
            }
            if (carrier.Separable()) {
                ++separable;
                std::uint64_t checked = 0, wrong = 0;
                const auto check = [&](Vector2 q) {
                    const Vector2 centre(map->LeftX() + map->Width() * unit(random), map->BottomY() + map->Height() * unit(random));
                    const Vector2 want = carrier.Carry(q, SourceCarrier::Use::kShared) - centre;
                    const std::optional<double> x = carrier.ColumnLess(q.x, centre.x), y = carrier.RowLess(q.y, centre.y);
                    ++checked;
                    const bool nan = std::isnan(want.x) || std::isnan(want.y);
                    const bool same = x && y && nan == (std::isnan(*x) || std::isnan(*y)) && (nan || (*x == want.x && *y == want.y));
                    if (!same && wrong++ < 3) {
                        ADD_FAILURE() << "(" << q.x << ", " << q.y << "): " << (x ? *x : -1) << ", " << (y ? *y : -1) << " instead of "
                                      << want.x << ", " << want.y;
                    }
                };
                // Cells plus a fraction, as the fill's, anywhere on the image and a few pixels past it.
                for (int i = 0; i < 100000; ++i)
                    check(Vector2(std::nearbyint(-3 + (width + 6) * unit(random)) + unit(random) - 0.5,
                                  std::nearbyint(-3 + (height + 6) * unit(random)) + unit(random) - 0.5));
                // The edges (the poles and the antimeridian), a step either side, whole and half pixels.
                const double xs[] = {-0.5, std::nextafter(-0.5, 0.0), std::nextafter(-0.5, -1.0), width - 0.5, std::nextafter(width - 0.5, 0.0),
                                     std::nextafter(width - 0.5, 1e9), 0, -1, width, width / 2, width / 2 - 0.5};
                const double ys[] = {-0.5, std::nextafter(-0.5, 0.0), std::nextafter(-0.5, -1.0), height - 0.5, std::nextafter(height - 0.5, 0.0),
                                     std::nextafter(height - 0.5, 1e9), 0, -1, height, height / 2, height / 2 - 0.5};
                for (const double x : xs)
                    for (const double y : ys) check(Vector2(x, y));
                EXPECT_EQ(wrong, 0u) << "of " << checked;
            }
        }
    }
  }
  // The plain Mercator and plate carrée from every source at least.
  EXPECT_GE(separable, 6);
}

// What the carrier proves of a pixel's positions, held to the chain: a position it says misses
// the disc lies outside it (its distance squared, as the fill computes it, is finite and above
// the radius squared), and a footprint point it left out lies within the error it gives of its
// prediction. Pixels by the thousand all over the turned Mercators, each with a centre near its
// start's image as a destination pixel's is; positions in the start's block, cells up to four
// away with the fraction, and their centres.
TEST(SourceCarrier, WhatItProvesOfAPixelsPositionsHolds) {
  ForEachSource(3, 720, [&](int source, const World& world) {
    std::mt19937_64 random(3638);
    std::uniform_real_distribution<double> unit(0, 1);
    for (const Destination& d : TurnedMercators()) {
        SCOPED_TRACE(d.name);
        const JobSetUp job(world, d);
        ASSERT_TRUE(job.context);
        Reprojection::Resources r(*job.context);
        const GraphicsMatrix toMap = job.map->GetMatrix(0, false);
        const Chain chain{job.context->sourceProjection->CloneFull(), r.destinationProjection->CloneFull(), job.context->sourcePixelToPlane, toMap};
        SourceCarrier carrier(r, toMap);
        Claims claims;
        for (int i = 0; i < 20000; ++i) {
            const Vector2 s(-0.5 + world.width * unit(random), -0.5 + world.height * unit(random));
            const double sx = std::nearbyint(s.x), sy = std::nearbyint(s.y);
            const Vector2 fraction(s.x - sx, s.y - sy);
            const Vector2 image = chain(s);
            if (std::isnan(image.x) || std::isnan(image.y)) continue;
            // A radius of the job's, or up to four times it where the source is fine.
            const double r2 = r.radiusSquared * (i % 3 == 0 ? 1 + 15 * unit(random) : 1);
            const Vector2 centre(image.x + (unit(random) - 0.5) * std::sqrt(r2), image.y + (unit(random) - 0.5) * std::sqrt(r2));
            const GridLocale::Cell start{static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)};
            carrier.BeginPixel(start, fraction, centre, r2);
            CheckClaims(carrier, chain, s, centre, r2, claims);
        }
        EXPECT_EQ(claims.wrong, 0u);
        std::printf("%s, %s: %llu of %llu positions proven to miss, %llu footprint points predicted (at worst %.3g of their error); "
                    "%llu of %llu away from the block proven with their neighbours at once\n",
                    kSourceNames[source], d.name, static_cast<unsigned long long>(claims.proven), static_cast<unsigned long long>(claims.asked),
                    static_cast<unsigned long long>(claims.footprints), claims.worstFootprint, static_cast<unsigned long long>(claims.awayAround),
                    static_cast<unsigned long long>(claims.awayProven));
        // The screening is not idle: most of a pixel's far positions are proven where the source's
        // cells are not much finer than the map's pixels (the box's are: its discs hold them by
        // the dozen).
        if (source != 2) {
            EXPECT_GT(claims.proven, claims.asked / 2);
            EXPECT_GT(claims.footprints, 1000u);
            // Nor is the test of a cell's neighbours at once: its near bound holds a good share
            // of the far cells up to four from the start.
            EXPECT_GT(claims.awayAround, claims.awayProven / 5);
        }
    }
  });
}

// For each turned Mercator over the world, its job's range test off (the parts take a start image
// only where no test is made), `check` takes the destination, the job, the workers' resources,
// the destination's inverse and its turn, the map's matrix and the chains from source pixels to
// the map and to the destination's plane.
template <class Check>
void ForEachTurnedJob(const World& world, Check check) {
    for (const Destination& d : TurnedMercators()) {
        SCOPED_TRACE(d.name);
        const JobSetUp job(world, d);
        ASSERT_TRUE(job.context);
        job.context->destinationBounded->SetRangeTest(false);
        Reprojection::Resources r(*job.context);
        const IFullProjection& inverse = *r.destinationProjection;
        const RotationTransform* turn = inverse.InverseTurnAfterAxes();
        ASSERT_NE(turn, nullptr);
        const GraphicsMatrix toMap = job.map->GetMatrix(0, false);
        const Chain chain{job.context->sourceProjection->CloneFull(), r.destinationProjection->CloneFull(), job.context->sourcePixelToPlane, toMap};
        const Chain plane{chain.source, chain.destination, chain.pixelToPlane, GraphicsMatrix()};
        check(d, job, r, inverse, *turn, toMap, chain, plane);
    }
}

// A start image's round trip (an interior destination cell's class-plane point taken to its
// exact source position as the parts make it, then carried back by the chain) lands within the
// bound the carrier gives, over a million points per turned Mercator and source, from the
// centre out to the turned poles and the cut; and the start's map point less a centre, as the
// carrier predicts it from the start image, lies within its error of the carried one. The
// bound is loose by design (it allows for the elementary functions' documented error, far
// above what they do), but not empty: the worst round trip is above 0, and the bound scaled
// below it fails points.
TEST(SourceCarrier, StartImagesRoundTripsLieWithinTheirBound) {
  ForEachSource(2, 720, [&](int source, const World& world) {
    std::mt19937_64 random(3639);
    std::uniform_real_distribution<double> unit(0, 1);
    ForEachTurnedJob(world, [&](const Destination& d, const JobSetUp& job, Reprojection::Resources& r, const IFullProjection& inverse,
                                const RotationTransform& turn, const GraphicsMatrix& toMap, const Chain& mapped, const Chain& plane) {
        SourceCarrier carrier(r, toMap);
        carrier.UseStartImages(inverse);
        std::uint64_t tried = 0, bounded = 0, wrong = 0, starts = 0;
        std::vector<double> ratios;
        ratios.reserve(1000000);
        for (int i = 0; i < 1000000; ++i) {
            // Uniform over the plane, and a tenth of the points near the cut and the turned poles.
            const double qx = i % 10 == 0 ? (kPi - 1e-3 * unit(random)) * (unit(random) < 0.5 ? -1 : 1) : (2 * unit(random) - 1) * kPi;
            const double qy = i % 10 == 1 ? (5 + 15 * unit(random)) * (unit(random) < 0.5 ? -1 : 1) : (2 * unit(random) - 1) * 5.5;
            const Vector2 q(qx, qy);
            const std::optional<RoundTrip> trip = RoundTripOf(q, inverse, turn, r, *job.context);
            if (!trip) continue;
            const Vector2 s = trip->source;
            ++tried;
            const std::optional<double> bound = carrier.StartImageError(s, q);
            if (!bound) continue;
            ++bounded;
            const Vector2 image = plane(s);
            const double off = std::hypot(image.x - q.x, image.y - q.y);
            ratios.push_back(off / *bound);
            if (!(off <= *bound) && wrong++ < 3) ADD_FAILURE() << "(" << q.x << ", " << q.y << ") comes back off by " << off << ", bound " << *bound;
            // A pixel whose centre lies near the start's image, as the parts' do.
            if (i % 16 != 0) continue;
            const double sx = std::nearbyint(s.x), sy = std::nearbyint(s.y);
            const Vector2 carried = mapped(s);
            const Vector2 centre(carried.x + (unit(random) - 0.5) * 2, carried.y + (unit(random) - 0.5) * 2);
            carrier.BeginPixel({static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)}, Vector2(s.x - sx, s.y - sy), centre, r.radiusSquared, q);
            const auto start = carrier.StartPoint();
            if (!start) continue;
            ++starts;
            const Vector2 exactPoint = carrier.Carry(s, SourceCarrier::Use::kPixel), exact = exactPoint - centre;
            EXPECT_TRUE(Same(exactPoint, carried));
            const double startOff = std::hypot(exact.x - start->offset.x, exact.y - start->offset.y);
            if (!(startOff <= start->error) && wrong++ < 3) ADD_FAILURE() << "start at " << s.x << ", " << s.y << " off by " << startOff;
        }
        EXPECT_EQ(wrong, 0u);
        ASSERT_FALSE(ratios.empty());
        const double worst = *std::max_element(ratios.begin(), ratios.end());
        std::printf("%s, %s: %llu of %llu round trips bounded (%llu starts left out), worst at %.3g of its bound\n", kSourceNames[source], d.name,
                    static_cast<unsigned long long>(bounded), static_cast<unsigned long long>(tried), static_cast<unsigned long long>(starts), worst);
        // Most points away from the turned poles get a bound, and the start is left out there.
        EXPECT_GT(bounded, tried / 2);
        EXPECT_GT(starts, bounded / 32);
        EXPECT_LT(worst, 0.1);
        EXPECT_GT(worst, 0.0);
        const auto failing = std::count_if(ratios.begin(), ratios.end(), [&](double ratio) { return ratio > 0.5 * worst; });
        EXPECT_GT(failing, 0);
    });
  });
}

// A pixel's beginning from its start image and the unit vector that image's round trip began
// with (its predictions then take neither the start's angles nor its turn): what it proves of
// the pixel's positions holds against the chain over millions of positions, from starts all over
// the turned plane, out to the turned poles and the cut and over the source's poles, and from
// the images of source positions (the box's cells are some 18 times finer than the worlds'),
// with discs of the job's radius and up to four times it about a centre near the start's image.
// The same pixels begun without the vector prove nearly as many positions: the wider bounds cost
// little.
TEST(SourceCarrier, WhatItProvesFromTheRoundTripsFirstVectorHolds) {
  ForEachSource(3, 720, [&](int source, const World& world) {
    std::mt19937_64 random(3640);
    std::uniform_real_distribution<double> unit(0, 1);
    ForEachTurnedJob(world, [&](const Destination& d, const JobSetUp& job, Reprojection::Resources& r, const IFullProjection& inverse,
                                const RotationTransform& turn, const GraphicsMatrix& toMap, const Chain& chain, const Chain& plane) {
        SourceCarrier carrier(r, toMap), without(r, toMap);
        carrier.UseStartImages(inverse);
        without.UseStartImages(inverse);
        std::uint64_t pixels = 0, starts = 0;
        double worstStart = 0;  // the start's distance from its prediction over its error
        Claims claims;
        for (int i = 0; i < 40000; ++i) {
            // Uniform over the plane, a tenth near the cut and a tenth near the turned poles; half
            // the image of a source position.
            const double qx = i % 10 == 0 ? (kPi - 1e-3 * unit(random)) * (unit(random) < 0.5 ? -1 : 1) : (2 * unit(random) - 1) * kPi;
            const double qy = i % 10 == 1 ? (4 + 10 * unit(random)) * (unit(random) < 0.5 ? -1 : 1) : (2 * unit(random) - 1) * 4;
            const Vector2 q = i % 10 >= 5 ? plane(Vector2(-0.5 + world.width * unit(random), -0.5 + world.height * unit(random))) : Vector2(qx, qy);
            if (std::isnan(q.x) || std::isnan(q.y)) continue;
            const std::optional<RoundTrip> trip = RoundTripOf(q, inverse, turn, r, *job.context);
            if (!trip) continue;
            const Vector2 s = trip->source;
            const Vector2 carried = chain(s);
            if (std::isnan(carried.x) || std::isnan(carried.y)) continue;
            const double r2 = r.radiusSquared * (i % 3 == 0 ? 1 + 15 * unit(random) : 1);
            const Vector2 centre(carried.x + (unit(random) - 0.5) * std::sqrt(r2), carried.y + (unit(random) - 0.5) * std::sqrt(r2));
            const double sx = std::nearbyint(s.x), sy = std::nearbyint(s.y);
            const GridLocale::Cell start{static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)};
            const Vector2 fraction(s.x - sx, s.y - sy);
            carrier.BeginPixel(start, fraction, centre, r2, q, trip->first);
            without.BeginPixel(start, fraction, centre, r2, q);
            ++pixels;
            if (const auto predicted = carrier.StartPoint()) {
                ++starts;
                const Vector2 exact = carried - centre;
                const double off = std::hypot(exact.x - predicted->offset.x, exact.y - predicted->offset.y);
                worstStart = std::max(worstStart, off / predicted->error);
                if (!(off <= predicted->error) && claims.wrong++ < 3) ADD_FAILURE() << "start at " << s.x << ", " << s.y << " off by " << off;
            }
            CheckClaims(carrier, chain, s, centre, r2, claims, &without);
        }
        EXPECT_EQ(claims.wrong, 0u);
        std::printf("%s, %s: %llu pixels (%llu starts left out), %llu of %llu positions proven to miss (%llu without the vector), "
                    "%llu footprint points predicted; worst prediction at %.3g (start) and %.3g (footprint) of its error\n",
                    kSourceNames[source], d.name, static_cast<unsigned long long>(pixels), static_cast<unsigned long long>(starts),
                    static_cast<unsigned long long>(claims.proven), static_cast<unsigned long long>(claims.asked),
                    static_cast<unsigned long long>(claims.provenAlongside), static_cast<unsigned long long>(claims.footprints), worstStart,
                    claims.worstFootprint);
        EXPECT_GT(starts, pixels / 2);
        EXPECT_GT(claims.proven, claims.provenAlongside - claims.provenAlongside / 1000);
        // Where the source's cells are not much finer than the map's pixels most far positions
        // are proven (the box's discs hold them by the dozen).
        if (source != 2) {
            EXPECT_GT(claims.proven, claims.asked / 3);
            EXPECT_GT(claims.footprints, 1000u);
        }
    });
  });
}

// A pixel whose start cell lies within two cells of the last one's takes again the predictions
// the carrier last made from a round trip's first vector. Walks of pixels along straight lines
// over the source, a fifth of a cell to nearly four cells apart (so that some starts lie that
// near the last one and some do not), all over the turned Mercators, with discs of the job's
// radius and up to four times it: the start, the footprint points and every position the
// carrier proves to miss hold against the chain as for pixels begun on their own; and the same
// pixels begun in a shuffled order, each predicted afresh, prove a few in a hundred more at
// most (a prediction taken again two cells from where it was made is looser there).
TEST(SourceCarrier, WhatItProvesFromTheLastPixelsPredictionsHolds) {
  ForEachSource(3, 720, [&](int source, const World& world) {
    std::mt19937_64 random(3641);
    std::uniform_real_distribution<double> unit(0, 1);
    ForEachTurnedJob(world, [&](const Destination& d, const JobSetUp& job, Reprojection::Resources& r, const IFullProjection& inverse,
                                const RotationTransform& turn, const GraphicsMatrix& toMap, const Chain& chain, const Chain& plane) {
        struct Pixel {
            Vector2 q;
            RoundTrip trip;
            Vector2 carried, centre;
            double r2;
        };
        std::vector<Pixel> pixels;
        for (int walk = 0; walk < 1000; ++walk) {
            const Vector2 from(-0.5 + world.width * unit(random), -0.5 + world.height * unit(random));
            const double angle = 2 * kPi * unit(random), step = 0.2 + 3.6 * unit(random);
            const double r2 = r.radiusSquared * (walk % 3 == 0 ? 1 + 15 * unit(random) : 1);
            for (int k = 0; k < 10; ++k) {
                const Vector2 q = plane(Vector2(from.x + k * step * std::cos(angle), from.y + k * step * std::sin(angle)));
                if (std::isnan(q.x) || std::isnan(q.y)) continue;
                const std::optional<RoundTrip> trip = RoundTripOf(q, inverse, turn, r, *job.context);
                if (!trip) continue;
                const Vector2 carried = chain(trip->source);
                if (std::isnan(carried.x) || std::isnan(carried.y)) continue;
                const Vector2 centre(carried.x + (unit(random) - 0.5) * std::sqrt(r2), carried.y + (unit(random) - 0.5) * std::sqrt(r2));
                pixels.push_back({q, *trip, carried, centre, r2});
            }
        }
        const auto begin = [&](SourceCarrier& carrier, const Pixel& p, Claims& claims, std::uint64_t& starts) {
            const Vector2 s = p.trip.source;
            const double sx = std::nearbyint(s.x), sy = std::nearbyint(s.y);
            carrier.BeginPixel({static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)}, Vector2(s.x - sx, s.y - sy), p.centre, p.r2, p.q,
                               p.trip.first);
            if (const auto predicted = carrier.StartPoint()) {
                ++starts;
                const Vector2 exact = p.carried - p.centre;
                const double off = std::hypot(exact.x - predicted->offset.x, exact.y - predicted->offset.y);
                if (!(off <= predicted->error) && claims.wrong++ < 3) ADD_FAILURE() << "start at " << s.x << ", " << s.y << " off by " << off;
            }
            CheckClaims(carrier, chain, s, p.centre, p.r2, claims);
        };
        SourceCarrier walked(r, toMap), shuffled(r, toMap);
        walked.UseStartImages(inverse);
        shuffled.UseStartImages(inverse);
        Claims walks, alone;
        std::uint64_t walkStarts = 0, aloneStarts = 0;
        for (const Pixel& p : pixels) begin(walked, p, walks, walkStarts);
        std::shuffle(pixels.begin(), pixels.end(), random);
        for (const Pixel& p : pixels) begin(shuffled, p, alone, aloneStarts);
        EXPECT_EQ(walks.wrong, 0u);
        EXPECT_EQ(alone.wrong, 0u);
        std::printf("%s, %s: %zu pixels walked (%llu starts left out), %llu of %llu positions proven to miss (%llu shuffled), "
                    "%llu footprint points predicted (%llu shuffled), at worst %.3g of their error\n",
                    kSourceNames[source], d.name, pixels.size(), static_cast<unsigned long long>(walkStarts),
                    static_cast<unsigned long long>(walks.proven), static_cast<unsigned long long>(walks.asked),
                    static_cast<unsigned long long>(alone.proven), static_cast<unsigned long long>(walks.footprints),
                    static_cast<unsigned long long>(alone.footprints), walks.worstFootprint);
        EXPECT_EQ(walkStarts, aloneStarts);
        EXPECT_GE(walks.proven, alone.proven - alone.proven / 25);
    });
  });
}

// Under the thread checker (fifteen times slower here) each source paints every third
// destination, each destination once over the three sources, and each case in one of the two
// modes, taken in turn: the workers' sharing and the parts are the same in every case and in both
// modes, and the other builds run every case in both.
#ifdef __SANITIZE_THREAD__
constexpr std::size_t kDestinationStride = 3;
constexpr bool kOneModeACase = true;
#else
constexpr std::size_t kDestinationStride = 1;
constexpr bool kOneModeACase = false;
#endif

// Whole images: random maps of every way painted by the job with the shortcuts and without them.
TEST(SourceCarrier, AntialiasedImagesAreTheSameWithAndWithoutTheShortcuts) {
  std::uint32_t boxPainted = 0;
  const std::vector<Destination> destinations = Destinations();
  for (int source = 0; source < 3; ++source) {
    World world(360, source);
    std::mt19937_64 random(1436);
    std::uniform_real_distribution<double> unit(0, 1);
    for (std::size_t index = 0; index < destinations.size(); ++index)
        for (const int mode : {1, 2}) {
            const Destination& d = destinations[index];
            // The random sizes are drawn for every case, so a case is the same map in every build.
            const double size = unit(random), width = unit(random), height = unit(random);
            if ((index + static_cast<std::size_t>(source)) % kDestinationStride != 0) continue;
            const std::size_t taken = (index + static_cast<std::size_t>(source)) / kDestinationStride;
            if (kOneModeACase && mode != 1 + static_cast<int>(taken % 2)) continue;
            SCOPED_TRACE(std::string(kSourceNames[source]) + " to " + d.name + ", mode " + std::to_string(mode));
            const auto projection = d.make();
            if (d.boundary) projection->SetUserBoundary(d.boundary);
            const auto map = BoxMap(projection, static_cast<std::uint32_t>(60 + 200 * size), d.xMax * (0.9 + 0.3 * width),
                                    d.yMax * (0.9 + 0.3 * height));
            ASSERT_TRUE(map);
            std::shared_ptr<IImageModel> images[2];
            for (const bool shortcuts : {true, false}) {
                SourceCarrier::SetShortcuts(shortcuts);
                images[shortcuts] = RGBAImage(map->Width(), map->Height());
                Reprojection::PartsFactory({.reader = *world.reader,
                                            .destination = {.image = images[shortcuts], .rangeMap = map,
                                                            .base = projection, .bounded = projection},
                                            .mode = static_cast<Reprojection::Filtering>(mode)})->Run();
                SourceCarrier::SetShortcuts(true);
            }
            std::uint32_t wrong = 0, painted = 0;
            for (std::uint32_t y = 0; y < map->Height(); ++y)
                for (std::uint32_t x = 0; x < map->Width(); ++x) {
                    wrong += PixelOf(images[0], x, y) != PixelOf(images[1], x, y);
                    painted += PixelOf(images[0], x, y) != 0;
                }
            EXPECT_EQ(wrong, 0u) << map->Width() << " x " << map->Height();
            // The box lies in a few of the maps only.
            if (source != 2) {
                EXPECT_GT(painted, d.boundary ? 20u : map->Width() * map->Height() / 4);
            }
            boxPainted += source == 2 ? painted : 0;
        }
  }
  EXPECT_GT(boxPainted, 2000u / kDestinationStride / (kOneModeACase ? 2 : 1));
}

}  // namespace

}  // namespace SourceCarrierTestFile
