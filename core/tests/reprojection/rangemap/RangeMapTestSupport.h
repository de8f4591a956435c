#pragma once
// What the range-map tests share: catalogue projections made through the registry as the program
// makes them (an oblique aspect by the centre rotation the program puts before the class), and
// the brute-force check of a finished range map against its projection.

#include "boundaries/boundaryutils/UserPath.h"
#include "core/tests/projection/support/TestProjections.h"
#include "boundaries/transforms/CoordinateRotation.h"
#include "catalogue/aspects/AspectList.h"
#include "earth/Datum.h"
#include "evaluation/full/FullProjection.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "reprojection/rangemap/RangeMap.h"
#include "runtime/math/Constants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace RangeMapTest {

inline constexpr double kDegree = lum::kRadiansPerDegree;

using TestProjections::Sphere;
using TestProjections::WGS84;

// The user boundary of a small circle (degrees), inside about its centre.
inline std::shared_ptr<UserPath> Circle(double latitude, double longitude, double radius) {
    const Spherical centre(latitude * kDegree, longitude * kDegree, 0);
    auto path = std::make_shared<UserPath>(centre);
    path->AddPath(SmallCirclesPath::MakeCircle(centre, radius * kDegree));
    return path;
}

// The full projection of the registered name's aspect with its default parameters and centre on
// `datum`; with a centre other than (0, 0, 0) the sphere is turned first so that the centre lies
// at the class's origin (turned by the centre's rotation), as the program does for oblique maps.
inline IRangeMap::SharedProjection Catalogue(const char* name, std::shared_ptr<const Datum> datum,
                                             const ProjectionCenter& centre = ProjectionCenter(0, 0, 0)) {
    const auto entry = ProjectionManager::FindEntry(UTF8String(name));
    const auto factory = entry->descriptor->GetAspectList()->At(entry->aspects.front());
    const ProjectionCenter defaults = factory->GetDefaultCenter();
    std::shared_ptr<const IProjection> projectionClass(
        factory->Create(datum, defaults, defaults, factory->GetDefaultValues()->Clone()));
    auto full = FullProjection::Create(std::move(projectionClass), datum);
    if (centre.GetLatitude() == 0 && centre.GetLongitude() == 0 && centre.GetRotation() == 0) return full;
    auto oblique = FullProjection::Create(full, datum);
    const ProjectionCenter origin(0, 0, 0);
    oblique->SetPreTransform(std::make_shared<const CoordinateRotation>(origin, centre));
    oblique->SetInversePreTransform(std::make_shared<const InverseCoordinateRotation>(origin, centre));
    return oblique;
}

// One projection of the brute-force set: its registered name on the sphere and on WGS 84, and
// the extra turn about the class's origin that makes its aspect (90 degrees: transverse).
struct Subject {
    const char* label;
    const char* sphereName;
    const char* ellipsoidName;
    double aspectTurn;  // degrees
};

// Plate carree, Mercator with its cut poles, cylindric equal-area, transverse Mercator (on the
// sphere the transverse aspect of Mercator; on WGS 84 the ellipsoidal transverse Mercator) and
// Cassini.
inline const std::vector<Subject>& Subjects() {
    static const std::vector<Subject> subjects = {
        {"plate carree", "plate carr\u00e9e", "plate carr\u00e9e", 0},
        {"Mercator", "Mercator", "ellipsoidal Mercator", 0},
        {"cylindric equal-area", "cylindric equal-area", "cylindric equal-area", 0},
        {"transverse Mercator", "Mercator", "Gauss-Kr\u00fcger", 0},
        {"Cassini", "Cassini", "Cassini", 0},
    };
    return subjects;
}

// The projection of a subject: datum, and oblique or not (centre 40 N, 20 E turned by 30
// degrees).
inline IRangeMap::SharedProjection Make(const Subject& subject, bool sphere, bool oblique) {
    const bool transverseSphere = sphere && std::string(subject.label) == "transverse Mercator";
    const double turn = transverseSphere ? 90 : subject.aspectTurn;
    const ProjectionCenter centre = oblique ? ProjectionCenter(40 * kDegree, 20 * kDegree, (30 + turn) * kDegree)
                                            : ProjectionCenter(0, 0, turn * kDegree);
    return Catalogue(sphere ? subject.sphereName : subject.ellipsoidName, sphere ? Sphere() : WGS84(), centre);
}

