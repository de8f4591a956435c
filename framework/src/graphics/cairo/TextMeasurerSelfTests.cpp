// The text measurer's self-test: plausible extents, and widths that scale with the text, the
// size and the tracking.

#include "graphics/cairo/TextMeasurer.h"
#include "runtime/selftest/UnitTests.h"

#include <cmath>

namespace {

// The bound is inclusive, and a NaN on either side compares false, so it fails the check.
bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

TextExtents Measured(const char* text, float size, float tracking) {
    FontSpec font;
    font.face = UTF8String("Helvetica");
    font.SetSize(size);
    font.SetTracking(tracking);
    TextExtents extents;
    TextMeasurer::Measure(font, UTF8String(text), extents);
    return extents;
}

void TestTextMeasurer() {
    // Equals the font size of `foo`, so the limits below are multiples of it: ink height under 20
    // points, advance under 40.
    const double t = 10;
    const TextExtents foo = Measured("Foo", 10, 0);
    UNIT_TEST_CHECK(foo.fXBearing >= 0);
    UNIT_TEST_CHECK(foo.fYBearing > 0 && foo.fYBearing < 2 * t);
    UNIT_TEST_CHECK(foo.fWidth > 0 && foo.fWidth < 4 * t);
    UNIT_TEST_CHECK(foo.fHeight > 0 && foo.fHeight < 2 * t);
    UNIT_TEST_CHECK(foo.fXAdvance > 0 && foo.fXAdvance < 4 * t);
    UNIT_TEST_CHECK(Near(foo.fYAdvance, 0, 1e-9));

    const TextExtents twice = Measured("FooFoo", 10, 0);
    UNIT_TEST_CHECK(Near(twice.fHeight, foo.fHeight, 1e-9));
    // Ink width leaves out the space around the outer glyphs, so doubling it misses the gap
    // between the two words; hence the 2 point slack.
    UNIT_TEST_CHECK(Near(twice.fWidth, 2 * foo.fWidth, 2.0));

    const TextExtents large = Measured("Foo", 20, 0);
    UNIT_TEST_CHECK(Near(large.fHeight, 2 * foo.fHeight, 1.0));
    UNIT_TEST_CHECK(Near(large.fWidth, 2 * foo.fWidth, 1.0));

    // Tracking is added after cairo has measured, and only to width and x advance: 3 characters
    // times 2 points gives 6, the last character included. The other extents must stay as they
    // were.
    const TextExtents tracked = Measured("Foo", 10, 2);
    UNIT_TEST_CHECK(Near(tracked.fXBearing, foo.fXBearing, 1e-9));
    UNIT_TEST_CHECK(Near(tracked.fYBearing, foo.fYBearing, 1e-9));
    UNIT_TEST_CHECK(Near(tracked.fWidth, foo.fWidth + 6, 1e-9));
    UNIT_TEST_CHECK(Near(tracked.fHeight, foo.fHeight, 1e-9));
    UNIT_TEST_CHECK(Near(tracked.fXAdvance, foo.fXAdvance + 6, 1e-9));
    UNIT_TEST_CHECK(Near(tracked.fYAdvance, foo.fYAdvance, 1e-9));
}

// Nothing here calls the test directly; it is handed over when this namespace-scope object is
// constructed.
const UnitTests::Register kTextMeasurer("TestTextMeasurer", TestTextMeasurer);

}  // namespace
