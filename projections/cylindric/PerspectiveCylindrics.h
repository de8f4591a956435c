#pragma once
// Three perspective cylindrics of the unit sphere and one preset. Each projects the sphere from a
// point of the equator's plane onto a cylinder; none declares a closed-form inverse: each inverts
// numerically (its latitude by a one-dimensional root search) and uses the generic analyzer.
//
//   Braun cylindric  cylinder tangent at the equator, each meridian plane projected from the
//                    antipodal point of the equator (y = 2 tan(phi/2), poles at +-2) or from two
//                    fifths of the radius behind the axis (y = 1.4 sin phi / (cos phi + 0.4),
//                    poles at +-3.5); x = lambda.
//   BSAM             the stereographic cylindric secant at 30 degrees: x = lambda cos 30,
//                    y = (1 + cos 30) tan(phi/2), poles at +-1.8660254037844386.
//   central          the gnomonic cylindric, from the centre: x = lambda, y = tan phi (infinite
//                    at the poles, so its domain and outline stop at pi/2 - 0.1).
//   Vetch            the central cylindric in transverse aspect (a preset).
//
// Angles are radians and lambda is the unwrapped longitude; results are in units of the radius.
// NaN in gives NaN out; nothing throws while evaluating.

#include "catalogue/registry/ProjectionDescriptor.h"
#include "projection/object/Projection.h"
#include "runtime/math/Constants.h"

#include <cstdint>
#include <memory>

// "Braun cylindric". Its one parameter, the enumeration "Perspective" (0 "Antipodal", 1 "From
// ⅖R"), chooses the form; without it the antipodal form is used.
class BraunEquatorial final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    BraunEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
                    std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags);
    BraunEquatorial(const BraunEquatorial& source);

    std::shared_ptr<IProjection> Clone() const override;
    // Its inverse is a one-dimensional search as exact as the forward.
    bool InvertsDirectly() const override { return true; }
    // 768 for an array without the "Perspective" enumeration, 769 with it (whatever its choice).
    std::uint16_t GetVersion() const override { return fVersion; }
    bool IsForwardDefined(const Spherical& point) const override;
    bool IsAntipodal() const noexcept { return fAntipodal; }

protected:
    Vector2 ForwardImpl(const Spherical& point) const override;
    // Numeric: the latitude whose ordinate is y (LatitudeAtOrdinate), the longitude from x; NaN
    // for both beyond the poles' ordinates.
    Spherical InverseImpl(const Vector2& point) const override;
    void BuildBoundary() override;

private:
    void Setup();
    double Ordinate(double phi) const noexcept;

    bool fAntipodal = true;
    std::uint16_t fVersion = kVersion;
};

// "BSAM".
class BSAMEquatorial final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    BSAMEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
                   std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags);
    BSAMEquatorial(const BSAMEquatorial& source);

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

    double fXScale = 0;  // cos 30 degrees
    double fYScale = 0;  // 1 + cos 30 degrees
};

// "central cylindric". Its default extent, the band within 75 degrees of the equator, moves with
// the projection centre.
class CentralEquatorial final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 1;
    // The domain and the outline stop at this latitude.
    static constexpr double kLatitudeLimit = lum::kHalfPi - 0.1;

    CentralEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
                      std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags);
    CentralEquatorial(const CentralEquatorial& source);

    std::shared_ptr<IProjection> Clone() const override;
    // Its inverse is a one-dimensional search as exact as the forward.
    bool InvertsDirectly() const override { return true; }
    // The cylindric domain with |latitude| <= pi/2 - 0.1.
    bool IsForwardDefined(const Spherical& point) const override;

protected:
    Vector2 ForwardImpl(const Spherical& point) const override;
    // Numeric: the latitude whose ordinate is y (LatitudeAtOrdinate), the longitude from x; NaN
    // for both beyond the poles' ordinates.
    Spherical InverseImpl(const Vector2& point) const override;
    // The rectangle of the meridians -pi and pi and the parallels +-(pi/2 - 0.1).
    void BuildBoundary() override;
};

class BraunDescriptor final : public ProjectionDescriptor {
public:
    BraunDescriptor();
};

class BSAMDescriptor final : public ProjectionDescriptor {
public:
    BSAMDescriptor();
};

class CentralCylindricDescriptor final : public ProjectionDescriptor {
public:
    CentralCylindricDescriptor();
};

// "Vetch": the central cylindric's aspect with its centre turned by pi/2; only the central
// longitude may change, and only a sphere is accepted.
class VetchDescriptor final : public SpecializationDescriptor {
public:
    VetchDescriptor(const IProjectionDescriptor& base, std::shared_ptr<IProjectionFactory> factory);
};

std::unique_ptr<IProjectionDescriptor> MakeBraunDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeBSAMDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeCentralCylindricDescriptor();
// Looks "central cylindric" up (ProjectionManagerError 1 while it is not registered).
std::unique_ptr<IProjectionDescriptor> MakeVetchDescriptor();
