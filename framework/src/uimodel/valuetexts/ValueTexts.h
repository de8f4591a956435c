#pragma once
// How dialogs show a value in an edit field or pop-up and read it back, in the text forms and
// units the whole program uses. Lengths are held in points and resolutions in pixels per point;
// a unit pop-up lists "mm", "cm", "inches", "points" (then a caller's own units, for lengths) and
// its selected position is the unit code of Units::PointsPerUnit. Every Get... returns false when
// the text cannot be read: the length and resolution readers then leave their output unchanged,
// the others may have written a partial value (as the parsers do). UI thread only.

#include "uimodel/valuetexts/Controls.h"

#include "document/units/Units.h"
#include "runtime/encoding/UTFString.h"

#include <functional>
#include <vector>

namespace CoreUI {

// The formatter's text of each value, the separator between neighbours only; "" for none.
UTF8String JoinValues(const double* first, const double* last, const std::function<UTF8String(double)>& formatter,
                      const UTF8String& separator);
// Splits at every delimiter byte, trims the pieces and drops empty ones, then appends each value
// the parser reads to `values` (not cleared). False at the first piece the parser refuses, with
// the values before it kept; true otherwise (also for an empty or blank text).
bool ParseValues(const UTF8String& text, const UTF8String& delimiters,
                 const std::function<bool(const UTF8String&, double&)>& parser, std::vector<double>& values);

// The real-or-infinity text: "infinity" for +inf, "-infinity" for -inf, else the fixed-point text
// with at most `decimals` decimals (NaN as Formatting::Double writes it).
UTF8String DoubleOrInfinityText(double value, unsigned decimals);
// Reads that text: the trimmed words "infinity" and "-infinity", else Parsing::Double.
bool ParseDoubleOrInfinity(const UTF8String& text, double& value);

void SetControlText(ITextField& field, const UTF8String& text);
UTF8String GetControlText(const ITextField& field);
void ClearControlText(ITextField& field);

void SetControlUnsigned(ITextField& field, unsigned value);
bool GetControlUnsigned(const ITextField& field, unsigned& value);
void SetControlDouble(ITextField& field, double value, unsigned decimals);
bool GetControlDouble(const ITextField& field, double& value);
void SetControlDoubleOrInfinity(ITextField& field, double value, unsigned decimals);
bool GetControlDoubleOrInfinity(const ITextField& field, double& value);

// Angles in degrees: signed, latitude (N/S) and longitude (E/W) texts.
void SetControlDMS(ITextField& field, double degrees);
bool GetControlDMS(const ITextField& field, double& degrees);
void SetControlLatitude(ITextField& field, double degrees);
bool GetControlLatitude(const ITextField& field, double& degrees);
void SetControlLongitude(ITextField& field, double degrees);
bool GetControlLongitude(const ITextField& field, double& degrees);
// Lists joined with "; " and read back split at ";". The readers replace `degrees`.
void SetControlLatitudeList(ITextField& field, const std::vector<double>& degrees);
bool GetControlLatitudeList(const ITextField& field, std::vector<double>& degrees);
void SetControlLongitudeList(ITextField& field, const std::vector<double>& degrees);
bool GetControlLongitudeList(const ITextField& field, std::vector<double>& degrees);

// Fills an empty pop-up with the four length units, then the names of `units` (may be null);
// leaves a filled one as it is. Either way selects the user's default unit of measure.
void FillLengthUnitPopUp(IPopUp& popUp, const std::vector<UnitEntry>* units);
// Points in the selected unit: the four standard units by code (no selection counts as mm), then
// the caller's units; 1 for a position past them.
double LengthUnitPointsPerUnit(const IPopUp& popUp, const std::vector<UnitEntry>* units);
// The length in the pop-up's unit with at most 4 decimals ("1" for 72 points in inches).
void SetControlLength(ITextField& field, const IPopUp& popUp, double points, const std::vector<UnitEntry>* units);
bool GetControlLength(const ITextField& field, const IPopUp& popUp, double& points, const std::vector<UnitEntry>* units);

// As FillLengthUnitPopUp, with "pixels/mm", "pixels/cm", "pixels/inch", "pixels/point" only.
void FillResolutionUnitPopUp(IPopUp& popUp);
// The resolution in the pop-up's unit with at most 6 decimals ("72" for 1 pixel/point per inch).
void SetControlResolution(ITextField& field, const IPopUp& popUp, double pixelsPerPoint);
bool GetControlResolution(const ITextField& field, const IPopUp& popUp, double& pixelsPerPoint);

void AddPopUpItem(IPopUp& popUp, const UTF8String& text);
int PopUpCount(const IPopUp& popUp);
int PopUpSelection(const IPopUp& popUp);
void SetPopUpSelection(IPopUp& popUp, int position);

}  // namespace CoreUI
