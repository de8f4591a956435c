// Self-tests of the angle readers, run from the Test menu.

#include "runtime/parsing/AngleParsing.h"
#include "runtime/selftest/UnitTests.h"

namespace {

// Adds the terms so that they round as in DMSCore. Reads compares exactly, and grouping the sum
// differently could change the last bit.
double dms(double d, double m, double s) { return d + m / 60 + s / 3600; }

bool Reads(const char* text, double expected) {
    // The start value equals no expected result, so a reader that returned true without writing
    // would be noticed.
    double v = -999;
    return Parsing::DMS(text, v) && v == expected;
}
bool Fails(const char* text) {
    double v = -999;
    return !Parsing::DMS(text, v);
}

void TestDMS() {
    UNIT_TEST_CHECK(Fails(""));
    UNIT_TEST_CHECK(Fails("fred"));
    UNIT_TEST_CHECK(Reads("23", 23) && Reads("+23", 23));
    UNIT_TEST_CHECK(Reads(".25", 0.25) && Reads("-0.25", -0.25));
    UNIT_TEST_CHECK(Reads("1/2/3", dms(1, 2, 3)));
    UNIT_TEST_CHECK(Reads("/2/3", dms(0, 2, 3)));
    UNIT_TEST_CHECK(Reads("//3", dms(0, 0, 3)));
    UNIT_TEST_CHECK(Reads("1//3", dms(1, 0, 3)));
    UNIT_TEST_CHECK(Reads("1/2", dms(1, 2, 0)) && Reads("1/2/", dms(1, 2, 0)));
    UNIT_TEST_CHECK(Reads("1//", dms(1, 0, 0)));
    UNIT_TEST_CHECK(Reads("1/2/3.3", dms(1, 2, 3.3)));
    UNIT_TEST_CHECK(Reads("1/2.2", dms(1, 2.2, 0)));
    // In each text a field with a fraction is followed by a non-zero smaller field.
    for (const char* text : {"1/2.2/3.3", "1.1/2/3.3", "1.1/2.2/3", "1.1/2.2"}) UNIT_TEST_CHECK(Fails(text));
    UNIT_TEST_CHECK(Reads("1\u00B0", 1));
    UNIT_TEST_CHECK(Reads("1\u00B02", dms(1, 2, 0)) && Reads("1\u00B02'", dms(1, 2, 0)));
    UNIT_TEST_CHECK(Reads("1\u00B03\"", dms(1, 0, 3)));
    UNIT_TEST_CHECK(Reads("1\u00B02'3", dms(1, 2, 3)) && Reads("1\u00B02'3\"", dms(1, 2, 3)));
    UNIT_TEST_CHECK(Reads("2'", dms(0, 2, 0)));
    UNIT_TEST_CHECK(Reads("2'3", dms(0, 2, 3)) && Reads("2'3\"", dms(0, 2, 3)));
    UNIT_TEST_CHECK(Reads("3\"", dms(0, 0, 3)));
    // Both texts are well-formed and get through DMSCore; the range test in DMS rejects them.
    UNIT_TEST_CHECK(Fails("361") && Fails("-361"));
    // The first field written may exceed 60, because no larger field stands before it.
    UNIT_TEST_CHECK(Reads("70'", dms(0, 70, 0)) && Reads("70\"", dms(0, 0, 70)) && Reads("70'1\"", dms(0, 70, 1)));
    for (const char* text : {"1\u00B070'", "1\u00B070\"", "1'70\""}) UNIT_TEST_CHECK(Fails(text));
}

void TestDMSLatitude() {
    double v = 0;
    for (const char* text : {"90", "90N", "90n"}) UNIT_TEST_CHECK(Parsing::DMSLatitude(text, v) && v == 90);
    for (const char* text : {"-90", "90S", "90s"}) UNIT_TEST_CHECK(Parsing::DMSLatitude(text, v) && v == -90);
    // These cover three reasons to fail: a sign together with a letter, a value beyond 90 in
    // either direction, and a longitude letter.
    for (const char* text : {"-90N", "-90S", "+90N", "+90S", "91", "-91", "90E", "90W"})
        UNIT_TEST_CHECK(!Parsing::DMSLatitude(text, v));
}

void TestDMSLongitude() {
    double v = 0;
    // The range is lopsided: it reaches 360 to the east but, as the next checks show, only 180 to
    // the west.
    for (const char* text : {"360", "360E", "360e"}) UNIT_TEST_CHECK(Parsing::DMSLongitude(text, v) && v == 360);
    for (const char* text : {"-180", "180W", "180w"}) UNIT_TEST_CHECK(Parsing::DMSLongitude(text, v) && v == -180);
    for (const char* text : {"-90E", "-90W", "+90E", "+90W", "361", "-181", "90N", "90S"})
        UNIT_TEST_CHECK(!Parsing::DMSLongitude(text, v));
}

// Nothing else here refers to the test functions, so a new test needs an object like these. They
// are constructed during static initialisation.
UnitTests::Register gTestDMS("TestDMS", TestDMS);
UnitTests::Register gTestDMSLatitude("TestDMSLatitude", TestDMSLatitude);
UnitTests::Register gTestDMSLongitude("TestDMSLongitude", TestDMSLongitude);

}  // namespace
