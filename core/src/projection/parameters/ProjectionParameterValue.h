#pragma once
// A projection parameter: a labelled value of one kind (a standard parallel, a weight, a zone
// name, a choice of variant). Values are held by shared pointers, may be shared by several
// parameter arrays, and travel inside documents as their class identifier and their body:
//   common part: version word 0x3000000; the kind code (u16); the label (UTF8String form);
//   kind part:   version word 0x3000000; the kind's items (its filter first where it has one).
// Every version word must be 0x3000000 when read. Each kind has a text form of its own (Format
// and Parse); an assignment that the kind's filter refuses reports false and never throws.

#include "runtime/encoding/UTFString.h"
#include "runtime/persist/IPersistable.h"

#include <cstdint>
#include <memory>

class ParserString;

class ProjectionParameterValue : public IPersistable {
public:
    // The kind codes the constructors give. Nil and union values keep the code their stream
    // holds (or their creator gives); 0 and 15 are the codes no other kind uses.
    enum Kind : std::int32_t {
        kString = 1, kBoolean = 2, kArcDistance = 3, kSphericalPoint = 4, kCharacter = 5, kWhole = 6,
        kInteger = 7, kReal = 8, kDegrees = 9, kRadians = 10, kLatitude = 11, kLongitude = 12,
        kCartesian = 13, kEnumeration = 14, kStaticText = 16,
    };

    ProjectionParameterValue& operator=(const ProjectionParameterValue&) = delete;

    // Replaces the label (header and bytes).
    virtual void SetLabel(const UTF8String& label) { fLabel = label; }
    virtual UTF8String GetLabel() const { return fLabel; }
    // Reads the kind's text form at the cursor; on success the cursor stands after it. On failure
    // the cursor and the value stay as they were, unless the kind says otherwise.
    virtual bool Parse(ParserString& text) = 0;
    // The kind's text form. Kinds that show decimals use 12 of them, or as many as the leading
    // decimal digits of `format` say (none when it begins with no digit).
    UTF8String Format() const { return FormatWithDecimals(12); }
    UTF8String Format(const UTF8String& format) const { return FormatWithDecimals(DecimalsOf(format)); }
    virtual std::int32_t GetKind() const { return fKind; }
    // The kind's type name ("degrees", "enumeration", ...), header 0.
    virtual UTF8String XmlTypeName() const = 0;
    // A value of the same class, kind, label and value that shares this value's filter.
    virtual std::shared_ptr<ProjectionParameterValue> Clone() const = 0;
    // Equal when both are of the same class with the same kind code and their values are equal as
    // the kind compares them; labels and filters never count. Never throws.
    virtual bool Equals(const ProjectionParameterValue& other) const = 0;
    bool Differs(const ProjectionParameterValue& other) const { return !Equals(other); }

    // The number that the leading decimal digits of a format text give (at most 255); 0 when it
    // begins with no digit.
    static std::uint8_t DecimalsOf(const UTF8String& format);

protected:
    ProjectionParameterValue(std::int32_t kind, UTF8String label) : fKind(kind), fLabel(std::move(label)) {}
    ProjectionParameterValue(const ProjectionParameterValue&) = default;
    // Reads the common part and the kind's version word.
    explicit ProjectionParameterValue(PersistIStream& stream);

    // Writes the common part and the kind's version word; each kind's Persist starts with it.
    void PersistCommon(PersistOStream& stream) const;
    // The text form with `decimals` decimals where the kind shows any.
    virtual UTF8String FormatWithDecimals(std::uint8_t decimals) const = 0;
    // Whether `other` is of this value's class and has its kind code: the first test of Equals.
    bool SameClassAndKind(const ProjectionParameterValue& other) const;

private:
    std::int32_t fKind;
    UTF8String fLabel;
};

// The kinds whose value is one double: the angles (degrees, latitude, longitude, arc distance,
// radians) and the real kind.
class ScalarParameterValue : public ProjectionParameterValue {
public:
    // The text form with that many decimals; Format calls it.
    virtual UTF8String FormatWithPrecision(std::uint8_t decimals) const = 0;
    // Reads the whole text as one number of the kind (blanks may follow it, nothing else) and
    // assigns it through the filter; false, changing nothing, when the text holds no such number.
    virtual bool ParseText(const UTF8String& text) = 0;
    // The same as FormatWithPrecision for the degree kinds; radians without their mark; real
    // numbers with thousands grouping only when `grouping` is set.
    virtual UTF8String FormatWithPrecisionAndMode(std::uint8_t decimals, bool grouping) const = 0;
    virtual double GetValue() const = 0;
    // The filter's verdict; the stored number becomes the accepted or the substitute number.
    virtual bool SetValue(double value) = 0;

protected:
    using ProjectionParameterValue::ProjectionParameterValue;
    UTF8String FormatWithDecimals(std::uint8_t decimals) const override { return FormatWithPrecision(decimals); }
};

// A kind whose assignments pass through a filter of class FilterT or of one derived from it. The
// filter is written before the kind's value and read back through the class registry.
template <class Base, class FilterT>
class FilteredParameterValue : public Base {
public:
    // Replaces the filter (never null); the stored value is not filtered again.
    void SetFilter(std::shared_ptr<const FilterT> filter) { fFilter = std::move(filter); }
    const std::shared_ptr<const FilterT>& GetFilter() const { return fFilter; }

protected:
    FilteredParameterValue(std::int32_t kind, UTF8String label, std::shared_ptr<const FilterT> filter)
        : Base(kind, std::move(label)), fFilter(std::move(filter)) {}
    // After the common part, the filter: an object of another class is refused with the
    // class-mismatch error naming FilterT's identifier.
    explicit FilteredParameterValue(PersistIStream& stream)
        : Base(stream), fFilter(IPersistable::ConstructExpecting<FilterT>(stream, FilterT::kClassID)) {}
    // After the common part, for a kind that stores no filter: `filter` takes its place.
    FilteredParameterValue(PersistIStream& stream, std::shared_ptr<const FilterT> filter)
        : Base(stream), fFilter(std::move(filter)) {}

    void PersistFilter(PersistOStream& stream) const { fFilter->WriteWithClassID(stream); }

    std::shared_ptr<const FilterT> fFilter;
};
