#pragma once
// Three projections whose x is the longitude itself (the unwrapped longitude lambda):
//
//   plate carrée       sphere: x = lambda, y = phi; ellipsoid: x = lambda, y = the meridian arc
//                      m(phi) (units of the semimajor axis, poles at +-M, M the quarter
//                      meridian); both with closed-form inverses and exact partial derivatives.
//                      Its third aspect, Cassini-Soldner, is PlateCarreeCassini (Cassini.h).
//   geographic         x = lambda, y = phi with the centre fixed but for its longitude; the
//                      inverse takes the half-open rectangle [-pi, pi) x [-pi/2, pi/2].
//   Urmayev III        x = lambda, y = 0.92813 phi + 0.37142 phi^3 (poles at +-2.897447105),
//                      inverted numerically (its latitude by a one-dimensional root search).
//
// NaN in gives NaN out; nothing throws while evaluating.

#include "catalogue/registry/ProjectionDescriptor.h"
#include "numerics/ellipsoid/RectifyingLatitude.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/object/Projection.h"

#include <cstdint>
#include <memory>

class PlateCarreeEquatorial final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;
    // How far beyond the edges of the map the inverse still answers (with the edge).
    static constexpr double kInverseTolerance = 1e-12;

    PlateCarreeEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
                          std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags);
    PlateCarreeEquatorial(const PlateCarreeEquatorial& source);

    std::shared_ptr<IProjection> Clone() const override;
    bool IsForwardDefined(const Spherical& point) const override;

protected:
    Vector2 ForwardImpl(const Spherical& point) const override;
    // (phi, lambda) = (y, x) on [-pi, pi] x [-pi/2, pi/2]; a coordinate less than 1e-12 beyond an
    // edge is set onto it, one further out gives NaN.
    Spherical InverseImpl(const Vector2& point) const override;
    void BuildBoundary() override;
    std::shared_ptr<IProjectionAnalyzer> CreateAnalyzer() const override;
};

class PlateCarreeEllipsoidalEquatorial final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    PlateCarreeEllipsoidalEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                     const ProjectionCenter& center2,
                                     std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags);
    PlateCarreeEllipsoidalEquatorial(const PlateCarreeEllipsoidalEquatorial& source);

    std::shared_ptr<IProjection> Clone() const override;
    bool IsForwardDefined(const Spherical& point) const override;
    double GetQuarterMeridian() const noexcept { return fRectifying.QuarterMeridian(); }

protected:
    Vector2 ForwardImpl(const Spherical& point) const override;
    // On [-pi, pi) x [-M, M], else NaN.
    Spherical InverseImpl(const Vector2& point) const override;
    // The rectangle [-pi, pi] x [-M, M] of four straight segments, as a testable path.
    void BuildBoundary() override;
    std::shared_ptr<IProjectionAnalyzer> CreateAnalyzer() const override;

private:
    Moduli fModuli;
    RectifyingLatitude fRectifying;
    double fKPrimeSquared = 1;
    double fPiOverTwoM = 1;
};

class GeographicProjection final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    GeographicProjection(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
                         std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags);
    GeographicProjection(const GeographicProjection& source);

    std::shared_ptr<IProjection> Clone() const override;
    bool IsForwardDefined(const Spherical& point) const override;

protected:
    Vector2 ForwardImpl(const Spherical& point) const override;
    // On [-pi, pi) x [-pi/2, pi/2], else NaN.
    Spherical InverseImpl(const Vector2& point) const override;
    void BuildBoundary() override;
};

class UrmayevIIIEquatorial final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    UrmayevIIIEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
                         std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags);
    UrmayevIIIEquatorial(const UrmayevIIIEquatorial& source);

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

// The spherical plate carrée's partial derivatives, exact: x_phi 0, x_lambda 1, y_phi 1,
// y_lambda 0. Everything else is the generic analyzer's.
class PlateCarreeEquatorialAnalyzer final : public ProjectionAnalyzer {
public:
    using ProjectionAnalyzer::ProjectionAnalyzer;

    std::shared_ptr<IProjectionAnalyzer> Clone() const override;
    double XPhiImpl(const Spherical&) override { return 0; }
    double XLambdaImpl(const Spherical&) override { return 1; }
    double YPhiImpl(const Spherical&) override { return 1; }
    double YLambdaImpl(const Spherical&) override { return 0; }
    // The same values as the partials the generic quantities are built on.
    Vector2 PhiPartialsImpl(const Spherical&) override { return {0, 1}; }
    Vector2 LambdaPartialsImpl(const Spherical&) override { return {1, 0}; }
    FirstOrder PartialsImpl(const Spherical&) override { return {{0, 1}, {1, 0}}; }
};

// The ellipsoidal plate carrée's: y_phi is the meridian radius (1 - e^2) / (1 - e^2 sin^2 phi)^(3/2).
class PlateCarreeEllipsoidalEquatorialAnalyzer final : public ProjectionAnalyzer {
public:
    // e and 1 - e^2 are copied from the projection.
    PlateCarreeEllipsoidalEquatorialAnalyzer(const ForwardTransformation& projection, double eccentricity,
                                             double kPrimeSquared) noexcept;

    std::shared_ptr<IProjectionAnalyzer> Clone() const override;
    double XPhiImpl(const Spherical&) override { return 0; }
    double XLambdaImpl(const Spherical&) override { return 1; }
    double YPhiImpl(const Spherical& p) override;
    double YLambdaImpl(const Spherical&) override { return 0; }
    Vector2 PhiPartialsImpl(const Spherical& p) override { return {0, YPhiImpl(p)}; }
    Vector2 LambdaPartialsImpl(const Spherical&) override { return {1, 0}; }
    FirstOrder PartialsImpl(const Spherical& p) override { return {{0, YPhiImpl(p)}, {1, 0}}; }

private:
    double fE;
    double fKPrimeSquared;
};

class PlateCarreeDescriptor final : public ProjectionDescriptor {
public:
    PlateCarreeDescriptor();
};

// The geographic projection: its centre is fixed but for its longitude.
class GetGeographicDescriptor final : public ProjectionDescriptor {
public:
    GetGeographicDescriptor();
};

class UrmayevIIIDescriptor final : public ProjectionDescriptor {
public:
    UrmayevIIIDescriptor();
};

std::unique_ptr<IProjectionDescriptor> MakePlateCarreeDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeGeographicDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeUrmayevIIIDescriptor();
