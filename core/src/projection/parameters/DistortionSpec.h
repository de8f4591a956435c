#pragma once
// How a map shows its distortion in colour: the measure, its mapping to colour, the number of
// gradations, the colour scheme and the limits of the measure. Holders share a spec and never
// change it while shared: they put a new or cloned spec in its place.
//
// Stored body: version word 0x3000002; measure (u16); mapping (u16); minimum and maximum angular
// (doubles, radians); minimum and maximum area (doubles); gradations (u16); colour scheme (u16).

#include "runtime/persist/IPersistable.h"

#include <cstdint>
#include <memory>

class DistortionSpec : public IPersistable {
public:
    static constexpr const char* kClassID = "DistortionSpec";
    static constexpr std::uint32_t kVersion = 0x3000002;

    enum Measure : std::int32_t { kAngular = 0, kAreal = 1, kMixed = 2, kScalar = 3 };
    enum Mapping : std::int32_t { kLinear = 0, kLogarithmic = 1, kFinitized = 2 };

    DistortionSpec(std::int32_t measure, std::int32_t mapping, std::uint16_t gradations, std::uint16_t colourScheme,
                   double minimumAngular, double maximumAngular, double minimumArea, double maximumArea)
        : fMeasure(measure), fMapping(mapping), fGradations(gradations), fColourScheme(colourScheme),
          fMinimumAngular(minimumAngular), fMaximumAngular(maximumAngular), fMinimumArea(minimumArea),
          fMaximumArea(maximumArea) {}
    DistortionSpec(const DistortionSpec&) = default;
    DistortionSpec& operator=(const DistortionSpec&) = delete;
    // Reads the body. A version word other than 0x3000002 raises the unexpected-version error. No
    // map offers the areal measure on a linear scale: a stored one reads back as the scalar
    // measure (the average scale factor) on that scale.
    explicit DistortionSpec(PersistIStream& stream);

    // What a new map starts with: the mixed measure, finitized, 17 gradations, green/magenta,
    // angular limits 0 and pi, area limits 1 and +infinity.
    static std::shared_ptr<DistortionSpec> NewMapDefault();

    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    std::shared_ptr<DistortionSpec> Clone() const { return std::make_shared<DistortionSpec>(*this); }
    // All eight fields equal; the limits compare as doubles, so a NaN limit makes specs unequal.
    bool Equals(const DistortionSpec& other) const;

    // 0 angular, 1 areal, 2 mixed, 3 scalar (average scale factor).
    std::int32_t GetMeasure() const { return fMeasure; }
    // 0 linear, 1 logarithmic (definite limits), 2 finitized (indefinite limits).
    std::int32_t GetMapping() const { return fMapping; }
    // Colour gradations of the graded measures (the mixed measure shows continuous tones).
    std::uint16_t GetGradations() const { return fGradations; }
    // 0 green/magenta, any other value blue/ochre.
    std::uint16_t GetColourScheme() const { return fColourScheme; }
    // The angular deformation's limits, radians.
    double GetMinimumAngular() const { return fMinimumAngular; }
    double GetMaximumAngular() const { return fMaximumAngular; }
    // The areal or scale-factor measure's limits; for the logarithmic and finitized mappings the
    // minimum is the pivot deemed free of distortion, and the finitized maximum is +infinity.
    double GetMinimumArea() const { return fMinimumArea; }
    double GetMaximumArea() const { return fMaximumArea; }

private:
    std::int32_t fMeasure;
    std::int32_t fMapping;
    std::uint16_t fGradations;
    std::uint16_t fColourScheme;
    double fMinimumAngular;
    double fMaximumAngular;
    double fMinimumArea;
    double fMaximumArea;
};
