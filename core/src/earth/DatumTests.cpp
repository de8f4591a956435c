/*
 * Runs the built-in datum table and the Molodensky shifts through three tests that register
 * themselves by name when the program's static objects are constructed. The listing and the shift
 * test print values and compare nothing, so a changed number has to be noticed by reading their
 * output. The matching test does check, passing the names it finds to the small Check functions.
 */
#include "earth/DatumTests.h"

#include "earth/Datum.h"
#include "earth/DatumTable.h"
#include "earth/Molodensky.h"
#include "runtime/math/Constants.h"
#include "runtime/selftest/UnitTests.h"

#include <cstdio>

namespace DatumTests {

void LoadedDatums() {
    DatumTable::Load();
    for (const UTF8String& name : DatumTable::EllipsoidNames()) std::printf("Ellipsoid: %s\n", name.c_str());
    for (const UTF8String& name : DatumTable::DatumNames()) {
        std::printf("Datum: %s\n", name.c_str());
        for (const UTF8String& method : DatumTable::ListNames(name)) std::printf("   Transform: %s\n", method.c_str());
    }
}

void CheckMatchingDatum(const UTF8String& m) { UNIT_TEST_CHECK(m.s == "Kalianpur 1975"); }

void CheckMatchingEllipsoid(const UTF8String& m) { UNIT_TEST_CHECK(m.s == "Everest 1830 (1975 Definition)"); }

void CheckMatchingTransform(const std::pair<UTF8String, UTF8String>& n) {
    UNIT_TEST_CHECK(n.first == "Kalianpur 1975");
    UNIT_TEST_CHECK(n.second == "Molodensky");
}

// The first two searches run on a datum built without a transformation, so they match by ellipsoid
// and datum alone. The third runs on a datum rebuilt from a GeodeticTransform, not on the one
// looked up by key.
void FindMatchingDatum() {
    const Datum kalianpur = Datum::FromGeodeticDatum(GeodeticDatum::FromName("Kalianpur 1975"));
    CheckMatchingDatum(DatumTable::FindMatchingDatum(kalianpur.GetTransformRecord()));
    CheckMatchingEllipsoid(DatumTable::FindMatchingEllipsoid(kalianpur.GetTransformRecord()));
    const Datum shifted = Datum::FromName("Kalianpur 1975::Molodensky");
    const Datum copy = Datum::FromTransform(GeodeticTransform(shifted));
    CheckMatchingTransform(DatumTable::FindMatchingTransform(copy));
}

namespace {

void ShiftAndPrint(Spherical (*shift)(const Spherical&, double, const Datum&, const Datum&, double&)) {
    const Datum source = Datum::FromTransform(GeodeticTransform::FromName("North American Datum 1927", "USA Mean Molodensky"));
    const Datum target = Datum::FromGeodeticDatum(GeodeticDatum::FromName("WGS 84"));
    const Spherical point(0.5235987755982988, -1.7453292519943295, 0);
    double height = 0;
    // The returned point carries height 0, so the shifted height is printed from the output
    // argument.
    const Spherical shifted = shift(point, 232, source, target, height);
    std::printf("%.13f %.13f %.13f\n", shifted.latitude * lum::kDegreesPerRadian, shifted.longitude * lum::kDegreesPerRadian, height);
}

}  // namespace

void ConvertDatum() {
    // The first line printed comes from the opposite translation sign, the second from source
    // minus target; swapping these calls swaps the meaning of the output.
    ShiftAndPrint(Molodensky::ShiftByTargetMinusSource);
    ShiftAndPrint(Molodensky::ShiftBySourceMinusTarget);
}

namespace {

const UnitTests::Register gLoadedDatums("LoadedDatumsTest", LoadedDatums);
const UnitTests::Register gFindMatchingDatum("TestFindMatchingDatum", FindMatchingDatum);
const UnitTests::Register gConvertDatum("TestConvertDatum", ConvertDatum);

}  // namespace

}  // namespace DatumTests
