// The inside test of user boundaries per point, on a regular 8-gon and on a boundary of 120
// segments, beside one forward projection of a spherical plate carree over the same points: the
// renderer and the range maps ask both for every point they draw.

#include "boundaries/boundaryutils/UserPath.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "projectionbase/ForwardTransformation.h"
#include "projectionbase/WrappedLongitude.h"
#include "runtime/math/Constants.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using lum::kPi;
constexpr std::size_t kPoints = 1024;
const Moduli kSphere(0, 1);

// x = the unwrapped longitude, y = the latitude; NaN outside the sphere's ranges.
class PlateCarree final : public ForwardTransformation {
public:
    Vector2 Forward(const Spherical& p) const override {
        if (!Spherical::IsValid(p)) return {std::nan(""), std::nan("")};
        return {WrappedLongitude::Value(p), p.latitude};
    }
};

// A regular polygon of `n` great-circle edges, circumradius 0.6 rad about (0.3, 0.2).
std::shared_ptr<UserPath> RegularPolygon(int n) {
    const Spherical centre(0.3, 0.2, 0.0);
    auto path = std::make_shared<UserPath>(centre);
    auto ring = std::make_shared<SmallCirclesPath>();
    std::vector<Spherical> v;
    for (int i = 0; i < n; ++i) v.push_back(Geodesics::Destination(centre, 0.6, 2 * kPi * i / n, kSphere));
    for (int i = 0; i < n; ++i) ring->Append(SmallCircle::GreatCircleSegment(v[i], v[(i + 1) % n]));
    path->AddPath(ring);
    return path;
}

// Points around the polygon, about half of them inside.
std::vector<Spherical> Points() {
    std::mt19937_64 random(6101);
    std::uniform_real_distribution<double> distance(0, 0.9), azimuth(-kPi, kPi);
    std::vector<Spherical> points;
    for (std::size_t i = 0; i < kPoints; ++i)
        points.push_back(Geodesics::Destination({0.3, 0.2, 0.0}, distance(random), azimuth(random), kSphere));
    return points;
}

void Contains(benchmark::State& state, int segments) {
    const auto path = RegularPolygon(segments);
    const std::vector<Spherical> points = Points();
    std::size_t i = 0, inside = 0;
    for (auto _ : state) {
        inside += path->Contains(points[i++ & (kPoints - 1)]);
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void UserPathContains8(benchmark::State& state) { Contains(state, 8); }
void UserPathContains120(benchmark::State& state) { Contains(state, 120); }

void PlateCarreeForward(benchmark::State& state) {
    const std::unique_ptr<ForwardTransformation> projection = std::make_unique<PlateCarree>();
    const std::vector<Spherical> points = Points();
    std::size_t i = 0;
    for (auto _ : state) {
        const Vector2 p = projection->Forward(points[i++ & (kPoints - 1)]);
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

BENCHMARK(UserPathContains8);
BENCHMARK(UserPathContains120);
BENCHMARK(PlateCarreeForward);

}  // namespace
