#pragma once
// Sexagesimal texts of angles: the compact form of the parameter fields (lum::Degrees::FormatDMS,
// ParseDegrees, with the marks ° ´ ˝) and the display form of coordinates (Formatting::DMS and
// its siblings, with the marks ° ' " and a sign or a hemisphere letter).

#include "runtime/encoding/UTFString.h"
#include "runtime/math/Radians.h"

class ParserString;

// Reads whole degrees ("12", "-12"), decimal degrees ("12.5"), or degrees, minutes and seconds
// with a degree mark or slashes ("12°30'15\"", "12/30/15"). The minutes and seconds take the sign
// of the degrees, also of "-0". Stores only on success and restores the cursor on failure.
bool ParseDegrees(lum::Degrees& out, ParserString& text);

// minutes/60 + degrees + seconds/3600, added in that order.
double DegreesFromDMS(double degrees, double minutes, double seconds);

namespace Formatting {

// The angle rounded to 1e-4 arc-seconds (ties to even) as D°M'S.SSSS" with zero parts left off
// at the end ("5°", "0°5'", "0°0'5\""). `isSigned` puts '-' before negative values; the letters
// (0 for none) follow non-negative and negative values. NaN gives "nan".
UTF8String DMSText(double degrees, bool isSigned, char positiveLetter, char negativeLetter);
UTF8String DMS(double degrees);           // signed, no letters
UTF8String DMSLatitude(double degrees);   // unsigned, 'N' or 'S'
UTF8String DMSLongitude(double degrees);  // unsigned, 'E' or 'W'

}  // namespace Formatting
