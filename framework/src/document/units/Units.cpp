/*
 * Turns lengths in points and resolutions in pixels per point into text in the user's unit. Both
 * formatters read the preference on each call, pick a table row by its code, convert, and share
 * one helper that adds the unit word.
 */
#include "document/units/Units.h"

#include "runtime/persist/PreferenceStore.h"

#include <iterator>
#include <locale>
#include <sstream>

namespace {

struct UnitWords {
    double pointsPerUnit;
    const char* lengthSingular;
    const char* lengthPlural;
    const char* resolutionSingular;
    const char* resolutionPlural;
};

// By code; every unknown code takes the first row.
constexpr UnitWords kUnits[] = {
    {72.0 / 25.4, "mm", "mm", "pixel/mm", "pixels/mm"},
    {72.0 / 2.54, "cm", "cm", "pixel/cm", "pixels/cm"},
    {72.0, "inch", "inches", "pixel/inch", "pixels/inch"},
    {1.0, "point", "points", "pixel/point", "pixels/point"},
};

// A negative preference arrives as a huge unsigned code and so takes the first row too.
const UnitWords& WordsOf(std::uint32_t code) noexcept { return code < std::size(kUnits) ? kUnits[code] : kUnits[0]; }

UTF8String WithWord(double value, const char* singular, const char* plural) {
    const UTF8String text = Formatting::UnitValue(value);
    // Compares the rounded text, not the number: 1.0000001 prints as "1" and takes the singular.
    return UTF8String(text.s + " " + (text.s == "1" ? singular : plural));
}

}  // namespace

double Units::PointsPerUnit(std::uint32_t code) noexcept { return WordsOf(code).pointsPerUnit; }

std::uint32_t CoreUI::DefaultUnitOfMeasure() {
    return static_cast<std::uint32_t>(PreferenceStore::GetInt32(UTF8String("defaultUnitOfMeasure"), 0));
}

UTF8String Formatting::UnitValue(double value) {
    std::ostringstream text;
    // Keeps the point as decimal sign and digits ungrouped, whatever the global locale.
    text.imbue(std::locale::classic());
    text << value;
    return UTF8String(text.str());
}

UTF8String Formatting::Length(double points) {
    const UnitWords& unit = WordsOf(CoreUI::DefaultUnitOfMeasure());
    return WithWord(points / unit.pointsPerUnit, unit.lengthSingular, unit.lengthPlural);
}

UTF8String Formatting::Resolution(double pixelsPerPoint) {
    const UnitWords& unit = WordsOf(CoreUI::DefaultUnitOfMeasure());
    // Multiplies where Length divides, the unit being the divisor here: 2 pixels per point are 144
    // pixels/inch.
    return WithWord(pixelsPerPoint * unit.pointsPerUnit, unit.resolutionSingular, unit.resolutionPlural);
}
