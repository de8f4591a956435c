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

#include "projection/parameters/ParameterValues.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/encoding/UTFString.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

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

    // Which of `labels` the parameter of `kind` carries, where its label decides what its value
    // means: the index of the first label that a parameter of `kind` carries, or labels.size()
    // when none does and the array holds exactly one parameter of `kind` (the caller says what a
    // value labelled otherwise means). Error 3 when there is no parameter of `kind`, 4 when one of
    // `labels` is found only on another kind; the labels joined by " or " are the error's label
    // where no single one is.
    std::size_t WhichLabel(std::int32_t kind, std::initializer_list<const char*> labels) const;

    // The whole array as a list of reals, in order, each value as stored: its filter is not asked,
    // the caller checks what the list means (its length, its order). Error 4, with its label, for
    // the first parameter that is not a real value; empty for an empty array.
    std::vector<double> Reals() const;

    // Whether the array holds a parameter of `kind` found as above (false where reading it
    // would raise error 3).
    bool Has(std::int32_t kind, const char* label) const;

    const ProjectionParameterArray& Array() const noexcept { return fParameters; }

    // The value found as above; of class V or error 4.
    template <class V>
    const V& Find(std::int32_t kind, const char* label) const {
        const auto* value = As<const V>(&Locate(kind, label));
        if (!value) Refuse(4, label);
        return *value;
    }

    // The value at `index` of `parameters` as class V, as stored; null when it is of another
    // class or absent, or `index` lies past the end.
    template <class V>
    static const V* At(const ProjectionParameterArray& parameters, std::uint64_t index) noexcept {
        return index < parameters.Count() ? As<const V>(parameters.Value(index).get()) : nullptr;
    }
    // The real value at `index`, as At reads it; written through, the array itself changes.
    static const RealParameterValue* RealAt(const ProjectionParameterArray& parameters, std::uint64_t index) noexcept;
    static RealParameterValue* RealAt(ProjectionParameterArray& parameters, std::uint64_t index) noexcept;
    // Whether a real value's filter is the weight's between two projections (0..1).
    static bool IsWeight(const RealParameterValue& value) noexcept;
    // Whether the filter of `value` takes the number `x`, asked of the filter alone (the value
    // does not change): degrees for the angles in degrees, radians for radians, the number itself
    // for reals and whole numbers. False for a value that holds no single number, and for an x
    // that its whole-number kind cannot hold.
    static bool FilterTakes(const ProjectionParameterValue& value, double x) noexcept;

    // A preset written into a copy of a base's parameter: the first value of `parameters`
    // labelled `label` (of any kind), cloned, holding `number` through its own filter. A number
    // of any scalar kind (degrees, radians, real) is taken as it is; a whole number only when
    // `number` is one in 0..2^32-1. Error 3 when no value is so labelled, 4 when that value holds
    // no number, 5 when it refuses `number`; each with `label`. `parameters` is not changed.
    static std::shared_ptr<ProjectionParameterValue> WithNumber(const ProjectionParameterArray& parameters, const char* label,
                                                                double number);

    // A preset's choice written into a copy of a base's parameter: the first value of `parameters`
    // labelled `label`, cloned, with `index` selected. Error 3 when no value is so labelled, 4
    // when that value is no enumeration, 5 when it has no choice `index`; each with `label`.
    // `parameters` is not changed.
    static std::shared_ptr<ProjectionParameterValue> WithChoice(const ProjectionParameterArray& parameters, const char* label,
                                                                std::uint16_t index);

    // Code that treats each class of value in its own way (blends, comparisons, texts) finds the
    // class once, here: Visit calls visit(value) with `value` as the one of these classes it is
    // (ScalarParameterValue holds every angle kind and the real), or as ProjectionParameterValue
    // when it is none of them (a nil or a union value), and returns what visit returns, which
    // must be of one type for every class.
    template <class Value, class Visitor>
    static decltype(auto) Visit(Value& value, Visitor&& visit) {
        return VisitAs<ScalarParameterValue, BooleanParameterValue, SphericalPointParameterValue, CharacterParameterValue,
                       WholeParameterValue, IntegerParameterValue, CartesianParameterValue, EnumerationParameterValue,
                       StringParameterValue, StaticTextParameterValue>(value, visit);
    }
    // The same for a pair: visit(a, b) with both as the class `a` is, when `b` is of that class
    // too; otherwise with both as ProjectionParameterValue.
    template <class Value, class Visitor>
    static decltype(auto) Visit(Value& a, const ProjectionParameterValue& b, Visitor&& visit) {
        return Visit(a, [&](auto& typed) -> decltype(auto) {
            using Typed = std::remove_cvref_t<decltype(typed)>;
            if constexpr (std::is_same_v<Typed, ProjectionParameterValue>) {
                return visit(typed, b);
            } else {
                using Base = std::conditional_t<std::is_const_v<Value>, const ProjectionParameterValue, ProjectionParameterValue>;
                if (const auto* other = As<const Typed>(&b)) return visit(typed, *other);
                return visit(static_cast<Base&>(typed), b);
            }
        });
    }

    // Raises ProjectionFactoryError `code` with the label.
    [[noreturn]] static void Refuse(std::int32_t code, const char* label);

private:
    // The one place a parameter value or filter is asked for its class: null when `value` is
    // null or not a V.
    template <class V, class P>
    static V* As(P* value) noexcept {
        return dynamic_cast<V*>(value);
    }
    // Visit's tests, one class after another (they are disjoint).
    template <class First, class... Rest, class Value, class Visitor>
    static decltype(auto) VisitAs(Value& value, Visitor& visit) {
        if (auto* typed = As<std::conditional_t<std::is_const_v<Value>, const First, First>>(&value)) return visit(*typed);
        if constexpr (sizeof...(Rest) == 0) {
            return visit(value);
        } else {
            return VisitAs<Rest...>(value, visit);
        }
    }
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
