/*
 * Looks up typed values in a projection's parameter list by kind and label, and builds altered
 * clones of single entries. Search accepts an exact label or, failing that, the sole entry of the
 * wanted kind; Locate turns its miss into an exception. The getters then put the stored value to
 * its filter or range: the plain ones refuse what fails, the Filtered ones return what the filter
 * leaves. Refusals are thrown as ProjectionFactoryError with code 3 for a label not found, 4 for
 * an entry of the wrong kind and 5 for a value not accepted.
 */
#include "projection/kit/ParameterReader.h"

#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/IntegerParameterValues.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projection/parameters/SimpleParameterValues.h"
#include "projectionbase/ProjectionFactoryError.h"

#include <cmath>
#include <string>

namespace kit {

namespace {

using Kind = ProjectionParameterValue::Kind;

bool Labelled(const ProjectionParameterValue& value, const char* label) { return value.GetLabel().s == label; }

}  // namespace

// Throws whatever the code, so functions such as Locate and WithNumber can end on a call to it
// without returning a value.
void ParameterReader::Refuse(std::int32_t code, const char* label) { throw ProjectionFactoryError(code, label); }

// The first entry with both the kind and the label wins, in list order. Without one, a single
// entry of the kind is taken whatever its label: a lone real "a" answers a request for "b", but
// with two reals the request gives null, since neither can be preferred.
const ProjectionParameterValue* ParameterReader::Search(std::int32_t kind, const char* label) const noexcept {
    const ProjectionParameterValue* only = nullptr;
    std::uint64_t ofKind = 0;
    for (std::uint64_t i = 0; i < fParameters.Count(); ++i) {
        const ProjectionParameterValue* value = fParameters.Value(i).get();
        if (!value || value->GetKind() != kind) continue;
        if (Labelled(*value, label)) return value;
        // Holds the latest entry of the kind, so it means something only while ofKind is 1.
        only = value;
        ++ofKind;
    }
    return ofKind == 1 ? only : nullptr;
}

// The second pass only picks the error code: Search has already failed, so an entry found there
// with this label must be of another kind.
const ProjectionParameterValue& ParameterReader::Locate(std::int32_t kind, const char* label) const {
    if (const ProjectionParameterValue* value = Search(kind, label)) return *value;
    for (std::uint64_t i = 0; i < fParameters.Count(); ++i) {
        const ProjectionParameterValue* value = fParameters.Value(i).get();
        if (value && Labelled(*value, label)) Refuse(4, label);
    }
    Refuse(3, label);
}

// Gives the position in `labels` of the first one borne by an entry of the kind; the order of
// `labels` decides, not that of the parameters. The result labels.size() means that no label
// matched but the kind has a single entry, which Search would return for any of them. With two
// labels the answers are 0, 1 or 2, so test for the size before using it as an index.
std::size_t ParameterReader::WhichLabel(std::int32_t kind, std::initializer_list<const char*> labels) const {
    std::uint64_t ofKind = 0;
    for (std::uint64_t i = 0; i < fParameters.Count(); ++i) {
        const ProjectionParameterValue* value = fParameters.Value(i).get();
        if (value && value->GetKind() == kind) ++ofKind;
    }
    std::size_t index = 0;
    for (const char* label : labels) {
        for (std::uint64_t i = 0; i < fParameters.Count(); ++i) {
            const ProjectionParameterValue* value = fParameters.Value(i).get();
            if (value && value->GetKind() == kind && Labelled(*value, label)) return index;
        }
        ++index;
    }
    if (ofKind == 1) return labels.size();
    std::string joined;
    for (const char* label : labels) {
        // A label found under another kind is refused at once, by its own name; the joined text,
        // such as "a or b", is thrown only when every label is absent.
        for (std::uint64_t i = 0; i < fParameters.Count(); ++i) {
            const ProjectionParameterValue* value = fParameters.Value(i).get();
            if (value && Labelled(*value, label)) Refuse(4, label);
        }
        joined += joined.empty() ? label : std::string(" or ") + label;
    }
    throw ProjectionFactoryError(3, joined);
}

// Takes the whole list in order and ignores the labels. One null entry or one of another kind
// refuses it all; an empty list gives an empty vector. The filters are not consulted.
std::vector<double> ParameterReader::Reals() const {
    std::vector<double> values;
    values.reserve(fParameters.Count());
    for (std::uint64_t i = 0; i < fParameters.Count(); ++i) {
        const ProjectionParameterValue* value = fParameters.Value(i).get();
        const auto* real = value && value->GetKind() == Kind::kReal ? RealAt(fParameters, i) : nullptr;
        if (!real) Refuse(4, value ? value->GetLabel().s.c_str() : "");
        values.push_back(real->GetValue());
    }
    return values;
}

const RealParameterValue* ParameterReader::RealAt(const ProjectionParameterArray& parameters, std::uint64_t index) noexcept {
    return At<RealParameterValue>(parameters, index);
}

// The bound is tested before Value is called, so an index past the end gives null. The pointer is
// borrowed: the array's shared pointer keeps the ownership.
RealParameterValue* ParameterReader::RealAt(ProjectionParameterArray& parameters, std::uint64_t index) noexcept {
    return index < parameters.Count() ? As<RealParameterValue>(parameters.Value(index).get()) : nullptr;
}

// The class of the filter alone decides; the number held plays no part.
bool ParameterReader::IsWeight(const RealParameterValue& value) noexcept {
    return As<const ParametricFilter>(value.GetFilter().get()) != nullptr;
}

// Asks the entry's filter about x without changing the entry: the filter works on two local
// copies, both starting at x. An entry of a class not tried here gives false.
bool ParameterReader::FilterTakes(const ProjectionParameterValue& value, double x) noexcept {
    const auto takes = [](const auto& filter, auto proposed) {
        decltype(proposed) stored = proposed;
        return filter.Filter(proposed, stored);
    };
    if (const auto* degrees = As<const DegreesAngleParameterValue>(&value)) return takes(*degrees->GetFilter(), lum::Degrees(x));
    if (const auto* radians = As<const RadiansParameterValue>(&value)) return takes(*radians->GetFilter(), lum::Radians(x));
    if (const auto* real = As<const RealParameterValue>(&value)) return takes(*real->GetFilter(), x);
    if (const auto* whole = As<const WholeParameterValue>(&value))
        return x >= 0 && x <= 4294967295.0 && x == std::floor(x) && takes(*whole->GetFilter(), static_cast<std::uint32_t>(x));
    // The range and floor tests come before the cast, because converting a double that does not
    // fit the integer type is undefined. -3.0 goes on to the filter; -3.5, 2147483648.0 and NaN
    // stop here.
    if (const auto* integer = As<const IntegerParameterValue>(&value))
        return x >= -2147483648.0 && x <= 2147483647.0 && x == std::floor(x) &&
               takes(*integer->GetFilter(), static_cast<std::int32_t>(x));
    return false;
}

// Works on a clone, so the array's entry keeps its value. The label must match exactly, with no
// fallback to a sole entry, and the first entry bearing it decides the outcome even if a later one
// has the same label.
std::shared_ptr<ProjectionParameterValue> ParameterReader::WithNumber(const ProjectionParameterArray& parameters, const char* label,
                                                                      double number) {
    for (std::uint64_t i = 0; i < parameters.Count(); ++i) {
        const ProjectionParameterValue* found = parameters.Value(i).get();
        if (!found || !Labelled(*found, label)) continue;
        std::shared_ptr<ProjectionParameterValue> value = found->Clone();
        if (auto* scalar = As<ScalarParameterValue>(value.get())) {
            if (!scalar->SetValue(number)) Refuse(5, label);
            return value;
        }
        if (auto* whole = As<WholeParameterValue>(value.get())) {
            // The short circuit keeps the cast from seeing a negative, fractional, too large or
            // NaN number; a refusal by SetValue ends in the same code 5.
            if (!(number >= 0 && number <= 4294967295.0 && number == std::floor(number)) ||
                !whole->SetValue(static_cast<std::uint32_t>(number)))
                Refuse(5, label);
            return value;
        }
        Refuse(4, label);
    }
    Refuse(3, label);
}

std::shared_ptr<ProjectionParameterValue> ParameterReader::WithChoice(const ProjectionParameterArray& parameters, const char* label,
                                                                      std::uint16_t index) {
    for (std::uint64_t i = 0; i < parameters.Count(); ++i) {
        const ProjectionParameterValue* found = parameters.Value(i).get();
        if (!found || !Labelled(*found, label)) continue;
        std::shared_ptr<ProjectionParameterValue> value = found->Clone();
        auto* choice = As<EnumerationParameterValue>(value.get());
        if (!choice) Refuse(4, label);
        // Indices count from 0: with three choices, 2 is set and 3 is refused before the clone is
        // touched.
        if (index >= choice->ChoiceCount()) Refuse(5, label);
        choice->SetSelection(index);
        return value;
    }
    Refuse(3, label);
}

// Also true through Search's fallback, so the entry found may bear another label.
bool ParameterReader::Has(std::int32_t kind, const char* label) const { return Search(kind, label) != nullptr; }

namespace {

// The filter judges the number wrapped as an angle, while the caller gets it back plain and still
// in degrees.
template <class V>
double DegreesOf(const ParameterReader& reader, std::int32_t kind, const char* label) {
    const V& value = reader.Find<V>(kind, label);
    if (!value.GetFilter()->IsValid(lum::Degrees(value.GetValue()))) ParameterReader::Refuse(5, label);
    return value.GetValue();
}

}  // namespace

double ParameterReader::Degrees(const char* label) const { return DegreesOf<DegreesParameterValue>(*this, Kind::kDegrees, label); }
double ParameterReader::Latitude(const char* label) const {
    return DegreesOf<LatitudeParameterValue>(*this, Kind::kLatitude, label);
}
double ParameterReader::Longitude(const char* label) const {
    return DegreesOf<LongitudeParameterValue>(*this, Kind::kLongitude, label);
}
double ParameterReader::ArcDistance(const char* label) const {
    return DegreesOf<ArcDistanceParameterValue>(*this, Kind::kArcDistance, label);
}

double ParameterReader::Radians(const char* label) const {
    const auto& value = Find<RadiansParameterValue>(Kind::kRadians, label);
    Check(*value.GetFilter(), lum::Radians(value.GetValue()), label);
    return value.GetValue();
}

double ParameterReader::Real(const char* label) const {
    const auto& value = Find<RealParameterValue>(Kind::kReal, label);
    Check(*value.GetFilter(), value.GetValue(), label);
    return value.GetValue();
}

// One variable is both arguments of Filter, so whatever the filter writes is returned. Its verdict
// is dropped: a value it rejects raises no code 5 here.
double ParameterReader::FilteredReal(const char* label) const {
    const auto& value = Find<RealParameterValue>(Kind::kReal, label);
    double filtered = value.GetValue();
    value.GetFilter()->Filter(filtered, filtered);
    return filtered;
}

double ParameterReader::FilteredDegrees(const char* label) const {
    const auto& value = Find<DegreesParameterValue>(Kind::kDegrees, label);
    lum::Degrees filtered(value.GetValue());
    value.GetFilter()->Filter(filtered, filtered);
    return filtered.ToScalar();
}

// The bound is the number of choices, not a filter; an entry with no choices refuses every
// selection.
std::uint16_t ParameterReader::Choice(const char* label) const {
    const auto& value = Find<EnumerationParameterValue>(Kind::kEnumeration, label);
    // A selection read from a stream is kept as it is, whether or not it names a choice.
    if (!(value.GetSelection() < value.ChoiceCount())) Refuse(5, label);
    return value.GetSelection();
}

UTF8String ParameterReader::Text(const char* label) const {
    const auto& value = Find<StringParameterValue>(Kind::kString, label);
    Check(*value.GetFilter(), value.GetValue(), label);
    return value.GetValue();
}

bool ParameterReader::Boolean(const char* label) const {
    const auto& value = Find<BooleanParameterValue>(Kind::kBoolean, label);
    Check(*value.GetFilter(), value.GetValue(), label);
    return value.GetValue();
}

std::uint32_t ParameterReader::FilteredWhole(const char* label) const {
    const auto& value = Find<WholeParameterValue>(Kind::kWhole, label);
    std::uint32_t filtered = value.GetValue();
    value.GetFilter()->Filter(filtered, filtered);
    return filtered;
}

std::uint32_t ParameterReader::Whole(const char* label) const {
    const auto& value = Find<WholeParameterValue>(Kind::kWhole, label);
    Check(*value.GetFilter(), value.GetValue(), label);
    return value.GetValue();
}

std::int32_t ParameterReader::Integer(const char* label) const {
    const auto& value = Find<IntegerParameterValue>(Kind::kInteger, label);
    Check(*value.GetFilter(), value.GetValue(), label);
    return value.GetValue();
}

}  // namespace kit
