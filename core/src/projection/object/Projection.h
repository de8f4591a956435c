#pragma once
// The base of every aspect class of every projection family: the object that one factory makes
// for one aspect of one projection, with a datum, a centre, a second centre, a parameter array
// and a flag byte. An aspect class supplies the forward mapping (ForwardImpl), its outline
// (BuildBoundary) and its copy (Clone); where it has no closed-form inverse it leaves InverseImpl
// alone and is inverted numerically, from the density tree it shares with its copies.
//
// Flag byte: bit 0 a closed-form inverse, bit 1 the second property flag, bit 2 conformal, bit 3
// equal-area, bit 4 equidistant (e.g. 19 plate carree, 11 sinusoidal, 9 spherical cylindric
// equal-area, 8 its ellipsoidal aspect, 7 spherical Mercator, 5 ellipsoidal Mercator).
//
// Immutable after construction but for three lazily made members, each made once under its own
// lock: the numeric inverter, the analyzer and the shared sample. Every operation may run on
// several threads at once; numeric inverses on one object wait for each other, copies never do.

#include "projection/object/IProjection.h"
#include "projection/object/ProjectionShared.h"
#include "runtime/threads/RunOnce.h"

#include <cstdint>
#include <memory>
#include <mutex>

class Projection : public virtual IProjection {
public:
    // Every projection object reports this version.
    static constexpr std::uint16_t kVersion = 0x300;

    enum Flags : std::uint8_t {
        kHasInverse = 1,
        kFlag1 = 2,
        kConformal = 4,
        kEqualArea = 8,
        kEquidistant = 16,
    };

    ~Projection() override = default;
    Projection& operator=(const Projection&) = delete;

    // The aspect class's ForwardImpl.
    Vector2 Forward(const Spherical& point) const final { return ForwardImpl(point); }
    // The aspect class's InverseImpl (numeric unless the class has a closed form).
    Spherical Inverse(const Vector2& point) const final { return InverseImpl(point); }

    std::uint16_t GetVersion() const override { return kVersion; }
    bool HasInverse() const override { return (fFlags & kHasInverse) != 0; }
    bool HasFlag1() const override { return (fFlags & kFlag1) != 0; }
    bool IsConformal() const override { return (fFlags & kConformal) != 0; }
    bool IsEqualArea() const override { return (fFlags & kEqualArea) != 0; }
    bool IsEquidistant() const override { return (fFlags & kEquidistant) != 0; }
    std::shared_ptr<const Datum> GetDatum() const override { return fDatum; }
    const ProjectionCenter& GetCenter2() const override { return fCenter2; }
    const ProjectionCenter& GetCenter() const override { return fCenter; }
    std::shared_ptr<const ProjectionParameterArray> GetParameters() const override { return fParameters; }
    Boundary GetBoundary() const override { return fBoundary; }
    const void* GetAuxiliary() const override { return nullptr; }
    bool IsInverseDefined(const Vector2& point) const override;
    bool IsForwardDefined(const Spherical& point) const override;
    // Made once under the object's lock.
    std::shared_ptr<IProjectionAnalyzer> GetAnalyzer() const override;

    std::uint8_t GetFlags() const noexcept { return fFlags; }
    // The state this object shares with its copies.
    const std::shared_ptr<ProjectionShared>& GetShared() const noexcept { return fShared; }

    // The standard outlines of world maps, each one closed path of meridians and parallels of
    // `projection` (the eastern meridian lies at E8 = pi - 8 * 2^-53 or E4 = pi - 4 * 2^-53,
    // just inside pi). A curve that does not start where the previous one ended throws
    // IPlanePath::Error 0, as MakeOutlinePointPoles does for a map whose poles are lines.
    // Meridians -pi and E8: poles that are points.
    static Boundary MakeOutlinePointPoles(const ForwardTransformation& projection);
    // Meridian -pi, the north pole line eastward, meridian E8, the south pole line westward.
    static Boundary MakeOutlineLinePoles(const ForwardTransformation& projection);
    // North pole a point, south pole a line.
    static Boundary MakeOutlineSouthLine(const ForwardTransformation& projection);
    // North pole a line (to pi exactly, the meridian at E4), south pole a point.
    static Boundary MakeOutlineNorthLine(const ForwardTransformation& projection);
    // The south pole's parallel from 180 to -180 degrees westward: the outline of polar aspects
    // that show the whole globe out to the far pole.
    static Boundary MakeOutlineSouthCircle(const ForwardTransformation& projection);

protected:
    // Shares the datum and the parameters, copies both centres and the flag byte; the outline is
    // empty until the aspect class's constructor stores one.
    Projection(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
               std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags);
    // Shares datum, parameters, outline (until the aspect class rebuilds it) and, through a
    // client, the source's sample; starts without an inverter or an analyzer.
    Projection(const Projection& source);

    // Makes the analyzer GetAnalyzer keeps: CreateAnalyzer's.
    virtual std::shared_ptr<IProjectionAnalyzer> MakeAnalyzer() const { return CreateAnalyzer(); }
    virtual Vector2 ForwardImpl(const Spherical& point) const = 0;
    // The numeric inverse: the inverter is built on the first call (again on the next call when
    // the build throws) and then serves every call.
    virtual Spherical InverseImpl(const Vector2& point) const;
    // Stores the outline with StoreBoundary; every aspect class's constructors end by calling it.
    virtual void BuildBoundary() = 0;
    // The generic analyzer over this projection and the datum's squared eccentricity.
    virtual std::shared_ptr<IProjectionAnalyzer> CreateAnalyzer() const;
    // A TransformationInverter over this projection, starting from the shared sample's tree.
    virtual void BuildInverter() const;

    void StoreBoundary(Boundary boundary) noexcept { fBoundary = std::move(boundary); }

private:
    std::shared_ptr<const Datum> fDatum;
    ProjectionCenter fCenter;
    ProjectionCenter fCenter2;
    std::shared_ptr<const ProjectionParameterArray> fParameters;
    std::uint8_t fFlags;
    std::shared_ptr<ProjectionShared> fShared;
    Boundary fBoundary;
    mutable std::mutex fAnalyzerLock;
    mutable std::shared_ptr<IProjectionAnalyzer> fAnalyzer;
    mutable OnceFlag fInverterOnce;
    mutable std::shared_ptr<InverseTransformation> fInverter;
};
