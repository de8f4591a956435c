#pragma once
// What the full projection tests install and intercept with: a range-test factory whose tests
// are latitude bands, and an interceptor that shifts the class's image.

#include "core/tests/projection/support/TestProjections.h"
#include "evaluation/full/FullProjection.h"
#include "evaluation/full/RangeTest.h"

#include <memory>

namespace FullProjectionTests {

// The user paths of these tests: latitude bands. A band is handed around as a UserPath pointer
// that shares the band's ownership; only BandFactory looks inside, and it knows what it gave out.
struct LatitudeBand {
    double south, north;
};

inline std::shared_ptr<const UserPath> Band(double south, double north) {
    const auto band = std::make_shared<const LatitudeBand>(LatitudeBand{south, north});
    return {band, reinterpret_cast<const UserPath*>(band.get())};
}

class BandTest final : public RangeTest {
public:
    explicit BandTest(LatitudeBand band) : fBand(band) {}
    bool Contains(const Spherical& p) const override { return p.latitude >= fBand.south && p.latitude <= fBand.north; }

private:
    LatitudeBand fBand;
};

// Paths are bands; the empty path (the whole globe) is the band from `wholeSouth` to the pole.
class BandFactory final : public RangeTestFactory {
public:
    explicit BandFactory(double wholeSouth) : fWholeSouth(wholeSouth) {}
    std::shared_ptr<const RangeTest> MakeForUserPath(std::shared_ptr<const UserPath> path) const override {
        if (!path) return std::make_shared<BandTest>(LatitudeBand{fWholeSouth, lum::kHalfPi});
        return std::make_shared<BandTest>(*reinterpret_cast<const LatitudeBand*>(path.get()));
    }

private:
    double fWholeSouth;
};

// Installs a BandFactory for the life of the scope.
class InstalledBands {
public:
    explicit InstalledBands(double wholeSouth = -lum::kHalfPi)
        : fPrevious(RangeMap::InstallRangeTestFactory(std::make_shared<BandFactory>(wholeSouth))) {}
    ~InstalledBands() { RangeMap::InstallRangeTestFactory(fPrevious); }
    InstalledBands(const InstalledBands&) = delete;
    InstalledBands& operator=(const InstalledBands&) = delete;

private:
    std::shared_ptr<const RangeTestFactory> fPrevious;
};

// Moves each point east by `dx` before the class sees it; answers the property questions as
// told.
class Shift final : public ForwardInterceptor {
public:
    Shift(double dx, bool alters, bool mirrored) : fDx(dx), fAlters(alters), fMirrored(mirrored) {}
    Spherical MapToLobe(const Spherical& p) const override { return {p.latitude, p.longitude + fDx, p.height}; }
    Vector2 Forward(const Spherical& p, const ForwardTransformation& projectionClass) const override {
        return projectionClass.Forward(MapToLobe(p));
    }
    std::unique_ptr<ForwardInterceptor> Clone() const override { return std::make_unique<Shift>(*this); }
    bool AltersProperties() const override { return fAlters; }
    bool IsMirrored() const override { return fMirrored; }

private:
    double fDx;
    bool fAlters, fMirrored;
};

}  // namespace FullProjectionTests
