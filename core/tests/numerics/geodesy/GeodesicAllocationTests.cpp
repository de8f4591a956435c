// The free functions, the origin families and the sampling of a line allocate nothing: every
// allocation of this test program goes through the counting operator new below.

#include "numerics/geodesy/Geodesics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(GeodesicAllocation, NothingPerCall) {
    for (const Moduli& m : {Moduli(std::sqrt(0.0066943799901413165), 0.9966471893352525), Moduli(0.5), Moduli()}) {
        const Spherical origin(0.3, -2.0, 0.0);
        const long start = gAllocations.load();
        const auto family = IGeodesicsFromOrigin::Create(origin, m);
        const auto line = IGeodesic::Between(origin, Spherical(-0.5, 1.0, 0.0), m);
        EXPECT_EQ(gAllocations.load() - start, 2);  // the counter sees the two objects made
        const long before = gAllocations.load();
        double sum = 0;
        for (int i = 0; i < 200; ++i) {
            const Spherical p(std::asin(std::sin(i * 0.37)), std::remainder(i * 1.91, 6.283185307179586), 0.0);
            double d, az;
            Geodesics::Inverse(origin, p, d, az, m);
            sum += d + az + Geodesics::Distance(origin, p, m) + Geodesics::Azimuth(origin, p, m);
            sum += Geodesics::Destination(origin, i * 0.013, i * 0.7, m).latitude;
            family->Inverse(p, d, az);
            sum += d + family->Distance(p) + family->Azimuth(p) + family->Destination(i * 0.013, i * 0.7).longitude;
            sum += line->PointAtDistance(i * 0.01).latitude + line->PointAt(i / 200.0).latitude + line->DistanceAt(i / 200.0);
            sum += line->LatitudeAtLongitude(i * 0.03, 0) + line->LongitudeAtLatitude(i * 0.002, 1);
        }
        const long during = gAllocations.load() - before;
        EXPECT_FALSE(std::isnan(sum));
        EXPECT_EQ(during, 0);
    }
}

}  // namespace
