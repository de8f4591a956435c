// The factories, the origin families and the free functions of the geodesics.

#include "numerics/geodesy/GeodesicsImpl.h"

#include "runtime/angles/Angle.h"
#include "numerics/methods/Elementary.h"

#include <cmath>

using namespace geodesy_detail;

namespace {

bool IsSphere(const Moduli& moduli) { return moduli.GetK() == 0; }

class GreatCirclesFromOrigin final : public IGeodesicsFromOrigin {
public:
    explicit GreatCirclesFromOrigin(const Spherical& origin)
        : fOrigin(origin), fCircle(GreatCircle::MakeFromAzimuth(origin, 0, 1)) {}
    Moduli GetModuli() const override { return Moduli(0.0, 1.0); }
    Spherical GetOrigin() const override { return fOrigin; }
    void Inverse(const Spherical& p, double& distance, double& azimuth) const override {
        distance = Distance(p);
        azimuth = Azimuth(p);
    }
    Spherical Destination(double distance, double azimuth) const override {
        double lon = fOrigin.longitude;
        return SphericalWalk(fOrigin.latitude, Angle::NormalizeRadians(lon), distance, azimuth);
    }
    double Distance(const Spherical& p) const override {
        return HaversineDistance(fOrigin.latitude, fOrigin.longitude, p.latitude, p.longitude);
    }
    double Azimuth(const Spherical& p) const override {
        return SphericalAzimuth(fOrigin.latitude, fOrigin.longitude, p.latitude, p.longitude);
    }

private:
    Spherical fOrigin;
    GreatCircle fCircle;
};

class GeodesicsFromOrigin final : public IGeodesicsFromOrigin {
public:
    GeodesicsFromOrigin(const Spherical& origin, const Moduli& moduli) : fOrigin(origin), fBase(origin, moduli) {}
    Moduli GetModuli() const override { return fBase.moduli; }
    Spherical GetOrigin() const override { return fOrigin; }
    void Inverse(const Spherical& p, double& distance, double& azimuth) const override {
        Geodesic g(fOrigin, fBase.moduli);
        g.InitBetween(p);
        distance = g.DistanceAt(1);
        azimuth = g.GetAzimuth();
    }
    Spherical Destination(double distance, double azimuth) const override {
        Geodesic g(fOrigin, fBase.moduli);
        g.InitFromAzimuth(azimuth, 1);
        return g.PointAtDistance(distance);
    }
    double Distance(const Spherical& p) const override {
        Geodesic g(fOrigin, fBase.moduli);
        g.InitBetween(p);
        return g.DistanceAt(1);
    }
    double Azimuth(const Spherical& p) const override {
        Geodesic g(fOrigin, fBase.moduli);
        g.InitBetween(p);
        return g.GetAzimuth();
    }

private:
    Spherical fOrigin;
    GeodesicBase fBase;
};

}  // namespace

std::shared_ptr<IGeodesic> IGeodesic::Between(const Spherical& start, const Spherical& end, const Moduli& moduli) {
    if (IsSphere(moduli)) return std::make_shared<GreatCircle>(GreatCircle::MakeBetween(start, end));
    auto g = std::make_shared<Geodesic>(start, moduli);
    g->InitBetween(end);
    return g;
}

std::shared_ptr<IGeodesic> IGeodesic::FromAzimuth(const Spherical& start, double azimuth, double cycles,
                                                  const Moduli& moduli) {
    if (IsSphere(moduli)) return std::make_shared<GreatCircle>(GreatCircle::MakeFromAzimuth(start, azimuth, cycles));
    auto g = std::make_shared<Geodesic>(start, moduli);
    g->InitFromAzimuth(azimuth, cycles);
    return g;
}

std::shared_ptr<IGeodesicsFromOrigin> IGeodesicsFromOrigin::Create(const Spherical& origin, const Moduli& moduli) {
    if (IsSphere(moduli)) return std::make_shared<GreatCirclesFromOrigin>(origin);
    return std::make_shared<GeodesicsFromOrigin>(origin, moduli);
}

namespace Geodesics {

Spherical Destination(const Spherical& start, double distance, double azimuth, const Moduli& moduli) {
    if (IsSphere(moduli)) {
        if (distance == 0) return start;
        double lon = start.longitude;
        const double wrapped = Angle::NormalizeRadians(lon);
        if (distance < 0) return SphericalDirect(start.latitude, wrapped, -distance, -azimuth);
        return SphericalDirect(start.latitude, wrapped, distance, azimuth);
    }
    return GeodesicsFromOrigin(start, moduli).Destination(distance, azimuth);
}

double Azimuth(const Spherical& start, const Spherical& end, const Moduli& moduli) {
    if (IsSphere(moduli)) return SphericalAzimuth(start.latitude, start.longitude, end.latitude, end.longitude);
    Geodesic g(start, moduli);
    g.InitBetween(end);
    return g.GetAzimuth();
}

double Distance(const Spherical& start, const Spherical& end, const Moduli& moduli) {
    if (IsSphere(moduli)) return HaversineDistance(start.latitude, start.longitude, end.latitude, end.longitude);
    Geodesic g(start, moduli);
    g.InitBetween(end);
    return g.DistanceAt(1);
}

void Inverse(const Spherical& start, const Spherical& end, double& distance, double& azimuth, const Moduli& moduli) {
    if (IsSphere(moduli)) {
        distance = HaversineDistance(start.latitude, start.longitude, end.latitude, end.longitude);
        azimuth = SphericalAzimuth(start.latitude, start.longitude, end.latitude, end.longitude);
        return;
    }
    GeodesicsFromOrigin(start, moduli).Inverse(end, distance, azimuth);
}

}  // namespace Geodesics

SphericalOrigin::SphericalOrigin(const Spherical& origin) : fLatitude(origin.latitude), fLongitude(origin.longitude) {
    num::SinCos(fLatitude, fSin, fCos);
}

double SphericalOrigin::Haversine(const Spherical& p, double cosLatitude) const {
    if (std::isnan(cosLatitude)) cosLatitude = num::Cos(p.latitude);
    const double a = num::Sin((p.latitude - fLatitude) / 2);
    const double b = num::Sin((p.longitude - fLongitude) / 2);
    return a * a + cosLatitude * fCos * b * b;
}
