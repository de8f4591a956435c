#pragma once
// The parameter kinds that hold a point: a point on the sphere in degrees and a plane point.

#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ProjectionParameterValue.h"

#include <utility>

// Kind 4, a point on the sphere in degrees. Text form: SphericalDegrees::ToString, "(" latitude
// ", " longitude ")" in degrees, minutes and seconds with hemisphere letters. Kind part: the
// filter, the latitude and the longitude; the height is not stored and reads back as 0. A value
// read from a stream is not handed to AfterRead.
class SphericalPointParameterValue : public FilteredParameterValue<ProjectionParameterValue, SphericalFilter> {
public:
    static constexpr const char* kClassID = "SphericalPointParameterValue";
    SphericalPointParameterValue(UTF8String label, const SphericalDegrees& point)
        : FilteredParameterValue(kSphericalPoint, std::move(label), std::make_shared<SphericalFilter>()), fValue(point) {}
    SphericalPointParameterValue(const SphericalPointParameterValue&) = default;
    explicit SphericalPointParameterValue(PersistIStream& stream);

    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    // SphericalDegrees::Parse straight into the point (not filtered; the height stays).
    bool Parse(ParserString& text) override;
    UTF8String XmlTypeName() const override { return UTF8String("spherical_point"); }
    std::shared_ptr<ProjectionParameterValue> Clone() const override { return std::make_shared<SphericalPointParameterValue>(*this); }
    // SphericalPoint::Equals: equal heights and latitudes, longitudes equal after wrapping.
    bool Equals(const ProjectionParameterValue& other) const override;

    // A latitude text (Parsing::Latitude) and a longitude text (Parsing::Longitude), each whole
    // but for blanks, into a point of height 0, then the filter.
    bool ParseText(const UTF8String& latitude, const UTF8String& longitude);
    // Formatting::Latitude and Formatting::Longitude of the point with `decimals` decimals.
    std::pair<UTF8String, UTF8String> FormatParts(std::uint8_t decimals) const;
    const SphericalDegrees& GetValue() const { return fValue; }
    bool SetValue(const SphericalDegrees& point) { return fFilter->Filter(point, fValue); }

protected:
    UTF8String FormatWithDecimals(std::uint8_t decimals) const override;

private:
    SphericalDegrees fValue;
};

// Kind 13, a plane point. Text form "[" x ", " y "]", both fixed-point with the given decimals
// and no grouping. Kind part: the filter, x and y. A value read from a stream is handed to the
// filter's AfterRead.
class CartesianParameterValue : public FilteredParameterValue<ProjectionParameterValue, CartesianFilter> {
public:
    static constexpr const char* kClassID = "CartesianParameterValue";
    CartesianParameterValue(UTF8String label, Vector2 point)
        : CartesianParameterValue(std::move(label), point, std::make_shared<CartesianFilter>()) {}
    CartesianParameterValue(UTF8String label, Vector2 point, std::shared_ptr<const CartesianFilter> filter)
        : FilteredParameterValue(kCartesian, std::move(label), std::move(filter)), fValue(point) {}
    CartesianParameterValue(const CartesianParameterValue&) = default;
    explicit CartesianParameterValue(PersistIStream& stream);

    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    // Blanks, "[", a number, ",", a number, "]" (blanks allowed before each part), read straight
    // into the point (not filtered). On any failure the point and the cursor stay as they were.
    bool Parse(ParserString& text) override;
    UTF8String XmlTypeName() const override { return UTF8String("cartesian"); }
    std::shared_ptr<ProjectionParameterValue> Clone() const override { return std::make_shared<CartesianParameterValue>(*this); }
    // Both coordinates equal (NaN equals nothing).
    bool Equals(const ProjectionParameterValue& other) const override;

    UTF8String FormatWithPrecision(std::uint8_t decimals) const;
    // Two numbers (ParserString::ParseDouble), each text whole but for blanks, then the filter.
    bool ParseText(const UTF8String& x, const UTF8String& y);
    // Both numbers fixed-point with `decimals` decimals and thousands grouping.
    std::pair<UTF8String, UTF8String> FormatParts(std::uint8_t decimals) const;
    Vector2 GetValue() const { return fValue; }
    bool SetValue(Vector2 point) { return fFilter->Filter(point, fValue); }

protected:
    UTF8String FormatWithDecimals(std::uint8_t decimals) const override { return FormatWithPrecision(decimals); }

private:
    Vector2 fValue;
};
