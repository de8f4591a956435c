#pragma once
// The parameter filters of the lenticular family, stored in documents under their identifiers.
// Until the family's projections give them their ranges they accept and store as their base
// filters do. The two Vessik filters carry three numbers each, which they store after the version
// word.

#include "projection/parameters/FamilyFilter.h"

// The fitting factor W of the Briesemeister and Eckert-Greifendorff projections. Body: the version word 0x3000000.
class EckertFittingFilter : public FamilyFilter<EckertFittingFilter, RealFilter> {
public:
    static constexpr const char* kClassID = "EckertFittingFilter";
    EckertFittingFilter() = default;
    explicit EckertFittingFilter(PersistIStream& stream) : FamilyFilter(stream) {}
};

// The parallel curvature W of the Hammer-based lenticular maps. Body: the version word 0x3000000.
class HammerFittingFilter : public FamilyFilter<HammerFittingFilter, RealFilter> {
public:
    static constexpr const char* kClassID = "HammerFittingFilter";
    HammerFittingFilter() = default;
    explicit HammerFittingFilter(PersistIStream& stream) : FamilyFilter(stream) {}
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

    double Minimum() const { return fMinimum; }
    double Maximum() const { return fMaximum; }
    double Default() const { return fDefault; }

private:
    double fMinimum;
    double fMaximum;
    double fDefault;
};