// The region inside a projection's outline, by the even-odd rule over its closed paths, each
// curve sampled at 2048 steps; edges are filed by the horizontal bands they cross, so a test reads
// only its band's edges.
class OutlineRegion {
public:
    explicit OutlineRegion(const IProjection::Boundary& outline) {
        if (outline)
            for (const auto& path : *outline) {
                std::vector<Vector2> points;
                const auto end = path->End();
                for (auto it = path->Begin(); !it->Equals(*end); it->Next()) {
                    const auto curve = it->Current();
                    for (int k = 0; k < kSteps; ++k) points.push_back(curve->Evaluate(double(k) / kSteps));
                }
                for (std::size_t k = 0; k < points.size(); ++k) {
                    const Vector2 a = points[k], b = points[(k + 1) % points.size()];
                    if (a.IsValid() && b.IsValid() && std::isfinite(a.y) && std::isfinite(b.y)) fEdges.push_back({a, b});
                }
            }
        for (const auto& e : fEdges) {
            fLow = std::min({fLow, e.a.y, e.b.y});
            fHigh = std::max({fHigh, e.a.y, e.b.y});
        }
        fBands.resize(kBands);
        for (std::size_t k = 0; k < fEdges.size(); ++k) {
            const std::size_t a = Band(fEdges[k].a.y), b = Band(fEdges[k].b.y);
            for (std::size_t band = std::min(a, b); band <= std::max(a, b); ++band) fBands[band].push_back(k);
        }
        // The bands' edges one after another, for Contains.
        fBandStarts.push_back(0);
        for (const auto& band : fBands) {
            for (const std::size_t k : band) fBandEdges.push_back(fEdges[k]);
            fBandStarts.push_back(fBandEdges.size());
        }
        fBandEdge = fBandEdges.data();
        fBandStart = fBandStarts.data();
    }
    OutlineRegion(const OutlineRegion&) = delete;
    OutlineRegion& operator=(const OutlineRegion&) = delete;

