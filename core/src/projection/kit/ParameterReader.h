#pragma once
// A projection's parameters read once, when the projection is made, into the values its formulas
// use. A parameter is found by its kind, and by its label where several share the kind; the
// reader never guesses:
//   - none of that kind (and none so labelled): ProjectionFactoryError 3 (a missing parameter);
//   - the one so labelled is of another kind or class: ProjectionFactoryError 4;
//   - its filter refuses what it holds (a value set without its filter, or read from text):
//     ProjectionFactoryError 5.
// Each error carries the parameter's label. Nothing here turns a value into NaN or clamps it; a
// Part that asks a projection to pass its value through the value's own filter says so, and
// Filtered* does that.

#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ProjectionParameterValue.h"
#include "runtime/encoding/UTFString.h"

#include <cstdint>

namespace kit {

class ParameterReader {
public:
    explicit ParameterReader(const ProjectionParameterArray& parameters) noexcept : fParameters(parameters) {}

    // The angles, in degrees as they are stored.
    double Degrees(const char* label) const;
    double Latitude(const char* label) const;
    double Longitude(const char* label) const;
    double ArcDistance(const char* label) const;
    double Radians(const char* label) const;
    double Real(const char* label) const;
    // The real value passed through its own filter, which puts its substitute in place of a value
    // it refuses (no error 5).
    double FilteredReal(const char* label) const;
    // The angle in degrees passed through its own filter in the same way.
    double FilteredDegrees(const char* label) const;
    // The whole number passed through its own filter in the same way.
    std::uint32_t FilteredWhole(const char* label) const;
    // The selected choice of an enumeration (error 5 when it names no choice).
    std::uint16_t Choice(const char* label) const;
    UTF8String Text(const char* label) const;
    bool Boolean(const char* label) const;
    std::uint32_t Whole(const char* label) const;
    std::int32_t Integer(const char* label) const;

    // Whether the array holds a parameter of `kind` found as above (false where reading it
    // would raise error 3).
    bool Has(std::int32_t kind, const char* label) const;

    const ProjectionParameterArray& Array() const noexcept { return fParameters; }

    // The value found as above; of class V or error 4.
    template <class V>
    const V& Find(std::int32_t kind, const char* label) const {
        const auto* value = dynamic_cast<const V*>(&Locate(kind, label));
        if (!value) Refuse(4, label);
        return *value;
    }

    // Raises ProjectionFactoryError `code` with the label.
    [[noreturn]] static void Refuse(std::int32_t code, const char* label);

private:
    const ProjectionParameterValue* Search(std::int32_t kind, const char* label) const noexcept;
    const ProjectionParameterValue& Locate(std::int32_t kind, const char* label) const;
    // Error 5 unless the filter accepts `value`.
    template <class Filter, class T>
    static void Check(const Filter& filter, const T& value, const char* label) {
        if (!filter.IsValid(value)) Refuse(5, label);
    }

    const ProjectionParameterArray& fParameters;
};

}  // namespace kit
