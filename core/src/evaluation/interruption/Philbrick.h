#pragma once
// The Philbrick interruption, one fixed scheme: north of 35 degrees the map splits along the
// prime meridian into lobes centred on 20 W and 20 E; in the south two lobes centred on 90 W and
// 90 E are cut out along staircase seams defined in a rotated frame whose origin lies at
// (55 N, 20 E) of the coordinates the interceptor receives. The scheme fixes the centre at
// (55 N, 20 E).
//
// The outline splits two meridians at the junction latitude of the Philbrick Sinu-Mollweide
// projection, which that projection's family supplies: it installs a provider at start-up.

#include "boundaries/transforms/SphericalTransform.h"
#include "evaluation/full/Interceptors.h"
#include "evaluation/interruption/IInterruption.h"

#include <memory>

class PersistIStream;
class PersistOStream;

namespace IInterruption {

class Philbrick final : public Base {
public:
    static constexpr const char* kClassID = "IInterruption::Philbrick";

    // The junction latitude J of the Philbrick Sinu-Mollweide projection: radians, positive.
    using JunctionLatitudeProvider = double (*)();
    // Installs the provider the outline asks for J (an empty one removes it) and returns the one
    // installed before. Meant for start-up; safe to call from any thread.
    static JunctionLatitudeProvider InstallJunctionLatitudeProvider(JunctionLatitudeProvider provider) noexcept;

    Philbrick();
    // Reads what Persist writes (after the class identifier) and builds the rotations.
    explicit Philbrick(PersistIStream& stream);

    // The version word 0x3000000 alone: the rotations are fixed.
    void Persist(PersistOStream& stream) const override;
    std::shared_ptr<ForwardInterceptor> MakeForwardInterceptor(const IProjection& projectionClass) const override;
    // Shares the rotations.
    std::shared_ptr<Base> Clone() const override { return std::make_shared<Philbrick>(*this); }
    // One closed path of 56 curves: over the north around the 35-degree cut, along both sides of
    // the south-east seam, past the south pole, and along both sides of the south-west seam;
    // seams are traced 1e-8 degree to either side. Without an installed junction-latitude
    // provider it throws Formatting::Exception.
    IProjection::Boundary BuildBoundary(const ForwardTransformation& projection) const override;
    // Writes (55, 20, 0) in degrees; true.
    bool GetFixedCenter(ProjectionCenter& center) const override;
    ClassID GetName() const override { return kClassID; }
    // Every Philbrick is of the same kind.
    bool IsSameKind(const Base& other) const override;

    // From the rotated frame to the coordinates the interceptor receives ((0, 0) goes to
    // (55 N, 20 E)), and back.
    const SharedSphericalTransform& GetFromRotated() const noexcept { return fFromRotated; }
    const SharedSphericalTransform& GetToRotated() const noexcept { return fToRotated; }

private:
    SharedSphericalTransform fFromRotated;
    SharedSphericalTransform fToRotated;
};

std::shared_ptr<Base> MakePhilbrick();

// The Philbrick scheme's interceptor for one projection class. Each lobe's longitudes are moved
// to its central meridian and its images shifted in x so that the northern lobes meet the rest
// at 35 degrees on their central meridians and the southern ones at the seams' top, latitude
// GetSouthLimit(). Nothing is validated: an invalid point passes to the class unchanged, and a
// shifted longitude is not wrapped. Allocation-free per point; safe on any number of threads.
class PhilbrickInterceptor final : public ForwardInterceptor {
public:
    explicit PhilbrickInterceptor(const ForwardTransformation& projectionClass);

    // The point (all members) with its longitude moved by its lobe's shift.
    Spherical MapToLobe(const Spherical& point) const override;
    // The class's image of the mapped point with the lobe's x offset added.
    Vector2 Forward(const Spherical& point, const ForwardTransformation& projectionClass) const override;
    // Shares the rotations.
    std::unique_ptr<ForwardInterceptor> Clone() const override { return std::make_unique<PhilbrickInterceptor>(*this); }
    bool AltersProperties() const override { return false; }
    bool IsMirrored() const override { return false; }

    // The latitude (radians) of the rotated frame's point (10, 90) in degrees: the southern
    // lobes lie south of it.
    double GetSouthLimit() const noexcept { return fSouthLimit; }

private:
    enum Lobe { kNorthWest, kNorthEast, kSouthWest, kSouthEast, kLobes, kNoLobe = kLobes };
    Lobe LobeOf(const Spherical& point) const noexcept;

    SharedSphericalTransform fFromRotated;
    SharedSphericalTransform fToRotated;
    double fSouthLimit;
    double fOffsets[kLobes];
};

}  // namespace IInterruption
