/*
 * Converts numbers, angles, lists, lengths and resolutions to the text of dialog fields and back.
 * The setters format a value and hand the text to the field; the getters parse the field's text
 * and return false when it cannot be read. Lengths are held in points and resolutions in pixels
 * per point, while the field shows them in the unit selected in an accompanying pop-up. That
 * pop-up therefore has to be filled and set to the intended unit before a value is written or
 * read.
 */
#include "uimodel/valuetexts/ValueTexts.h"

#include "runtime/formatting/Formatting.h"
#include "runtime/numbertext/AngleText.h"
#include "runtime/parsing/AngleParsing.h"
#include "runtime/parsing/Parsing.h"

#include <cmath>
#include <limits>

namespace {

const char* const kValueTextsLengthUnits[] = {"mm", "cm", "inches", "points"};
const char* const kValueTextsResolutionUnits[] = {"pixels/mm", "pixels/cm", "pixels/inch", "pixels/point"};
constexpr int kValueTextsStandardUnits = 4;

// A pop-up's unit code: its selection, any position outside the standard units counting as mm
// (as Units::PointsPerUnit treats unknown codes).
std::uint32_t ValueTextsUnitCode(const CoreUI::IPopUp& popUp) {
    // With nothing selected, -1 becomes 4294967295, which lies outside the standard codes and so
    // falls under the same rule.
    return static_cast<std::uint32_t>(popUp.Selection());
}

void ValueTextsFillUnits(CoreUI::IPopUp& popUp, const char* const (&names)[kValueTextsStandardUnits],
                         const std::vector<UnitEntry>* units) {
    // Only an empty pop-up is filled, so a second call adds no duplicates, but it still moves the
    // selection back to the default unit. Custom units land after the four standard names, from
    // position 4 on, and LengthUnitPointsPerUnit relies on that order.
    if (popUp.Count() == 0) {
        for (const char* name : names) popUp.AddString(UTF8String(name));
        if (units)
            for (const UnitEntry& unit : *units) popUp.AddString(unit.name);
    }
    popUp.SetSelection(static_cast<int>(CoreUI::DefaultUnitOfMeasure()));
}

UTF8String ValueTextsLatitude(double degrees) { return Formatting::DMSLatitude(degrees); }
UTF8String ValueTextsLongitude(double degrees) { return Formatting::DMSLongitude(degrees); }

bool ValueTextsReadList(const CoreUI::ITextField& field, std::vector<double>& degrees,
                        bool (*parser)(const UTF8String&, double&)) {
    // ParseValues appends, so the former contents must go first. After a failed read the list
    // holds the values that came before the bad piece, not its old contents.
    degrees.clear();
    return CoreUI::ParseValues(field.GetText(), UTF8String(";"), parser, degrees);
}

}  // namespace

UTF8String CoreUI::JoinValues(const double* first, const double* last,
                              const std::function<UTF8String(double)>& formatter, const UTF8String& separator) {
    return Formatting::List(first, last, formatter, separator);
}

bool CoreUI::ParseValues(const UTF8String& text, const UTF8String& delimiters,
                         const std::function<bool(const UTF8String&, double&)>& parser, std::vector<double>& values) {
    std::vector<UTF8String> pieces;
    Parsing::Split(text, pieces, delimiters);
    for (const UTF8String& piece : pieces) {
        double value = 0;
        // Reading stops at the first bad piece, and values already appended stay. A text without
        // pieces, such as an empty one, returns true and adds nothing.
        if (!parser(piece, value)) return false;
        values.push_back(value);
    }
    return true;
}

UTF8String CoreUI::DoubleOrInfinityText(double value, unsigned decimals) {
    // Infinities are caught before the number formatting so that the text is one
    // ParseDoubleOrInfinity reads back.
    if (value == std::numeric_limits<double>::infinity()) return UTF8String("infinity");
    if (value == -std::numeric_limits<double>::infinity()) return UTF8String("-infinity");
    return Formatting::Double(value, decimals);
}

bool CoreUI::ParseDoubleOrInfinity(const UTF8String& text, double& value) {
    const UTF8String trimmed = Parsing::RemoveWhitespace(text, true, true);
    // The match is exact after trimming: " infinity " is accepted here, while "Infinity" goes on
    // to the number parser.
    if (trimmed.s == "infinity") {
        value = std::numeric_limits<double>::infinity();
        return true;
    }
    if (trimmed.s == "-infinity") {
        value = -std::numeric_limits<double>::infinity();
        return true;
    }
    return Parsing::Double(trimmed, value);
}

void CoreUI::SetControlText(ITextField& field, const UTF8String& text) { field.SetText(text); }
UTF8String CoreUI::GetControlText(const ITextField& field) { return field.GetText(); }
void CoreUI::ClearControlText(ITextField& field) { field.SetText(UTF8String()); }

void CoreUI::SetControlUnsigned(ITextField& field, unsigned value) { field.SetText(Formatting::Printf("%u", value)); }
bool CoreUI::GetControlUnsigned(const ITextField& field, unsigned& value) { return Parsing::Unsigned(field.GetText(), value); }

void CoreUI::SetControlDouble(ITextField& field, double value, unsigned decimals) {
    field.SetText(Formatting::Double(value, decimals));
}
// The parser gets the caller's variable itself, so what it holds after a failure is up to the
// parser, unlike in GetControlLength.
bool CoreUI::GetControlDouble(const ITextField& field, double& value) { return Parsing::Double(field.GetText(), value); }

