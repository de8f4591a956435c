// Range maps of real catalogue projections against brute force: every pixel supersampled under
// the projection itself (RangeMapTestSupport.h). The committed test runs small maps; the sweep
// below runs maps of benchmark size when asked for (tools/reprojection/rangemap-sweep.sh).

#include "RangeMapTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

using namespace RangeMapTest;

// The outline of the ellipsoidal transverse Mercator dips to a cusp at the top and the bottom of
// its map, the tip of a notch of the exterior narrower than a pixel, which a range map (whose
// thinning makes a boundary pixel without an exterior neighbour interior) cannot hold.
std::vector<Vector2> CuspsOf(const Subject& subject, bool sphere, const IFullProjection& projection) {
    if (sphere || std::string(subject.label) != "transverse Mercator") return {};
    const auto outline = projection.GetBoundary();
    std::vector<Vector2> cusps;
    for (const auto& path : *outline) {
        const auto end = path->End();
        for (auto it = path->Begin(); !it->Equals(*end); it->Next()) {
            const Vector2 start = it->Current()->Evaluate(0);
            if (std::fabs(start.x) < 1e-9) cusps.push_back(start);
        }
    }
    return cusps;
}

// Spherical Mercator turned off its normal aspect loses digits towards the class's poles: the
// rotation before the class takes the latitude from an arc sine, whose error there the Mercator
// ordinate multiplies by sec^2 of the latitude (5e-6 units at y = 13.4). Its samples there do not
// map back within 1e-9 of a pixel, which is the projection's failing, not the range map's.
bool LosesDigitsTowardsPoles(const Subject& subject, bool sphere, bool oblique) {
    const std::string label = subject.label;
    if (label == "Mercator") return oblique;
    return label == "transverse Mercator" && sphere;
}

struct Case {
    std::string name;
    std::shared_ptr<IRangeMap::Class> map;
    IRangeMap::SharedProjection projection;
    std::vector<Vector2> cusps;
};

// The map of a subject's whole range, its larger side about `side` pixels.
Case Build(const Subject& subject, bool sphere, bool oblique, double side) {
    Case c;
    c.name = std::string(subject.label) + (sphere ? " on the sphere" : " on WGS 84") + (oblique ? ", oblique" : "") +
             ", " + std::to_string(int(side)) + " pixels";
    c.projection = Make(subject, sphere, oblique);
    c.cusps = CuspsOf(subject, sphere, *c.projection);
    Vector2 topLeft, bottomRight;
    IRangeMap::RangeMap::MeasureForProjection(c.projection, c.projection, nullptr, Matrix22(1, 0, 0, 1), topLeft, bottomRight);
    const double s = side / std::max(bottomRight.x - topLeft.x, topLeft.y - bottomRight.y);
    c.map = IRangeMap::RangeMap::MakeForProjection(c.projection, c.projection, nullptr, Matrix22(s, 0, 0, s), topLeft,
                                                   bottomRight);
    return c;
}

// Under the thread checker, whose point here is the threads classifying one map at once, each
// projection, datum and aspect is drawn at one of the sizes, taken in turn: the threads share the
// map in every case alike, and the other builds run every size.
#ifdef __SANITIZE_THREAD__
constexpr std::size_t kSizeStride = 3;
#else
constexpr std::size_t kSizeStride = 1;
#endif

TEST(RangeMapBruteForce, SmallMapsOfCylindricProjectionsAgreeWithTheirImages) {
    constexpr double kSides[] = {16, 28, 40};
    std::size_t cases = 0;
    for (const Subject& subject : Subjects())
        for (bool sphere : {true, false})
            for (bool oblique : {false, true})
                for (std::size_t k = cases++ % kSizeStride; k < std::size(kSides); k += kSizeStride) {
                    const double side = kSides[k];
                    const Case c = Build(subject, sphere, oblique, side);
                    SCOPED_TRACE(c.name);
                    BruteForceOptions options;
                    options.cusps = c.cusps;
                    // The arches of the ellipsoidal transverse Mercator's outline curve with radii of
                    // a few pixels on maps this small, where the chords of the coverage's polylines
                    // cut off up to 1/4 R of a pixel; from about 128 pixels on (the sweep) they hold
                    // 1/64.
                    if (!c.cusps.empty()) options.coverageTolerance = 1.0 / 12;
                    const BruteForceReport report = BruteForce(*c.map, c.projection, options);
                    EXPECT_TRUE(report.GeometryClean()) << report.Summary();
                    if (!LosesDigitsTowardsPoles(subject, sphere, oblique)) {
                        EXPECT_TRUE(report.PrecisionClean()) << report.Summary();
                    }
                    EXPECT_GT(report.interior, 0u);
                    EXPECT_GT(report.boundary, 0u);
                    EXPECT_GT(report.exterior, 0u);
                }
}

