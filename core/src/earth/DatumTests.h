#pragma once
// The datum module's built-in tests, registered as "LoadedDatumsTest", "TestFindMatchingDatum"
// and "TestConvertDatum". They print to standard output and fail by throwing.

#include "runtime/encoding/UTFString.h"

#include <utility>

namespace DatumTests {

// Prints every ellipsoid, then every geodetic datum followed by its transformation methods, in
// registration order ("Ellipsoid: ", "Datum: ", "   Transform: ").
void LoadedDatums();
// Checks the matching searches on "Kalianpur 1975" and "Kalianpur 1975::Molodensky".
void FindMatchingDatum();
// Shifts 30° N 100° W, 232 m from "North American Datum 1927::USA Mean Molodensky" to WGS 84
// with both Molodensky variants and prints each result.
void ConvertDatum();

// The checks of FindMatchingDatum on the names found: m the datum or ellipsoid name, n the pair
// (datum name, method name). A failed check reports its expression and throws
// "unexpected: <expression>".
void CheckMatchingDatum(const UTF8String& m);
void CheckMatchingEllipsoid(const UTF8String& m);
void CheckMatchingTransform(const std::pair<UTF8String, UTF8String>& n);

}  // namespace DatumTests
