#pragma once
// Angles in degrees as users and data files write them: decimal degrees ("-0.25"), degrees,
// minutes and seconds with marks (1°2'3"), slash-separated fields ("1/2/3"), minutes or seconds
// alone ("2'", "3\""), and, where allowed, a trailing hemisphere letter ("90S", "180w") instead of
// a sign. Blanks may stand between all tokens. Minutes and seconds that follow a larger field must
// lie within 0..60 and only the last field written may have a fraction. Readers return true or
// false and never throw; they may be called from any thread (parses are serialised).

#include "runtime/encoding/UTFString.h"

#include <utility>

namespace Parsing {

// Reads the angle; hemisphere letters ("nNsS" for latitude, "eEwW" for longitude) are accepted
// only where allowed and never together with a sign. `degrees` is written only on success.
bool DMSCore(const UTF8String& text, double& degrees, bool latitudeLetters, bool longitudeLetters);

// DMSCore without letters, then the range [-360, 360].
bool DMS(const UTF8String& text, double& degrees);
// DMSCore with latitude letters, then the range [-90, 90].
bool DMSLatitude(const UTF8String& text, double& degrees);
// DMSCore with longitude letters, then the range [-180, 360].
bool DMSLongitude(const UTF8String& text, double& degrees);
// The three above store the value read before the range test: a value out of range is left in
// `degrees` although they return false.

// "latitude, longitude": exactly two comma-separated pieces (empty pieces are dropped). The pair
// is written only when both are read.
bool DMSLatitudeLongitude(const UTF8String& text, std::pair<double, double>& latitudeLongitude);

// Builds the shared angle grammar now rather than on first use.
void DMSGrammar();

}  // namespace Parsing