// The same at larger sizes, with figures: LUM_RANGEMAP_SWEEP names the sides (pixels,
// comma-separated), LUM_RANGEMAP_THREADS the threads. Run by tools/reprojection/rangemap-sweep.sh.
TEST(RangeMapBruteForce, DISABLED_SweepAtBenchmarkSizes) {
    const char* sides = std::getenv("LUM_RANGEMAP_SWEEP");
    const char* threads = std::getenv("LUM_RANGEMAP_THREADS");
    std::vector<double> list;
    for (std::string text = sides ? sides : "256,512,1024"; !text.empty();) {
        const std::size_t comma = text.find(',');
        list.push_back(std::stod(text.substr(0, comma)));
        text = comma == std::string::npos ? "" : text.substr(comma + 1);
    }
    for (const Subject& subject : Subjects())
        for (bool sphere : {true, false})
            for (bool oblique : {false, true})
                for (double side : list) {
                    const auto start = std::chrono::steady_clock::now();
                    const Case c = Build(subject, sphere, oblique, side);
                    const double built = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    BruteForceOptions options;
                    if (threads) options.threads = std::max(1, std::atoi(threads));
                    options.cusps = c.cusps;
                    const BruteForceReport r = BruteForce(*c.map, c.projection, options);
                    const double checked = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    std::printf("%-52s %6u x %-6u built %7.2f s, checked %8.1f s: %s", c.name.c_str(), c.map->Width(),
                                c.map->Height(), built, checked - built, r.Summary().c_str());
                    std::fflush(stdout);
                    EXPECT_TRUE(r.GeometryClean()) << c.name;
                }
}

}  // namespace

namespace {

using namespace RangeMapTest;

// The largest y and x an outline reaches (projection plane), from its curves sampled finely:
// where an edge is straight and level, exactly its coordinate.
Vector2 OutlineTopRight(const IFullProjection& projection) {
    Vector2 most(-INFINITY, -INFINITY);
    for (const auto& path : *projection.GetBoundary()) {
        const auto end = path->End();
        for (auto it = path->Begin(); !it->Equals(*end); it->Next())
            for (int k = 0; k <= 256; ++k) {
                const Vector2 p = it->Current()->Evaluate(k / 256.0);
                if (std::isfinite(p.x)) most.x = std::max(most.x, p.x);
                if (std::isfinite(p.y)) most.y = std::max(most.y, p.y);
            }
    }
    return most;
}

// Maps whose straight outline edges land exactly on pixel edges: the scale puts the top edge
// (or the right one) a whole number of pixels from the plane's origin, which the grid keeps on
// a pixel edge. The pixels beside such an edge lie wholly on one side of it: none may be a
// boundary pixel that covers nothing although it lies inside, nor the reverse.
TEST(RangeMapBruteForce, EdgesOnPixelEdgesLeaveNoRowHalfDecided) {
    struct Outline {
        const char* name;
        bool sphere;
        ProjectionCenter centre;
    };
    const std::vector<Outline> outlines = {
        {"cylindric equal-area", true, ProjectionCenter(0, 0, 0)},
        {"cylindric equal-area", false, ProjectionCenter(0, 0, 0)},
        {"cylindric equal-area", true, ProjectionCenter(40 * kDegree, 20 * kDegree, 30 * kDegree)},
        {"plate carr\u00e9e", true, ProjectionCenter(0, 0, 0)},
        {"plate carr\u00e9e", false, ProjectionCenter(-25 * kDegree, 70 * kDegree, 0)},
        {"Mercator", true, ProjectionCenter(0, 0, 0)},
        {"Tobler world in a square", true, ProjectionCenter(0, 0, 0)},
        {"Adams world in a square II", true, ProjectionCenter(0, 0, 0)},
    };
    for (const Outline& outline : outlines) {
        const auto projection = Catalogue(outline.name, outline.sphere ? Sphere() : WGS84(), outline.centre);
        const Vector2 most = OutlineTopRight(*projection);
        for (const bool vertical : {false, true})
            for (const int steps : {7, 12, 19}) {
                const double s = steps / (vertical ? most.x : most.y);
                std::ostringstream name;
                name << outline.name << (outline.sphere ? " on the sphere" : " on WGS 84") << ", centre "
                     << outline.centre.GetLatitude() << ", " << (vertical ? "right" : "top") << " edge " << steps
                     << " pixels from the origin";
                SCOPED_TRACE(name.str());
                Vector2 topLeft, bottomRight;
                const auto map = IRangeMap::RangeMap::MakeForProjection(projection, projection, nullptr, Matrix22(s, 0, 0, s),
                                                                        topLeft, bottomRight);
                const BruteForceReport report = BruteForce(*map, projection);
                EXPECT_TRUE(report.GeometryClean()) << report.Summary();
                EXPECT_GT(report.interior, 0u);
            }
    }
}

}  // namespace