void CoreUI::SetControlDoubleOrInfinity(ITextField& field, double value, unsigned decimals) {
    field.SetText(DoubleOrInfinityText(value, decimals));
}
bool CoreUI::GetControlDoubleOrInfinity(const ITextField& field, double& value) {
    return ParseDoubleOrInfinity(field.GetText(), value);
}

void CoreUI::SetControlDMS(ITextField& field, double degrees) { field.SetText(Formatting::DMS(degrees)); }
bool CoreUI::GetControlDMS(const ITextField& field, double& degrees) { return Parsing::DMS(field.GetText(), degrees); }
void CoreUI::SetControlLatitude(ITextField& field, double degrees) { field.SetText(Formatting::DMSLatitude(degrees)); }
bool CoreUI::GetControlLatitude(const ITextField& field, double& degrees) {
    return Parsing::DMSLatitude(field.GetText(), degrees);
}
void CoreUI::SetControlLongitude(ITextField& field, double degrees) { field.SetText(Formatting::DMSLongitude(degrees)); }
bool CoreUI::GetControlLongitude(const ITextField& field, double& degrees) {
    return Parsing::DMSLongitude(field.GetText(), degrees);
}

void CoreUI::SetControlLatitudeList(ITextField& field, const std::vector<double>& degrees) {
    // The reader splits at ";" alone, and ParseValues does not remove the blank that this
    // separator adds, so the angle parser has to accept it.
    field.SetText(JoinValues(degrees.data(), degrees.data() + degrees.size(), ValueTextsLatitude, UTF8String("; ")));
}
bool CoreUI::GetControlLatitudeList(const ITextField& field, std::vector<double>& degrees) {
    return ValueTextsReadList(field, degrees, Parsing::DMSLatitude);
}
void CoreUI::SetControlLongitudeList(ITextField& field, const std::vector<double>& degrees) {
    field.SetText(JoinValues(degrees.data(), degrees.data() + degrees.size(), ValueTextsLongitude, UTF8String("; ")));
}
bool CoreUI::GetControlLongitudeList(const ITextField& field, std::vector<double>& degrees) {
    return ValueTextsReadList(field, degrees, Parsing::DMSLongitude);
}

void CoreUI::FillLengthUnitPopUp(IPopUp& popUp, const std::vector<UnitEntry>* units) {
    ValueTextsFillUnits(popUp, kValueTextsLengthUnits, units);
}

double CoreUI::LengthUnitPointsPerUnit(const IPopUp& popUp, const std::vector<UnitEntry>* units) {
    const int position = popUp.Selection();
    // A selection of -1 is also below 4, so an empty selection takes this branch and counts as mm.
    if (position < kValueTextsStandardUnits) return Units::PointsPerUnit(ValueTextsUnitCode(popUp));
    // Position 5 is custom entry 1. The list has to be the one the pop-up was filled with, or the
    // position picks another unit's factor. Without a list, or past its end, the factor 1 makes
    // the number count as points.
    const auto custom = static_cast<std::size_t>(position - kValueTextsStandardUnits);
    if (units && custom < units->size()) return (*units)[custom].factor;
    return 1;
}

void CoreUI::SetControlLength(ITextField& field, const IPopUp& popUp, double points, const std::vector<UnitEntry>* units) {
    // With a custom unit of factor 12, 30 points show as 2.5, and GetControlLength turns 2.5 back
    // into 30. The text is limited to four decimals, so a length read back can differ slightly
    // from the one written.
    field.SetText(Formatting::Double(points / LengthUnitPointsPerUnit(popUp, units), 4));
}

bool CoreUI::GetControlLength(const ITextField& field, const IPopUp& popUp, double& points,
                              const std::vector<UnitEntry>* units) {
    double value = 0;
    // Parsing goes into a local, so a text that cannot be read leaves the caller's length
    // unchanged.
    if (!Parsing::Double(field.GetText(), value)) return false;
    points = value * LengthUnitPointsPerUnit(popUp, units);
    return true;
}

void CoreUI::FillResolutionUnitPopUp(IPopUp& popUp) { ValueTextsFillUnits(popUp, kValueTextsResolutionUnits, nullptr); }

void CoreUI::SetControlResolution(ITextField& field, const IPopUp& popUp, double pixelsPerPoint) {
    // The unit is in the denominator, so this multiplies where the length conversion divides. For
    // a unit of 72 points, 2 pixels per point show as 144, and GetControlResolution divides 144 by
    // 72 to get 2 again.
    field.SetText(Formatting::Double(pixelsPerPoint * Units::PointsPerUnit(ValueTextsUnitCode(popUp)), 6));
}

bool CoreUI::GetControlResolution(const ITextField& field, const IPopUp& popUp, double& pixelsPerPoint) {
    double value = 0;
    if (!Parsing::Double(field.GetText(), value)) return false;
    pixelsPerPoint = value / Units::PointsPerUnit(ValueTextsUnitCode(popUp));
    return true;
}

void CoreUI::AddPopUpItem(IPopUp& popUp, const UTF8String& text) { popUp.AddString(text); }
int CoreUI::PopUpCount(const IPopUp& popUp) { return popUp.Count(); }
int CoreUI::PopUpSelection(const IPopUp& popUp) { return popUp.Selection(); }
void CoreUI::SetPopUpSelection(IPopUp& popUp, int position) { popUp.SetSelection(position); }