    // Not watched by the thread checker: the region is made before the brute force's threads
    // start and only read by them, and its loop over a band's edges took most of a checked
    // run's time (the range map's own reads, which the threads share, stay watched).
    // It calls nothing that the checker watches (which it could not take in): the band's edges
    // are read through plain pointers.
    __attribute__((no_sanitize("thread"))) bool Contains(Vector2 q) const {
        if (fBandStart[kBands] == 0 || !(q.y >= fLow && q.y <= fHigh)) return false;
        bool inside = false;
        const std::size_t band = Band(q.y);
        for (const Edge* e = fBandEdge + fBandStart[band]; e != fBandEdge + fBandStart[band + 1]; ++e) {
            const Vector2 a = e->a, b = e->b;
            if ((a.y > q.y) != (b.y > q.y) && q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
        }
        return inside;
    }

    // The x of every edge crossing the horizontal line at y, in increasing order.
    std::vector<double> Crossings(double y) const {
        std::vector<double> xs;
        if (fEdges.empty() || !(y >= fLow && y <= fHigh)) return xs;
        for (const std::size_t k : fBands[Band(y)]) {
            const Vector2 a = fEdges[k].a, b = fEdges[k].b;
            if ((a.y > y) != (b.y > y)) xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        return xs;
    }

    // How deep, in pixels at `pixelsPerUnit`, the notch of the exterior that ends at the cusp
    // stays narrower than a pixel: the gap between the outline's crossings either side of the
    // cusp, on horizontal lines moving from it into the notch.
    double NotchDepth(Vector2 cusp, double pixelsPerUnit) const {
        const double step = 0.05 / pixelsPerUnit;
        const double direction = Contains(cusp + Vector2(0, step)) ? -1 : 1;
        for (int k = 1; k < 20000; ++k) {
            const double y = cusp.y + direction * k * step;
            const std::vector<double> xs = Crossings(y);
            const auto right = std::upper_bound(xs.begin(), xs.end(), cusp.x);
            if (right == xs.begin() || right == xs.end()) return k * 0.05;
            if ((*right - *(right - 1)) * pixelsPerUnit >= 1) return k * 0.05;
        }
        return 1000;
    }

private:
    static constexpr int kSteps = 2048;
    static constexpr std::size_t kBands = 1024;
    struct Edge {
        Vector2 a, b;
    };
    __attribute__((no_sanitize("thread"))) std::size_t Band(double y) const {
        const double f = (y - fLow) / (fHigh - fLow) * kBands;
        return f <= 0 ? 0 : f >= kBands - 1 ? kBands - 1 : static_cast<std::size_t>(f);
    }
    std::vector<Edge> fEdges;
    std::vector<std::vector<std::size_t>> fBands;
    std::vector<Edge> fBandEdges;
    std::vector<std::size_t> fBandStarts;  // band k's edges: fBandEdges[fBandStarts[k]] up to [k + 1]
    const Edge* fBandEdge = nullptr;
    const std::size_t* fBandStart = nullptr;
    double fLow = INFINITY, fHigh = -INFINITY;
};

// Where a projection-plane point lies: outside the projection's image (outside its outline, or
// its inverse is not a point the projection may map, or maps back far off), inside it (its
// inverse maps back within the tolerance), or inside it as far as the projection's own digits
// tell (mapping back misses by more than the tolerance but less than a tenth of a pixel: a point
// outside an image does not land that close to where it started).
enum class Sample { kOutside, kInside, kImprecise };

inline Sample Classify(const IFullProjection& projection, const OutlineRegion& outline, const UserPath* userPath,
                       Vector2 q, double tolerance, double pixelSize) {
    if (!outline.Contains(q)) return Sample::kOutside;
    const Spherical s = projection.Inverse(q);
    if (!Spherical::IsValid(s) || !projection.IsForwardDefined(s)) return Sample::kOutside;
    if (userPath && !userPath->Contains(s)) return Sample::kOutside;
    const double miss = (projection.Forward(s) - q).Length();
    if (miss <= tolerance) return Sample::kInside;
    return miss <= 0.1 * pixelSize ? Sample::kImprecise : Sample::kOutside;
}

// What the brute force found over a whole map. Geometric failures are the range map's: a pixel
// on the wrong side of the image's edge. Imprecise samples are the projection's: the inverse of a
// point inside its image does not map back within 1e-9 of a pixel.
struct BruteForceReport {
    std::uint64_t interior = 0, exterior = 0, boundary = 0, unknown = 0;
    std::uint64_t badInterior = 0;    // interior, yet some sample lies outside the image
    std::uint64_t badExterior = 0;    // exterior, yet some sample lies inside it
    std::uint64_t emptyBoundary = 0;  // boundary without a sample inside, though its coverage says some
    std::uint64_t badCoverage = 0;    // boundary coverage off the sampled fraction beyond the tolerance
    double worstCoverage = 0;         // the largest difference of a boundary coverage
    std::uint64_t impreciseInterior = 0;  // interior pixels with a sample the projection cannot map back
    double worstMiss = 0;                 // the largest such miss, in pixels
    Vector2 worstMissAt;                  // ... and where (projection plane)
    std::uint64_t roundTrips = 0;     // interior pixels whose PixelToSpherical round trip was checked
    std::uint64_t badRoundTrips = 0;  // ... and missed 1e-11 (squared, projection plane)
    std::uint64_t nearCusps = 0;      // failures forgiven at the tips of cusps
    std::string firstFailures;

    void Add(const BruteForceReport& o) {
        interior += o.interior, exterior += o.exterior, boundary += o.boundary, unknown += o.unknown;
        badInterior += o.badInterior, badExterior += o.badExterior, emptyBoundary += o.emptyBoundary;
        badCoverage += o.badCoverage, worstCoverage = std::max(worstCoverage, o.worstCoverage);
        impreciseInterior += o.impreciseInterior;
        if (o.worstMiss > worstMiss) worstMiss = o.worstMiss, worstMissAt = o.worstMissAt;
        roundTrips += o.roundTrips, badRoundTrips += o.badRoundTrips, nearCusps += o.nearCusps;
        if (firstFailures.size() < 2000) firstFailures += o.firstFailures;
    }
    // No pixel on the wrong side of the edge, no coverage off, nothing undecided.
    bool GeometryClean() const {
        return badInterior == 0 && badExterior == 0 && emptyBoundary == 0 && badCoverage == 0 && unknown == 0;
    }
    // The projection maps back every sample of every interior pixel within 1e-9 of a pixel and
    // every interior pixel's point within the range maps' own 1e-11.
    bool PrecisionClean() const { return impreciseInterior == 0 && badRoundTrips == 0; }
    std::string Summary() const {
        std::ostringstream text;
        text << interior << " interior, " << exterior << " exterior, " << boundary << " boundary, " << unknown
             << " unknown; wrong: " << badInterior << " interior, " << badExterior << " exterior, " << emptyBoundary
             << " empty boundary, " << badCoverage << " coverage (worst " << worstCoverage << "); " << nearCusps
             << " at cusps; imprecise: " << impreciseInterior << " interior (worst " << worstMiss << " px at "
             << worstMissAt << "), " << badRoundTrips << " of " << roundTrips << " round trips\n"
             << firstFailures;
        return text.str();
    }
};

struct BruteForceOptions {
    int sub = 16;           // samples a side for the classification and the round trips
    int coverageSub = 64;   // samples a side for the coverage of boundary pixels (a multiple of sub)
    double coverageTolerance = 1.0 / 64;
    unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    // Plane points where the outline has a cusp: the notch of the exterior that ends there is
    // narrower than a pixel near its tip, which a range map cannot hold. Failures within two
    // pixels of that part of a notch are counted apart.
    std::vector<Vector2> cusps;
    // The user boundary the map was built with: samples outside it are outside the image.
    std::shared_ptr<const UserPath> userPath;
};

// Checks every pixel of `map` against a supersample of its area under `projection` (the map's
// own, cloned for each thread, each thread with its own context too): interior pixels must lie
// wholly in the image, exterior ones wholly outside, boundary ones partly in (unless their own
// coverage is below 1/64: the edge grazes them) with a coverage within 1/64 of the sampled
// fraction (or the tolerance given). A sample is in the image when it lies inside the outline
// and maps back within 1e-9 of the pixel size; interior pixels' PixelToSpherical must map back
// within 1e-11 (squared) of their centres.
inline BruteForceReport BruteForce(const IRangeMap::Class& map, const IRangeMap::SharedProjection& projection,
                                   const BruteForceOptions& options = {}) {
    const GraphicsMatrix toPlane = map.GetMatrix(1, true), toPixels = map.GetMatrix(1, false);
    const double pixelSize = std::sqrt(std::fabs(toPlane.Linear().Determinant()));
    const double tolerance = 1e-9 * pixelSize;
    const OutlineRegion outline(projection->GetBoundary());
    std::vector<double> notchDepths;
    for (const Vector2 cusp : options.cusps) notchDepths.push_back(outline.NotchDepth(cusp, 1 / pixelSize));
    const std::uint32_t w = map.Width(), h = map.Height();
    const unsigned threads = options.threads;
    std::vector<BruteForceReport> reports(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            BruteForceReport& r = reports[t];
            const auto own = projection->CloneFull();
            const auto context = map.NewContext();
            auto nearCusp = [&](std::uint32_t c, std::uint32_t row) {
                for (std::size_t k = 0; k < options.cusps.size(); ++k) {
                    const double radius = notchDepths[k] + 2;
                    if ((options.cusps[k] * toPixels - Vector2(c, row)).LengthSquared() <= radius * radius) return true;
                }
                return false;
            };
            auto fail = [&](std::uint64_t& counter, const char* what, std::uint32_t c, std::uint32_t row, double detail) {
                if (nearCusp(c, row)) {
                    ++r.nearCusps;
                    return;
                }
                ++counter;
                if (r.firstFailures.size() > 1500) return;
                std::ostringstream text;
                text << "  " << what << " at (" << c << ", " << row << ") " << detail << "\n";
                r.firstFailures += text.str();
            };
            auto sampleAt = [&](std::uint32_t c, std::uint32_t row, double i, double j, int sub) {
                const Vector2 q = Vector2(c - 0.5 + (j + 0.5) / sub, row - 0.5 + (i + 0.5) / sub) * toPlane;
                const Sample sample = Classify(*own, outline, options.userPath.get(), q, tolerance, pixelSize);
                if (sample == Sample::kImprecise) {
                    const double miss = (own->Forward(own->Inverse(q)) - q).Length() / pixelSize;
                    if (miss > r.worstMiss) r.worstMiss = miss, r.worstMissAt = q;
                }
                return sample;
            };
            // The samples of a sub x sub grid: how many lie inside the image and how many of those
            // only imprecisely.
            auto sampled = [&](std::uint32_t c, std::uint32_t row, int& inside, int& imprecise) {
                inside = imprecise = 0;
                for (int i = 0; i < options.sub; ++i)
                    for (int j = 0; j < options.sub; ++j) {
                        const Sample sample = sampleAt(c, row, i, j, options.sub);
                        inside += sample != Sample::kOutside;
                        imprecise += sample == Sample::kImprecise;
                    }
            };
            // The share inside as if sampled coverageSub x coverageSub: a sub x sub grid with a ring
            // of samples around it, and each cell whose sample differs from a neighbour's sampled
            // again finely, as the edge passes there.
            auto refinedFraction = [&](std::uint32_t c, std::uint32_t row) {
                const int n = options.sub, f = options.coverageSub / options.sub;
                std::vector<char> in(std::size_t(n + 2) * (n + 2));
                auto at = [&](int i, int j) -> char& { return in[std::size_t(i + 1) * (n + 2) + (j + 1)]; };
                for (int i = -1; i <= n; ++i)
                    for (int j = -1; j <= n; ++j) at(i, j) = sampleAt(c, row, i, j, n) != Sample::kOutside;
                std::int64_t fine = 0;
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j) {
                        const char v = at(i, j);
                        if (at(i - 1, j) == v && at(i + 1, j) == v && at(i, j - 1) == v && at(i, j + 1) == v) {
                            fine += v ? f * f : 0;
                            continue;
                        }
                        for (int a = 0; a < f; ++a)
                            for (int b = 0; b < f; ++b)
                                fine += sampleAt(c, row, i * f + a, j * f + b, n * f) != Sample::kOutside;
                    }
                return double(fine) / (double(n) * n * f * f);
            };
            const int all = options.sub * options.sub;
            for (std::uint32_t row = t; row < h; row += threads) {
                for (std::uint32_t c = 0; c < w; ++c) {
                    int inside = 0, imprecise = 0;
                    switch (map.Classify(c, row)) {
                    case IRangeMap::kInterior: {
                        ++r.interior;
                        sampled(c, row, inside, imprecise);
                        if (inside != all) fail(r.badInterior, "interior pixel partly outside, inside", c, row, double(inside) / all);
                        if (imprecise != 0) ++r.impreciseInterior;
                        Spherical s;
                        if (map.PixelToSpherical(*context, c, row, &s, true)) {
                            ++r.roundTrips;
                            const double d2 = (own->Forward(s) - Vector2(c, row) * toPlane).LengthSquared();
                            if (!(d2 < 1e-11)) fail(r.badRoundTrips, "round trip misses, squared", c, row, d2);
                        }
                        break;
                    }
                    case IRangeMap::kExterior:
                        ++r.exterior;
                        sampled(c, row, inside, imprecise);
                        if (inside != 0) fail(r.badExterior, "exterior pixel partly inside", c, row, double(inside) / all);
                        break;
                    case IRangeMap::kBoundary: {
                        ++r.boundary;
                        const double fraction = refinedFraction(c, row);
                        const double coverage = map.Coverage(c, row);
                        if (fraction == 0 && coverage >= 1.0 / 64)
                            fail(r.emptyBoundary, "boundary pixel wholly outside, coverage", c, row, coverage);
                        const double difference = std::fabs(coverage - fraction);
                        if (!nearCusp(c, row)) r.worstCoverage = std::max(r.worstCoverage, difference);
                        if (difference > options.coverageTolerance) fail(r.badCoverage, "coverage off by", c, row, difference);
                        break;
                    }
                    default:
                        fail(r.unknown, "unknown pixel", c, row, 0);
                    }
                }
            }
        });
    }
    for (auto& worker : workers) worker.join();
    BruteForceReport total;
    for (const auto& r : reports) total.Add(r);
    return total;
}

}  // namespace RangeMapTest
