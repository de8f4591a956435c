#pragma once
// The parameter kinds that hold one double: the angles in degrees (degrees, latitude, longitude,
// arc distance), the angle in radians, and the real number. Kind part of each: the filter, then
// the double.

#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ProjectionParameterValue.h"

// What the four kinds in degrees share; they differ only in identity. Text form: degrees,
// minutes and seconds (lum::Degrees::FormatDMS) with the given decimals of the seconds. A value
// read from a stream is not handed to the filter's AfterRead.
class DegreesAngleParameterValue : public FilteredParameterValue<ScalarParameterValue, DegreesFilter> {
public:
    // Blanks, an optional U+00AE, then an angle as ParseDegrees reads it, set directly (not
    // filtered).
    bool Parse(ParserString& text) override;
    UTF8String FormatWithPrecision(std::uint8_t decimals) const override;
    // ParseDegrees over the whole text (no mark), then the filter.
    bool ParseText(const UTF8String& text) override;
    UTF8String FormatWithPrecisionAndMode(std::uint8_t decimals, bool grouping) const override;
    double GetValue() const override { return fValue; }
    bool SetValue(double value) override;
    // The doubles compare exactly (NaN equals nothing).
    bool Equals(const ProjectionParameterValue& other) const override;
    void Persist(PersistOStream& stream) const override;

protected:
    DegreesAngleParameterValue(std::int32_t kind, UTF8String label, double degrees, std::shared_ptr<const DegreesFilter> filter)
        : FilteredParameterValue(kind, std::move(label), std::move(filter)), fValue(degrees) {}
    DegreesAngleParameterValue(const DegreesAngleParameterValue&) = default;
    explicit DegreesAngleParameterValue(PersistIStream& stream);

private:
    double fValue;
};

// Kind 9, an angle in degrees.
class DegreesParameterValue : public DegreesAngleParameterValue {
public:
    static constexpr const char* kClassID = "DegreesParameterValue";
    DegreesParameterValue(UTF8String label, double degrees)
        : DegreesParameterValue(std::move(label), degrees, std::make_shared<DegreesFilter>()) {}
    DegreesParameterValue(UTF8String label, double degrees, std::shared_ptr<const DegreesFilter> filter)
        : DegreesAngleParameterValue(kDegrees, std::move(label), degrees, std::move(filter)) {}
    DegreesParameterValue(const DegreesParameterValue&) = default;
    explicit DegreesParameterValue(PersistIStream& stream) : DegreesAngleParameterValue(stream) {}

    ClassID GetClassID() const override { return kClassID; }
    UTF8String XmlTypeName() const override { return UTF8String("degrees"); }
    std::shared_ptr<ProjectionParameterValue> Clone() const override { return std::make_shared<DegreesParameterValue>(*this); }
};

// Kind 11, a latitude in degrees.
class LatitudeParameterValue : public DegreesAngleParameterValue {
public:
    static constexpr const char* kClassID = "LatitudeParameterValue";
    explicit LatitudeParameterValue(UTF8String label) : LatitudeParameterValue(std::move(label), 0) {}
    LatitudeParameterValue(UTF8String label, double degrees)
        : LatitudeParameterValue(std::move(label), degrees, std::make_shared<DegreesFilter>()) {}
    LatitudeParameterValue(UTF8String label, double degrees, std::shared_ptr<const DegreesFilter> filter)
        : DegreesAngleParameterValue(kLatitude, std::move(label), degrees, std::move(filter)) {}
    LatitudeParameterValue(const LatitudeParameterValue&) = default;
    explicit LatitudeParameterValue(PersistIStream& stream) : DegreesAngleParameterValue(stream) {}

    ClassID GetClassID() const override { return kClassID; }
    UTF8String XmlTypeName() const override { return UTF8String("latitude"); }
    std::shared_ptr<ProjectionParameterValue> Clone() const override { return std::make_shared<LatitudeParameterValue>(*this); }
};

// Kind 12, a longitude in degrees.
class LongitudeParameterValue : public DegreesAngleParameterValue {
public:
    static constexpr const char* kClassID = "LongitudeParameterValue";
    LongitudeParameterValue(UTF8String label, double degrees)
        : LongitudeParameterValue(std::move(label), degrees, std::make_shared<DegreesFilter>()) {}
    LongitudeParameterValue(UTF8String label, double degrees, std::shared_ptr<const DegreesFilter> filter)
        : DegreesAngleParameterValue(kLongitude, std::move(label), degrees, std::move(filter)) {}
    LongitudeParameterValue(const LongitudeParameterValue&) = default;
    explicit LongitudeParameterValue(PersistIStream& stream) : DegreesAngleParameterValue(stream) {}

    ClassID GetClassID() const override { return kClassID; }
    UTF8String XmlTypeName() const override { return UTF8String("longitude"); }
    std::shared_ptr<ProjectionParameterValue> Clone() const override { return std::make_shared<LongitudeParameterValue>(*this); }
};

// Kind 3, a distance as degrees of arc.
class ArcDistanceParameterValue : public DegreesAngleParameterValue {
public:
    static constexpr const char* kClassID = "ArcDistanceParameterValue";
    ArcDistanceParameterValue(UTF8String label, double degrees)
        : ArcDistanceParameterValue(std::move(label), degrees, std::make_shared<DegreesFilter>()) {}
    ArcDistanceParameterValue(UTF8String label, double degrees, std::shared_ptr<const DegreesFilter> filter)
        : DegreesAngleParameterValue(kArcDistance, std::move(label), degrees, std::move(filter)) {}
    ArcDistanceParameterValue(const ArcDistanceParameterValue&) = default;
    explicit ArcDistanceParameterValue(PersistIStream& stream) : DegreesAngleParameterValue(stream) {}

    ClassID GetClassID() const override { return kClassID; }
    UTF8String XmlTypeName() const override { return UTF8String("arc_distance"); }
    std::shared_ptr<ProjectionParameterValue> Clone() const override { return std::make_shared<ArcDistanceParameterValue>(*this); }
};

// Kind 10, an angle in radians. Text form: the number fixed-point with the given decimals, then
// the mark U+00AE ("0.5®"). A value read from a stream is not handed to AfterRead.
class RadiansParameterValue : public FilteredParameterValue<ScalarParameterValue, RadiansFilter> {
public:
    static constexpr const char* kClassID = "RadiansParameterValue";
    RadiansParameterValue(UTF8String label, double radians)
        : RadiansParameterValue(std::move(label), radians, std::make_shared<RadiansFilter>()) {}
    RadiansParameterValue(UTF8String label, double radians, std::shared_ptr<const RadiansFilter> filter)
        : FilteredParameterValue(kRadians, std::move(label), std::move(filter)), fValue(radians) {}
    RadiansParameterValue(const RadiansParameterValue&) = default;
    explicit RadiansParameterValue(PersistIStream& stream);

    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    // Blanks, then radians marked by U+00AE, before the number or right after a plain number
    // ("®0.5", "0.5®"; "***" is NaN); otherwise an angle in degrees as ParseDegrees reads it,
    // converted to radians. Set directly (not filtered).
    bool Parse(ParserString& text) override;
    UTF8String XmlTypeName() const override { return UTF8String("radians"); }
    std::shared_ptr<ProjectionParameterValue> Clone() const override { return std::make_shared<RadiansParameterValue>(*this); }
    bool Equals(const ProjectionParameterValue& other) const override;

    UTF8String FormatWithPrecision(std::uint8_t decimals) const override;
    // A plain number in radians over the whole text (no mark, no degrees), then the filter.
    bool ParseText(const UTF8String& text) override;
    // The number without the mark.
    UTF8String FormatWithPrecisionAndMode(std::uint8_t decimals, bool grouping) const override;
    double GetValue() const override { return fValue; }
    bool SetValue(double value) override;

private:
    double fValue;
};

// Kind 8, a real number. Text form: fixed-point with the given decimals, trailing zeros removed,
// "," between groups of three integer digits, "***" for NaN. A value read from a stream is handed
// to the filter's AfterRead.
class RealParameterValue : public FilteredParameterValue<ScalarParameterValue, RealFilter> {
public:
    static constexpr const char* kClassID = "RealParameterValue";
    // 0, with a new RealFilter.
    explicit RealParameterValue(UTF8String label) : RealParameterValue(std::move(label), 0) {}
    RealParameterValue(UTF8String label, double value)
        : RealParameterValue(std::move(label), value, std::make_shared<RealFilter>()) {}
    RealParameterValue(UTF8String label, double value, std::shared_ptr<const RealFilter> filter)
        : FilteredParameterValue(kReal, std::move(label), std::move(filter)), fValue(value) {}
    RealParameterValue(const RealParameterValue&) = default;
    explicit RealParameterValue(PersistIStream& stream);

    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    // ParserString::ParseDouble: a number other than NaN becomes the value directly (not
    // filtered); "***" succeeds and leaves the value; anything else fails and leaves it.
    bool Parse(ParserString& text) override;
    UTF8String XmlTypeName() const override { return UTF8String("real"); }
    std::shared_ptr<ProjectionParameterValue> Clone() const override { return std::make_shared<RealParameterValue>(*this); }
    bool Equals(const ProjectionParameterValue& other) const override;

    UTF8String FormatWithPrecision(std::uint8_t decimals) const override;
    // ParserString::ParseDouble over the whole text, then the filter.
    bool ParseText(const UTF8String& text) override;
    UTF8String FormatWithPrecisionAndMode(std::uint8_t decimals, bool grouping) const override;
    double GetValue() const override { return fValue; }
    bool SetValue(double value) override { return fFilter->Filter(value, fValue); }

private:
    double fValue;
};
