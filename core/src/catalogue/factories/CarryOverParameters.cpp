/*
 * Merges a user's parameter values into a new list of defaults, one position at a time. Where a
 * position may change, the current array is searched for the first value that Matches the default.
 * The value chosen is cloned and appended with the default's visible and active states.
 */
#include "catalogue/factories/CarryOverParameters.h"

#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/ProjectionParameterArray.h"

namespace {

bool SameText(const UTF8String& a, const UTF8String& b) { return a.header == b.header && a.s == b.s; }

// Whether current value c may stand for default value d.
bool Matches(const ProjectionParameterValue& d, const ProjectionParameterValue& c) {
    if (!SameText(c.GetLabel(), d.GetLabel())) return false;
    const UTF8String type = d.XmlTypeName();
    if (!SameText(c.XmlTypeName(), type)) return false;
    // Both type names are equal by now, so SameChoices is handed two enumerations. For other types
    // the label and type decide alone, and the content is not compared.
    if (SameText(type, UTF8String("enumeration"))) return EnumerationParameterValue::SameChoices(d, c);
    return true;
}

}  // namespace

std::unique_ptr<ProjectionParameterArray> CarryOverParameters(const AspectFlags& flags,
                                                              const ProjectionParameterArray& defaults,
                                                              const ProjectionParameterArray& current) {
    auto result = std::make_unique<ProjectionParameterArray>();
    for (std::uint64_t d = 0; d < defaults.Count(); ++d) {
        const ProjectionParameterValue& fallback = *defaults.Value(d);
        const auto state = static_cast<std::uint16_t>(d);
        const ProjectionParameterValue* taken = &fallback;
        // The flags should be made for as many parameters as there are defaults: a position
        // outside them is reported and counts as free.
        const bool keepDefault = fallback.GetKind() == ProjectionParameterValue::kStaticText || flags.IsInvariant(d) ||
                                 current.Count() == 0;
        if (!keepDefault) {
            for (std::uint64_t c = 0; c < current.Count(); ++c) {
                // Absent current values are skipped. With current labels A, B, A, a default
                // labelled A takes the first A if the types agree.
                if (current.Value(c) && Matches(fallback, *current.Value(c))) {
                    taken = current.Value(c).get();
                    break;
                }
            }
        }
        result->Append(taken->Clone(), defaults.IsVisible(state), defaults.IsActive(state));
    }
    return result;
}
