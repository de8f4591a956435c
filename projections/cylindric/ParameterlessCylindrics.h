#pragma once
// Five cylindrics of the unit sphere without parameters; x is the unwrapped longitude lambda,
// scaled where noted, and y a function of the latitude phi alone.
//
//   Gall stereographic   x = lambda c, y = (1 + c) tan(phi/2), c = cos 45; closed-form inverse
//                        (not limited); poles at +-1.7071068
//   Karchenko-Shabanova  x = lambda cos 10, y = 0.99 phi + 0.0026263 phi^3 + 0.10734 phi^5;
//                        poles at +-2.5917721
//   Miller cylindric     x = lambda, y = 1.25 ln tan(pi/4 + 0.4 phi); closed-form inverse inside
//                        the map only (|x| <= pi, |y| <= yMax = 2.3034125434)
//   Patterson            x = lambda, y = 1.0148 phi + 0.23185 phi^5 - 0.14499 phi^7
//                        + 0.02406 phi^9, NaN outside the domain; poles at +-1.7908572
//   Pavlov cylindric     x = lambda, y = phi - 0.0510214 phi^3 - 0.0053457 phi^5; poles at
//                        +-1.3219268
//
// Those without a closed-form inverse invert numerically, their latitude by a one-dimensional root
// search. Every pole is a straight line of the
// map (the standard rectangular outline). NaN in gives NaN out; nothing throws while evaluating.

#include "catalogue/registry/ProjectionDescriptor.h"
#include "projection/object/Projection.h"

#include <cstdint>
#include <memory>

class GallStereographicEquatorial final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    GallStereographicEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                const ProjectionCenter& center2, std::shared_ptr<const ProjectionParameterArray> parameters,
                                std::uint8_t flags);
    GallStereographicEquatorial(const GallStereographicEquatorial& source);

    std::shared_ptr<IProjection> Clone() const override;
    bool IsForwardDefined(const Spherical& point) const override;

protected:
    Vector2 ForwardImpl(const Spherical& point) const override;
    Spherical InverseImpl(const Vector2& point) const override;
    void BuildBoundary() override;

private:
    void Setup();

    double fC = 0;                 // cos 45 degrees
    double fOneOverC = 0;
    double fOneOverCPlusOne = 0;
};

class KarchenkoShabanovaEquatorial final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    KarchenkoShabanovaEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                 const ProjectionCenter& center2,
                                 std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags);
    KarchenkoShabanovaEquatorial(const KarchenkoShabanovaEquatorial& source);

    std::shared_ptr<IProjection> Clone() const override;
    // Its inverse is a one-dimensional search as exact as the forward.
    bool InvertsDirectly() const override { return true; }
    bool IsForwardDefined(const Spherical& point) const override;

protected:
    Vector2 ForwardImpl(const Spherical& point) const override;
    // Numeric: the latitude whose ordinate is y (LatitudeAtOrdinate), the longitude from x; NaN
    // for both beyond the poles' ordinates.
    Spherical InverseImpl(const Vector2& point) const override;
    void BuildBoundary() override;

private:
    void Setup();

    double fC10 = 0;  // cos 10 degrees
};

class MillerEquatorial final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    MillerEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
                     std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags);
    MillerEquatorial(const MillerEquatorial& source);

    std::shared_ptr<IProjection> Clone() const override;
    bool IsForwardDefined(const Spherical& point) const override;
    // The pole's ordinate, 1.25 ln tan(0.4 pi/2 + pi/4).
    double GetYMax() const noexcept { return fYMax; }

protected:
    Vector2 ForwardImpl(const Spherical& point) const override;
    // (NaN, NaN) outside |x| <= pi, |y| <= yMax.
    Spherical InverseImpl(const Vector2& point) const override;
    void BuildBoundary() override;

private:
    void Setup();

    double fYMax = 0;
};

class PattersonEquatorial final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    PattersonEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
                        std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags);
    PattersonEquatorial(const PattersonEquatorial& source);

    std::shared_ptr<IProjection> Clone() const override;
    // Its inverse is a one-dimensional search as exact as the forward.
    bool InvertsDirectly() const override { return true; }
    bool IsForwardDefined(const Spherical& point) const override;

protected:
    // (NaN, NaN) outside the domain.
    Vector2 ForwardImpl(const Spherical& point) const override;
    // Numeric: the latitude whose ordinate is y (LatitudeAtOrdinate), the longitude from x; NaN
    // for both beyond the poles' ordinates.
    Spherical InverseImpl(const Vector2& point) const override;
    void BuildBoundary() override;
};

class PavlovEquatorial final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    PavlovEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
                     std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags);
    PavlovEquatorial(const PavlovEquatorial& source);

    std::shared_ptr<IProjection> Clone() const override;
    // Its inverse is a one-dimensional search as exact as the forward.
    bool InvertsDirectly() const override { return true; }
    bool IsForwardDefined(const Spherical& point) const override;

protected:
    Vector2 ForwardImpl(const Spherical& point) const override;
    // Numeric: the latitude whose ordinate is y (LatitudeAtOrdinate), the longitude from x; NaN
    // for both beyond the poles' ordinates.
    Spherical InverseImpl(const Vector2& point) const override;
    void BuildBoundary() override;
};

class GallStereographicDescriptor final : public ProjectionDescriptor {
public:
    GallStereographicDescriptor();
};

class KarchenkoShabanovaDescriptor final : public ProjectionDescriptor {
public:
    KarchenkoShabanovaDescriptor();
};

class MillerDescriptor final : public ProjectionDescriptor {
public:
    MillerDescriptor();
};

class PattersonDescriptor final : public ProjectionDescriptor {
public:
    PattersonDescriptor();
};

class PavlovDescriptor final : public ProjectionDescriptor {
public:
    PavlovDescriptor();
};

std::unique_ptr<IProjectionDescriptor> MakeGallStereographicDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeKarchenkoShabanovaDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeMillerDescriptor();
std::unique_ptr<IProjectionDescriptor> MakePattersonDescriptor();
std::unique_ptr<IProjectionDescriptor> MakePavlovDescriptor();
