#pragma once
// The rosette interruption: N equal lobes around each pole, each projected about its own central
// meridian and turned about the pole's image so that the lobes lie around the pole like petals.
// The southern lobes either mirror the northern ones across the equator's image (symmetric) or
// lie around the south pole's own image. The scheme fixes the centre at (0, 0).

#include "evaluation/full/Interceptors.h"
#include "evaluation/interruption/IInterruption.h"

#include <cstdint>
#include <memory>

class PersistIStream;
class PersistOStream;

namespace IInterruption {

class Rosette final : public Base {
public:
    static constexpr const char* kClassID = "IInterruption::Rosette";
    static constexpr std::uint32_t kVersion = 0x3000002;
    // The earlier form stored the count alone; such rosettes are symmetric.
    static constexpr std::uint32_t kCountOnlyVersion = 0x3000001;
    static constexpr std::uint32_t kMinLobes = 2;
    static constexpr std::uint32_t kMaxLobes = 45;

    // A count outside 2 to 45 throws Error 2.
    Rosette(std::uint32_t lobeCount, bool symmetric);
    // Reads what Persist writes (after the class identifier), or the count-only form. A stored
    // count outside 2 to 45 throws Error 2: no rosette of another count can be made.
    explicit Rosette(PersistIStream& stream);

    // Version word 0x3000002, the count as u16 (tag 8), the symmetric flag (tag 15).
    void Persist(PersistOStream& stream) const override;
    std::shared_ptr<ForwardInterceptor> MakeForwardInterceptor(const IProjection& projectionClass) const override;
    std::shared_ptr<Base> Clone() const override { return std::make_shared<Rosette>(*this); }
    // Two closed paths, north and south: for each lobe its two edge meridians from the pole to
    // 64 * 2^-53 rad short of the equator and the parallel there between them, the curves kept
    // that far inside the lobe.
    IProjection::Boundary BuildBoundary(const ForwardTransformation& projection) const override;
    // Writes (0, 0, 0); true.
    bool GetFixedCenter(ProjectionCenter& center) const override;
    ClassID GetName() const override { return kClassID; }
    // Another Rosette with the same count and flag.
    bool IsSameKind(const Base& other) const override;

    virtual std::uint32_t GetLobeCount() const { return fLobeCount; }
    virtual bool IsSymmetric() const { return fSymmetric; }

private:
    std::uint32_t fLobeCount;
    bool fSymmetric;
};

// A new Rosette; a count outside 2 to 45 throws Error 2 ("IInterruption: Gore count must be
// between 2 and 45") and makes nothing.
std::shared_ptr<Base> MakeRosette(std::uint32_t lobeCount, bool symmetric);

// The rosette's interceptor for one projection class. Lobe k is the longitude interval
// [-h, h) about its central meridian k * 2h (h = pi / N); a point at a lobe's east edge belongs
// to the next lobe east. Allocation-free per point; safe on any number of threads.
class RosetteFunc final : public ForwardInterceptor {
public:
    // Takes the images of the poles and of (0, 0) from the class. The count lies in 2 to 45.
    RosetteFunc(const ForwardTransformation& projectionClass, std::uint32_t lobeCount, bool symmetric);

    // (latitude, longitude relative to its lobe's central meridian, 0) with wrap count 0; a
    // symmetric rosette also negates a southern latitude. An invalid point gives (NaN, NaN, 0).
    // The equator is northern.
    Spherical MapToLobe(const Spherical& point) const override;
    // The class's image of the mapped point turned about the pole's image by the lobe's central
    // longitude (counterclockwise for eastern lobes; the opposite way about the south pole's
    // image); a symmetric rosette then mirrors southern points across the horizontal line
    // through the image of (0, 0). (NaN, NaN) for an invalid point.
    Vector2 Forward(const Spherical& point, const ForwardTransformation& projectionClass) const override;
    std::unique_ptr<ForwardInterceptor> Clone() const override { return std::make_unique<RosetteFunc>(*this); }
    bool AltersProperties() const override { return false; }
    bool IsMirrored() const override { return false; }

private:
    struct Placement {
        Spherical point;  // as the class sees it
        double shift;     // the lobe's central longitude
        bool southern;
    };
    Placement Place(const Spherical& point) const noexcept;

    bool fSymmetric;
    double fHalfWidth;  // half a lobe, radians
    Vector2 fNorthPole;
    Vector2 fOrigin;
    Vector2 fSouthPole;
};

}  // namespace IInterruption
