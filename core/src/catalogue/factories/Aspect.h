#pragma once
// What a projection factory says of its aspect: which centre the aspect imposes on the centre a
// user asks for (Aspect, CustomAspect, ParametricAspect), and which datums its formulas accept
// (AspectDatum, CustomAspectDatum). Made once, when the registry builds its descriptors, and only
// read afterwards. Angles are radians.

#include "projectionbase/ProjectionCenter.h"

#include <cstdint>
#include <memory>

class Datum;
class ParametricCenter;
class ProjectionParameterArray;

// The datum requirement of an aspect: 0 the formulas are spherical, 1 ellipsoidal, 2 one
// particular datum (CustomAspectDatum only).
class AspectDatum {
public:
    static constexpr std::int32_t kSphere = 0;
    static constexpr std::int32_t kEllipsoid = 1;
    static constexpr std::int32_t kCustom = 2;

    explicit AspectDatum(std::int32_t kind) noexcept : fKind(kind) {}
    AspectDatum(const AspectDatum&) = default;
    AspectDatum& operator=(const AspectDatum&) = delete;

    // Same class, same code; a custom requirement's clone shares the held datum.
    virtual std::unique_ptr<AspectDatum> Clone() const { return std::make_unique<AspectDatum>(*this); }
    // A new datum the aspect works on: a copy of `source` for code 0, and for code 1 when
    // `source` is an ellipsoid; the built-in "WGS 84" (no transformation) otherwise.
    virtual std::shared_ptr<Datum> MakeDatum(const Datum& source) const;
    // Code 0: a sphere; code 1: an ellipsoid; any other code of this class: nothing.
    virtual bool Accepts(const Datum& datum) const;
    virtual std::int32_t GetKind() const { return fKind; }
    // The same code.
    virtual bool Equals(const AspectDatum& other) const { return fKind == other.GetKind(); }
    virtual bool NotEquals(const AspectDatum& other) const { return !Equals(other); }
    virtual ~AspectDatum() = default;

private:
    std::int32_t fKind;
};

// The requirement of an aspect that works on one datum only.
class CustomAspectDatum final : public AspectDatum {
public:
    explicit CustomAspectDatum(std::shared_ptr<const Datum> datum) noexcept : AspectDatum(kCustom), fDatum(std::move(datum)) {}
    CustomAspectDatum(const CustomAspectDatum&) = default;

    std::unique_ptr<AspectDatum> Clone() const override { return std::make_unique<CustomAspectDatum>(*this); }
    // A copy of the held datum, whatever `source` is.
    std::shared_ptr<Datum> MakeDatum(const Datum& source) const override;
    // The held datum equals `datum` (Datum::Equals).
    bool Accepts(const Datum& datum) const override;
    // Both custom, with equal held datums.
    bool Equals(const AspectDatum& other) const override;
    std::shared_ptr<const Datum> GetDatum() const { return fDatum; }

private:
    std::shared_ptr<const Datum> fDatum;
};

// The kind of an aspect and its datum requirement, which it owns alone: every constructor, the
// copy constructor included, keeps a clone of the requirement it is given.
class Aspect {
public:
    static constexpr std::int32_t kPolar = 0;
    static constexpr std::int32_t kEquatorial = 1;
    static constexpr std::int32_t kTransverse = 2;
    static constexpr std::int32_t kOblique = 3;
    static constexpr std::int32_t kFullyOblique = 4;
    static constexpr std::int32_t kCustom = 5;
    static constexpr std::int32_t kParametric = 6;

    Aspect(std::int32_t kind, const AspectDatum& requirement) : fKind(kind), fRequirement(requirement.Clone()) {}
    Aspect(const Aspect& other) : fKind(other.fKind), fRequirement(other.fRequirement->Clone()) {}
    Aspect& operator=(const Aspect&) = delete;
    virtual ~Aspect() = default;

    // The requirement's MakeDatum.
    virtual std::shared_ptr<Datum> MakeDatum(const Datum& source) const { return fRequirement->MakeDatum(source); }
    // The centre the aspect imposes on `user`: polar (pi/2, 0, 0), equatorial (0, 0, 0),
    // transverse (0, 0, pi/2), oblique (lat, lon, 0), fully oblique `user` itself; three NaN for
    // any other kind. The parameters count only for a parametric aspect.
    virtual ProjectionCenter GetCenter(const ProjectionCenter& user, const ProjectionParameterArray& parameters) const;
    virtual std::int32_t GetKind() const { return fKind; }
    virtual std::shared_ptr<const AspectDatum> GetAspectDatum() const { return fRequirement; }
    // The same kind and the very same requirement object (so a clone is not equal).
    virtual bool Equals(const Aspect& other) const;
    virtual bool NotEquals(const Aspect& other) const { return !Equals(other); }
    virtual std::shared_ptr<Aspect> Clone() const { return std::make_shared<Aspect>(*this); }

private:
    std::int32_t fKind;
    std::shared_ptr<const AspectDatum> fRequirement;
};

// Kind 5: a centre fixed at construction, whatever the user asks for.
class CustomAspect final : public Aspect {
public:
    CustomAspect(const ProjectionCenter& center, const AspectDatum& requirement)
        : Aspect(kCustom, requirement), fCenter(center) {}
    CustomAspect(const CustomAspect&) = default;

    ProjectionCenter GetCenter(const ProjectionCenter&, const ProjectionParameterArray&) const override { return fCenter; }
    // Both custom, the same kind and requirement object, and equal centres.
    bool Equals(const Aspect& other) const override;
    std::shared_ptr<Aspect> Clone() const override { return std::make_shared<CustomAspect>(*this); }

private:
    ProjectionCenter fCenter;
};

// Kind 6: the centre computed from the parameters by the factory's centre function. A copy
// shares the function and the default parameters with its source.
class ParametricAspect final : public Aspect {
public:
    ParametricAspect(std::shared_ptr<const ParametricCenter> center, std::shared_ptr<const ProjectionParameterArray> defaults,
                     const AspectDatum& requirement)
        : Aspect(kParametric, requirement), fDefaults(std::move(defaults)), fCenter(std::move(center)) {}
    ParametricAspect(const ParametricAspect&) = default;

    // The centre function's answer for `parameters`; the user centre is ignored.
    ProjectionCenter GetCenter(const ProjectionCenter& user, const ProjectionParameterArray& parameters) const override;
    // Both parametric, the same kind, and equal default parameter arrays.
    bool Equals(const Aspect& other) const override;
    std::shared_ptr<Aspect> Clone() const override { return std::make_shared<ParametricAspect>(*this); }

private:
    std::shared_ptr<const ProjectionParameterArray> fDefaults;
    std::shared_ptr<const ParametricCenter> fCenter;
};
