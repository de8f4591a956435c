// Conic maps shared between threads: one full projection of each (the bipolar oblique's numeric
// inverter built on first use, by whichever thread comes first) forwarding and inverting the same
// points on every thread at once, bit for bit as on one thread (the numeric inverse, whose
// searches stop within 1e-12 rad of the point, to 2e-12 rad). Run under ThreadSanitizer in CI.

#include "ConicTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace ConicTest;

constexpr int kThreads = 6;

TEST(ConicThreads, SharedMapsProjectIdentically) {
    const ProjectionCenter bipolarCentre(0.30102527537159085, -1.274729018895347, 0);
    struct Subject {
        const char* name;
        ProjectionCenter centre;
        std::shared_ptr<const Datum> datum;
    };
    const Subject subjects[] = {{"Lambert conformal conic", {0, 0, 0}, Sphere()},
                                {"ellipsoidal Lambert conformal conic", {0, 0, 0}, WGS84()},
                                {"Albers equal-area conic", {0, 0, 0}, WGS84()},
                                {"equidistant conic", {0, 0, 0}, WGS84()},
                                {"perspective conic", {0, 0, 0}, Sphere()},
                                {"bipolar oblique conic conformal", bipolarCentre, Sphere()}};
    std::vector<std::shared_ptr<IFullProjection>> maps;
    for (const Subject& s : subjects) maps.push_back(Full(s.name, s.centre, Parameters(s.name, {}), s.datum));
    std::vector<Spherical> points;
    for (double lat = -55; lat <= 80; lat += 9.5)
        for (double lon = -165; lon <= -20; lon += 7.25) {
            // Inside every map's domain: outside its outline the bipolar picture folds over, and
            // a search may find either of two points of one image.
            const Spherical p(lat * kDegree, lon * kDegree, 0.0);
            bool inside = true;
            for (const auto& map : maps) inside = inside && map->IsForwardDefined(p);
            if (inside) points.push_back(p);
        }
    ASSERT_GT(points.size(), 100u);

    // Every thread runs every map over every point; the first inverse of the bipolar map builds
    // its inverter.
    std::vector<std::vector<double>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t m = 0; m < maps.size(); ++m) {
                const auto& map = maps[(m + t) % maps.size()];
                for (const Spherical& p : points) {
                    const Vector2 v = map->Forward(p);
                    const Spherical q = map->Inverse(v);
                    results[t].insert(results[t].end(), {v.x, v.y, q.latitude, q.longitude});
                }
            }
        });
    for (std::thread& thread : threads) thread.join();
    // Rotated back into one order, every thread's numbers are the same bits.
    auto ordered = [&](int t) {
        std::vector<double> out;
        const std::size_t block = points.size() * 4;
        for (std::size_t m = 0; m < maps.size(); ++m) {
            const std::size_t slot = (m + maps.size() - t % maps.size()) % maps.size();
            out.insert(out.end(), results[t].begin() + slot * block, results[t].begin() + (slot + 1) * block);
        }
        return out;
    };
    const std::vector<double> first = ordered(0);
    for (int t = 1; t < kThreads; ++t) {
        const std::vector<double> other = ordered(t);
        ASSERT_EQ(other.size(), first.size());
        for (std::size_t k = 0; k < first.size(); ++k) {
            const std::size_t map = k / (points.size() * 4);
            // The generic numeric inverse starts from where its last search ended, so its last
            // bits follow the order of the calls; closed forms are exact to the bit.
            const bool numeric = k % 4 >= 2 && !maps[map]->InvertsDirectly();
            const std::size_t at = k - k % 4;
            const bool same = numeric ? AngularError({other[at + 2], other[at + 3], 0}, {first[at + 2], first[at + 3], 0}) <= 2e-12
                                      : std::memcmp(&other[k], &first[k], sizeof(double)) == 0;
            if (!same) {
                ADD_FAILURE() << "thread " << t << " map " << map << " value " << k % 4 << ": " << other[k] << " vs " << first[k];
                break;
            }
        }
    }
}

}  // namespace
