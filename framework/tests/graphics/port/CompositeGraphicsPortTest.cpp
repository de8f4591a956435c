/*
 * Checks the port that passes each drawing call on to a list of targets, and the two operations,
 * set_defaults and circle, that the interface builds from its basic ones. Logging ports turn calls
 * into lines of text, so forwarding is judged by comparing logs. The circle is collected as
 * numbers instead, because the logs show only six decimals. Targets are added by address, and each
 * test declares them before the composite so that they outlive it.
 */
#include "graphics/logging/LoggingGraphicsPort.h"
#include "graphics/port/CompositeGraphicsPort.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Every basic operation once, then the two the interface implements itself.
void DrawEverything(IGraphicsPort& p) {
    // Arguments mostly differ within a call, so a forwarder that swapped two of them would change
    // the log.
    p.set_source_rgba(0.5f, 0.25f, 0, 1);
    p.set_line_width(2);
    p.move_to(1, 2);
    p.line_to(3, 4);
    p.curve_to(1, 2, 3, 4, 5, 6);
    p.stroke();
    p.transform(GraphicsMatrix(1, 2, 3, 4, 5, 6));
    p.save();
    p.restore();
    p.begin_transparency_group(0.5f);
    p.end_transparency_group();
    p.show_text(1, 2, UTF8String("x"));
    p.set_font_face(UTF8String("Times"));
    p.set_font_size(12);
    p.set_tracking(0.5f);
    p.set_dashes({1, 2}, 0.5f);
    p.fill();
    p.set_defaults();
    p.circle(1, 1, 1);
}

TEST(CompositeGraphicsPort, AnEmptyCompositeAcceptsEveryCall) {
    CompositeGraphicsPort composite;
    EXPECT_NO_THROW(DrawEverything(composite));
}

TEST(CompositeGraphicsPort, EveryTargetGetsEveryCallInTheOrderAdded) {
    StringLogGraphicsPort alone, first, second;
    // The reference log: the same calls made straight on a port, without the composite.
    DrawEverything(alone);
    CompositeGraphicsPort composite;
    composite.Add(&first);
    composite.Add(&second);
    composite.Add(&first);
    DrawEverything(composite);
    EXPECT_EQ(second.GetLog(), alone.GetLog());
    // Added twice, each call arrives twice in a row.
    std::string doubled;
    // Cuts the log into lines with their newline kept, which relies on each entry ending in one.
    // Doubling line by line also checks the order: a target added twice gets call one twice, then
    // call two twice, not the whole drawing twice.
    for (std::size_t start = 0; start < alone.GetLog().s.size();) {
        const std::size_t end = alone.GetLog().s.find('\n', start) + 1;
        const std::string line = alone.GetLog().s.substr(start, end - start);
        doubled += line + line;
        start = end;
    }
    EXPECT_EQ(first.GetLog().s, doubled);
}

// A target that refuses strokes.
class Refusing : public StringLogGraphicsPort {
public:
    // Only stroke is replaced; the other calls are still logged.
    void stroke() override { throw std::runtime_error("no"); }
};

TEST(CompositeGraphicsPort, ATargetThatThrowsStopsTheCallForTheTargetsBehindIt) {
    StringLogGraphicsPort before, after;
    Refusing refusing;
    CompositeGraphicsPort composite;
    composite.Add(&before);
    composite.Add(&refusing);
    composite.Add(&after);
    // This call reaches all three targets, which shows that the last one is connected and misses
    // only the stroke.
    composite.move_to(1, 1);
    EXPECT_THROW(composite.stroke(), std::runtime_error);
    // The exception comes through to the caller, and a target served earlier keeps the call;
    // nothing is undone.
    EXPECT_EQ(before.GetLog().s, "move_to (1.000000, 1.000000)\nstroke()\n");
    EXPECT_EQ(after.GetLog().s, "move_to (1.000000, 1.000000)\n");
}

TEST(IGraphicsPort, SetDefaultsIsFiveBasicCalls) {
    StringLogGraphicsPort log;
    CompositeGraphicsPort composite;
    composite.Add(&log);
    // Called on the composite, yet the target logs basic calls and no set_defaults of its own.
    // Tracking is not among them, so it keeps its value.
    composite.set_defaults();
    EXPECT_EQ(log.GetLog().s,
              "set_source_rgba (0.000000, 0.000000, 0.000000, 1.000000)\n"
              "set_line_width (1.000000)\n"
              "set_font_face (\"Helvetica\")\n"
              "set_font_size (10.000000)\n"
              "set_dashes ({}, 0.000000)\n");
}

// Records the circle's calls as numbers, to compare exactly.
class PathCollector : public CompositeGraphicsPort {
public:
    // A move is stored as two numbers and a curve as six, so the length tells them apart. Other
    // calls go to the base class, which has no targets here, and leave no trace.
    std::vector<std::vector<double>> calls;
    void move_to(double x, double y) override { calls.push_back({x, y}); }
    void curve_to(double x1, double y1, double x2, double y2, double x3, double y3) override {
        calls.push_back({x1, y1, x2, y2, x3, y3});
    }
};

TEST(IGraphicsPort, CircleIsAMoveAndFourQuarterArcsEndingOnTheStart) {
    // The usual handle length for drawing a quarter of a unit circle as one cubic curve, 4/3 *
    // (sqrt(2) - 1).
    const double k = 0.5522847498307935;
    struct Case { double cx, cy, r; std::vector<std::vector<double>> expected; };
    // For centre (3, -2) and radius 2 the path starts at (5, -2), and the first arc heads towards
    // larger y, ending at (3, 0). A zero radius still gives all five calls, collapsed onto the
    // centre.
    const Case cases[] = {
        {0, 0, 1, {{1, 0}, {1, k, k, 1, 0, 1}, {-k, 1, -1, k, -1, 0}, {-1, -k, -k, -1, 0, -1}, {k, -1, 1, -k, 1, 0}}},
        {3, -2, 2, {{5, -2}, {5, -2 + 2 * k, 3 + 2 * k, 0, 3, 0}, {3 - 2 * k, 0, 1, -2 + 2 * k, 1, -2},
                    {1, -2 - 2 * k, 3 - 2 * k, -4, 3, -4}, {3 + 2 * k, -4, 5, -2 - 2 * k, 5, -2}}},
        {4, 5, 0, {{4, 5}, {4, 5, 4, 5, 4, 5}, {4, 5, 4, 5, 4, 5}, {4, 5, 4, 5, 4, 5}, {4, 5, 4, 5, 4, 5}}},
    };
    for (const Case& c : cases) {
        PathCollector port;
        port.circle(c.cx, c.cy, c.r);
        // Doubles are compared exactly, so rearranging the arithmetic in circle can fail this
        // through rounding alone.
        EXPECT_EQ(port.calls, c.expected) << c.cx << " " << c.cy << " " << c.r;
    }
}

}  // namespace
