#pragma once
// Spherical transforms that replace the geodetic latitude of an ellipsoid by one of its auxiliary
// latitudes (conformal, authalic, rectifying, parametric, geocentric) and back, so that a
// spherical projection can run on an ellipsoidal datum. Longitude, height and wrap count pass
// unchanged. Each transform owns one converter made from the datum's moduli pair (e, b/a) and is
// immutable: Apply may run on any number of threads. The forward transform goes before the
// projection class, its inverse after the class's inverse.

#include "boundaries/transforms/SphericalTransform.h"
#include "numerics/ellipsoid/AuthalicLatitude.h"
#include "numerics/ellipsoid/ConformalLatitude.h"
#include "numerics/ellipsoid/GeocentricLatitude.h"
#include "numerics/ellipsoid/ParametricLatitude.h"
#include "numerics/ellipsoid/RectifyingLatitude.h"
#include "runtime/math/Elementary.h"
#include "runtime/threads/Cancellation.h"

#include <limits>

// Geodetic to auxiliary latitude (the converter's To) when kInverse is false; auxiliary back to
// geodetic (its From) when it is true.
template <class Converter, bool kInverse>
class LatitudeTransform final : public SphericalTransform {
public:
    explicit LatitudeTransform(const Moduli& moduli) : fConverter(moduli) {}

    // NaN in gives NaN out. The rectifying inverse searches a root and checks the thread's
    // cancel flag as it goes: a cancelled search gives a NaN latitude here and leaves the flag
    // set, so that the caller's next check ends its work.
    Spherical Apply(const Spherical& point) const noexcept override {
        Spherical result = point;
        try {
            if constexpr (kInverse)
                result.latitude = fConverter.From(point.latitude);
            else
                result.latitude = fConverter.To(point.latitude);
        } catch (const cancel_exception&) {
            CurrentCancelFlag()->store(1, std::memory_order_relaxed);
            result.latitude = std::numeric_limits<double>::quiet_NaN();
        }
        return result;
    }

    // The inverse of a converter that takes the sine and cosine of the auxiliary latitude with it
    // (its series) reads them off the vector: z and the length of (x, y). The conformal and
    // authalic ones do; the rectifying one keeps to the angles, since the maps it serves mostly
    // take their latitude straight from the plane (the equidistant ones), where a unit vector
    // would cost a sine and cosine more.
    Spherical ApplyToUnitVector(const Vector3& v) const noexcept override {
        if constexpr (kReadsVectors) {
            const double h = lum::Sqrt(v.x * v.x + v.y * v.y);
            Spherical result(lum::Atan2(v.z, h).ToScalar(), lum::Atan2(v.x, -v.y).ToScalar(), 0);
            try {
                result.latitude = fConverter.FromSineCosine(result.latitude, v.z, h);
            } catch (const cancel_exception&) {
                CurrentCancelFlag()->store(1, std::memory_order_relaxed);
                result.latitude = std::numeric_limits<double>::quiet_NaN();
            }
            return result;
        } else {
            return Apply(UnitVectorAngles(v));
        }
    }
    bool ReadsUnitVectors() const noexcept override { return kReadsVectors; }
    // The forward of a converter whose series give the sine and cosine of the auxiliary latitude
    // with it writes the vector from them.
    Vector3 ApplyToUnitVectorOut(const Spherical& point) const noexcept override {
        if constexpr (kWritesVectors) {
            double sinX, cosX, sinL, cosL;
            fConverter.ToSineCosine(point.latitude, sinX, cosX);
            lum::SinCos(point.longitude, sinL, cosL);
            return {cosX * sinL, -cosX * cosL, sinX};
        } else {
            return UnitVectorOf(Apply(point));
        }
    }
    bool WritesUnitVectors() const noexcept override { return kWritesVectors; }

    const Converter& GetConverter() const noexcept { return fConverter; }

private:
    static constexpr bool kReadsVectors = kInverse && requires(const Converter& c) { c.FromSineCosine(0.0, 0.0, 1.0); };
    static constexpr bool kWritesVectors = !kInverse && requires(const Converter& c, double& s) { c.ToSineCosine(0.0, s, s); };

    Converter fConverter;
};

using ConformalLatitudeTransform = LatitudeTransform<ConformalLatitude, false>;
using AuthalicLatitudeTransform = LatitudeTransform<AuthalicLatitude, false>;
using RectifyingLatitudeTransform = LatitudeTransform<RectifyingLatitude, false>;
using ParametricLatitudeTransform = LatitudeTransform<ParametricLatitude, false>;
using GeocentricLatitudeTransform = LatitudeTransform<GeocentricLatitude, false>;
using InverseConformalLatitudeTransform = LatitudeTransform<ConformalLatitude, true>;
using InverseAuthalicLatitudeTransform = LatitudeTransform<AuthalicLatitude, true>;
using InverseRectifyingLatitudeTransform = LatitudeTransform<RectifyingLatitude, true>;
using InverseParametricLatitudeTransform = LatitudeTransform<ParametricLatitude, true>;
using InverseGeocentricLatitudeTransform = LatitudeTransform<GeocentricLatitude, true>;
