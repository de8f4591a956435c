#pragma once
// The steps through which an interruption scheme takes over the projection class of a full
// projection: a forward interceptor moves each point into its lobe and projects it there; an
// inverse interceptor, for schemes that can invert themselves, does the reverse. The nil scheme
// supplies the null interceptors, which only pass the class through. Interceptors are immutable
// once installed; a full projection's clone takes clones of them.

#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "projectionbase/ForwardTransformation.h"

#include <memory>

class ForwardInterceptor {
public:
    virtual ~ForwardInterceptor() = default;
    // The point as the class will see it.
    virtual Spherical MapToLobe(const Spherical& point) const = 0;
    // The point projected, calling the class as the scheme needs. NaN where undefined.
    virtual Vector2 Forward(const Spherical& point, const ForwardTransformation& projectionClass) const = 0;
    // An independent copy.
    virtual std::unique_ptr<ForwardInterceptor> Clone() const = 0;
    // Whether the scheme destroys the class's properties (conformal, equal-area, ...).
    virtual bool AltersProperties() const = 0;
    virtual bool IsMirrored() const { return false; }
};

class NullForwardInterceptor final : public ForwardInterceptor {
public:
    Spherical MapToLobe(const Spherical& point) const override { return point; }
    Vector2 Forward(const Spherical& point, const ForwardTransformation& projectionClass) const override {
        return projectionClass.Forward(point);
    }
    std::unique_ptr<ForwardInterceptor> Clone() const override { return std::make_unique<NullForwardInterceptor>(); }
    bool AltersProperties() const override { return false; }
    bool IsMirrored() const override { return false; }
};

class InverseInterceptor {
public:
    virtual ~InverseInterceptor() = default;
    // A plane-to-plane step of the scheme (a full projection never calls it).
    virtual Vector2 MapToClassPlane(const Vector2& point) const = 0;
    // The spherical point of the plane point, calling the class as the scheme needs.
    virtual Spherical Inverse(const Vector2& point, const InverseTransformation& projectionClass) const = 0;
    virtual std::unique_ptr<InverseInterceptor> Clone() const = 0;
};

class NullInverseInterceptor final : public InverseInterceptor {
public:
    Vector2 MapToClassPlane(const Vector2& point) const override { return point; }
    Spherical Inverse(const Vector2& point, const InverseTransformation& projectionClass) const override {
        return projectionClass.Inverse(point);
    }
    std::unique_ptr<InverseInterceptor> Clone() const override { return std::make_unique<NullInverseInterceptor>(); }
};
