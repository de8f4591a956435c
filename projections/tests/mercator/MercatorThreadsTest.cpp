// The Mercator family's projections shared between threads: made concurrently by name (the first
// lookups build the registry, UTM zones look "Gauss-Krüger" up while they are made), then one
// object of each forwarding the same points on every thread at once, bit for bit as on one
// thread. Run under ThreadSanitizer in CI.

#include "MercatorTestSupport.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace MercatorTest;

namespace {

constexpr int kThreads = 6;

struct Subject {
    const char* name;
    std::shared_ptr<const Datum> datum;
};

std::vector<Subject> Subjects() {
    return {{"Mercator", UnitSphere()},
            {"ellipsoidal Mercator", Wgs84()},
            {"Hotine", Wgs84()},
            {"Gauss-Krüger", Wgs84()},
            {"UTM", Wgs84()},
            {"Web maps Mercator", Wgs84()},
            {"complex latitude plane", Wgs84()},
            {"Wallis 2 transverse Mercator", Wgs84()},
            {"Thompson transverse Mercator", Wgs84()},
            {"Gauss-Schreiber", Wgs84()}};
}

std::vector<Spherical> Points() {
    std::vector<Spherical> points;
    for (double lat = -89; lat <= 89; lat += 7.5)
        for (double lon = -179; lon <= 179; lon += 11.5) points.emplace_back(lat * lum::kRadiansPerDegree, lon * lum::kRadiansPerDegree, 0.0);
    return points;
}

bool Identical(const Vector2& a, const Vector2& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(MercatorThreads, SharedProjectionsForwardIdentically) {
    const std::vector<Subject> subjects = Subjects();
    const std::size_t n = subjects.size();
    // Every thread makes every projection at once, through the registry.
    std::vector<std::vector<std::shared_ptr<IProjection>>> made(kThreads, std::vector<std::shared_ptr<IProjection>>(n));
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&made, &subjects, n, t] {
                for (std::size_t i = 0; i < n; ++i) {
                    const Subject& s = subjects[(i + t) % n];
                    made[t][(i + t) % n] = Make(s.name, s.datum);
                }
            });
        for (auto& thread : threads) thread.join();
    }

    const std::vector<Spherical> points = Points();
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(subjects[i].name);
        const std::shared_ptr<const IProjection> shared = made[0][i];
        const auto full = FullProjection::Create(shared, subjects[i].datum);
        std::vector<Vector2> alone;
        for (const Spherical& p : points) alone.push_back(shared->Forward(p));
        // Objects made on other threads agree with it.
        for (int t = 1; t < kThreads; ++t)
            for (std::size_t k = 0; k < points.size(); k += 17) EXPECT_TRUE(Identical(made[t][i]->Forward(points[k]), alone[k]));

        std::vector<int> mismatches(kThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (std::size_t k = 0; k < points.size(); ++k) {
                    const std::size_t j = (k + 31 * t) % points.size();
                    if (!Identical(shared->Forward(points[j]), alone[j])) ++mismatches[t];
                    if (!Identical(full->Forward(points[j]), alone[j])) ++mismatches[t];
                }
            });
        for (auto& thread : threads) thread.join();
        for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    }
}

}  // namespace
