// Self-test of the coordinate texts, run from the Test menu.

#include "runtime/numbertext/AngleText.h"
#include "runtime/selftest/UnitTests.h"

namespace {

// Compares exact texts for signs, hemisphere letters, omitted zero parts and seconds rounded to
// four decimals.
void TestDMS() {
    UNIT_TEST_CHECK(Formatting::DMS(5).s == "5\u00B0");
    UNIT_TEST_CHECK(Formatting::DMSLatitude(5).s == "5\u00B0N");
    UNIT_TEST_CHECK(Formatting::DMSLongitude(5).s == "5\u00B0E");
    UNIT_TEST_CHECK(Formatting::DMS(-5).s == "-5\u00B0");
    UNIT_TEST_CHECK(Formatting::DMSLatitude(-5).s == "5\u00B0S");
    UNIT_TEST_CHECK(Formatting::DMSLongitude(-5).s == "5\u00B0W");
    UNIT_TEST_CHECK(Formatting::DMS(5.0 / 60).s == "0\u00B05'");
    UNIT_TEST_CHECK(Formatting::DMS(5.0 / 3600).s == "0\u00B00'5\"");
    UNIT_TEST_CHECK(Formatting::DMS(5.555555 / 3600).s == "0\u00B00'5.5556\"");
    UNIT_TEST_CHECK(Formatting::DMS(DegreesFromDMS(5, 18, 0)).s == "5\u00B018'");
    // An offset of 1e-12 degrees is 3.6e-9 arc-seconds, far below the step of 1e-4, so these
    // values have to print like 5.3 and 5 themselves; the lower ones must not slip to 17 minutes
    // or 4 degrees.
    UNIT_TEST_CHECK(Formatting::DMS(5.300000000001).s == "5\u00B018'");
    UNIT_TEST_CHECK(Formatting::DMS(5.299999999999).s == "5\u00B018'");
    UNIT_TEST_CHECK(Formatting::DMS(5.000000000001).s == "5\u00B0");
    UNIT_TEST_CHECK(Formatting::DMS(4.999999999999).s == "5\u00B0");
}

UnitTests::Register gTestDMS("TestDMS", TestDMS);

}  // namespace
