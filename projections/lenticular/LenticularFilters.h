#pragma once
// The parameter filters of the lenticular family, stored in documents under their identifiers.
// Each accepts a closed range (NaN never) and stores its default in place of a value outside it.
// The two Vessik filters carry their three numbers, which they store after the version word.

#include "projection/parameters/FamilyFilter.h"

// The fitting factor W of the Briesemeister and Eckert-Greifendorff projections: [0, 0.5], else
// 0.25. Body: the version word 0x3000000.
class EckertFittingFilter : public FamilyFilter<EckertFittingFilter, RealFilter> {
public:
    static constexpr const char* kClassID = "EckertFittingFilter";
    EckertFittingFilter() = default;
    explicit EckertFittingFilter(PersistIStream& stream) : FamilyFilter(stream) {}

    bool IsValid(const double& proposed) const override { return proposed >= 0 && proposed <= 0.5; }
    bool Filter(const double& proposed, double& stored) const override {
        const bool valid = IsValid(proposed);
        stored = valid ? proposed : 0.25;
        return valid;
    }
};

// The parallel curvature W of the Hammer-based lenticular maps: [0, 1], else 0.25. Body: the
// version word 0x3000000.
class HammerFittingFilter : public FamilyFilter<HammerFittingFilter, RealFilter> {
public:
    static constexpr const char* kClassID = "HammerFittingFilter";
    HammerFittingFilter() = default;
    explicit HammerFittingFilter(PersistIStream& stream) : FamilyFilter(stream) {}

    bool IsValid(const double& proposed) const override { return proposed >= 0 && proposed <= 1; }
    bool Filter(const double& proposed, double& stored) const override {
        const bool valid = IsValid(proposed);
        stored = valid ? proposed : 0.25;
        return valid;
    }
};

// The fitting factor of the Vessik 1995 projection, with its lowest valid value, its default
// (the replacement of a refused value) and its highest valid value. Body: the version word
// 0x3000001, then minimum, default and maximum. A body with the version word 0x3000000 holds no
// numbers and reads as (0.963, 1.35, 2.0); every other word is refused.
class VessikFittingFilter : public FamilyFilter<VessikFittingFilter, RealFilter> {
public:
    static constexpr const char* kClassID = "VessikFittingFilter";
    static constexpr PersistObjectVersion kVersion = 0x3000001;
    static constexpr double kLegacyMinimum = 0.963;
    static constexpr double kLegacyDefault = 1.35;
    static constexpr double kLegacyMaximum = 2.0;

    VessikFittingFilter(double minimum, double defaultValue, double maximum)
        : fMinimum(minimum), fDefault(defaultValue), fMaximum(maximum) {}
    explicit VessikFittingFilter(PersistIStream& stream);
    void Persist(PersistOStream& stream) const override;

    bool IsValid(const double& proposed) const override { return proposed >= fMinimum && proposed <= fMaximum; }
    bool Filter(const double& proposed, double& stored) const override {
        const bool valid = IsValid(proposed);
        stored = valid ? proposed : fDefault;
        return valid;
    }
    // Another fitting filter of the same three numbers (a NaN number never compares equal).
    bool SameKind(const RealFilter& other) const override {
        const auto* o = dynamic_cast<const VessikFittingFilter*>(&other);
        return o && o->fMinimum == fMinimum && o->fMaximum == fMaximum && o->fDefault == fDefault;
    }

    double Minimum() const { return fMinimum; }
    double Default() const { return fDefault; }
    double Maximum() const { return fMaximum; }

private:
    double fMinimum;
    double fDefault;
    double fMaximum;
};

// The curvature latitude of the Vessik composites, in degrees, with its lowest and highest
// valid values and its default. Body: the version word 0x3000000, then minimum, maximum and
// default; any other word is refused.
class VessikCurvatureFilter : public FamilyFilter<VessikCurvatureFilter, DegreesFilter> {
public:
    static constexpr const char* kClassID = "VessikCurvatureFilter";

    VessikCurvatureFilter(double minimum, double maximum, double defaultValue)
        : fMinimum(minimum), fMaximum(maximum), fDefault(defaultValue) {}
    explicit VessikCurvatureFilter(PersistIStream& stream);
    void Persist(PersistOStream& stream) const override;

    bool IsValid(const lum::Degrees& proposed) const override { return proposed.ToScalar() >= fMinimum && proposed.ToScalar() <= fMaximum; }
    bool Filter(const lum::Degrees& proposed, lum::Degrees& stored) const override {
        const bool valid = IsValid(proposed);
        stored = valid ? proposed : lum::Degrees(fDefault);
        return valid;
    }

    double Minimum() const { return fMinimum; }
    double Maximum() const { return fMaximum; }
    double Default() const { return fDefault; }

private:
    double fMinimum;
    double fMaximum;
    double fDefault;
};
