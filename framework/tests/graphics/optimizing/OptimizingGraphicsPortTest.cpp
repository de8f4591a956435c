/*
 * Checks a port that sits in front of another one and passes on a reduced stream of calls. Fixed
 * cases look at both sides of it: the assertion reports it raises, caught by a recorder, and the
 * calls that reach a logging target. The last test sends random drawing through the port and
 * straight to a second target, then compares where the points land. Ports are mostly destroyed
 * before the results are read, because destruction can raise reports too.
 */
#include "BoxRecorder.h"
#include "ExceptionText.h"
#include "RegisteredSelfTests.h"

#include "graphics/logging/LoggingGraphicsPort.h"
#include "graphics/optimizing/OptimizingGraphicsPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();

TEST(OptimizingGraphicsPort, RegisteredSelfTestPasses) { ExpectRegisteredSelfTestsPass({"TestOptimizingGraphicsPort"}); }

std::vector<std::string> Reports(BoxRecorder& boxes) {
    std::vector<std::string> reports;
    // Keeps the first line of each report. A text without a newline is kept whole, as find then
    // returns npos and substr takes everything.
    for (const std::string& text : boxes.Texts()) reports.push_back(text.substr(0, text.find('\n')));
    return reports;
}

// Each breach of the port contract is reported and the call goes on as described.
TEST(OptimizingGraphicsPort, BreachesAreReportedAndTheCallGoesOn) {
    struct Case {
        std::function<void(IGraphicsPort&)> draw;  // on a port that has had set_defaults
        std::vector<std::string> reports;
        // Paths are held back. A move_to with no line after it never reaches the target, nor does
        // its stroke, and neither does a group in which nothing is drawn, so several of these
        // strings are shorter than the calls made.
        std::string passed;  // what reaches the target after the defaults
    };
    // A bad value is reported and still passed on unchanged. One mistake can bring several
    // reports: a NaN move_to leaves the current point undefined, so the line_to after it complains
    // as well, and each NaN dash element is reported separately from the NaN offset.
    const Case cases[] = {
        {[](IGraphicsPort& p) { p.set_source_rgba(1.5f, 0, 0, 1); }, {"set_source_rgba with values outside range of 0 to 1"},
         "set_source_rgba (1.500000, 0.000000, 0.000000, 1.000000)\n"},
        {[](IGraphicsPort& p) { p.set_source_rgba(0, 0, kNaNf, 1); }, {"set_source_rgba with values outside range of 0 to 1"},
         "set_source_rgba (0.000000, 0.000000, nan, 1.000000)\n"},
        {[](IGraphicsPort& p) { p.set_line_width(-1); }, {"set_line_width bad argument"}, "set_line_width (-1.000000)\n"},
        {[](IGraphicsPort& p) { p.move_to(kNaN, 0); p.line_to(1, 1); p.stroke(); }, {"move_to with Nan argument", "line_to from undefined initial point"},
         "move_to (nan, 0.000000)\nline_to (1.000000, 1.000000)\nstroke()\n"},
        {[](IGraphicsPort& p) { p.move_to(0, 0); p.line_to(1, kNaN); p.stroke(); }, {"line_to with Nan argument"},
         "move_to (0.000000, 0.000000)\nline_to (1.000000, nan)\nstroke()\n"},
        {[](IGraphicsPort& p) { p.line_to(1, 1); p.stroke(); }, {"line_to from undefined initial point"},
         "line_to (1.000000, 1.000000)\nstroke()\n"},
        {[](IGraphicsPort& p) { p.curve_to(0, 0, 1, 1, 2, 2); p.stroke(); }, {"curve_to from undefined initial point"},
         "curve_to (0.000000, 0.000000, 1.000000, 1.000000, 2.000000, 2.000000)\nstroke()\n"},
        {[](IGraphicsPort& p) { p.move_to(0, 0); p.transform(GraphicsMatrix(kNaN, 0, 0, 1, 0, 0)); p.stroke(); },
         {"transform with Nan matrix element", "transform with an active path"},
         "transform(nan, 0.000000, 0.000000, 1.000000, 0.000000, 0.000000)\n"},
        {[](IGraphicsPort& p) { p.move_to(0, 0); p.save(); p.restore(); p.stroke(); },
         {"save with an active path", "restore with an active path"}, "save()\nrestore()\n"},
        {[](IGraphicsPort& p) { p.move_to(0, 0); p.begin_transparency_group(2); p.end_transparency_group(); p.stroke(); },
         {"begin_transparency_group with alpha outside range of 0 to 1", "begin_transparency_group with an active path",
          "end_transparency_group with an active path"},
         ""},
        {[](IGraphicsPort& p) { p.move_to(0, 0); p.show_text(kNaN, 1, UTF8String("t")); p.stroke(); },
         {"show_text with Nan argument", "show_text with an active path"}, "show_text (nan, 1.000000, \"t\")\n"},
        {[](IGraphicsPort& p) { p.set_font_face(UTF8String()); p.show_text(0, 0, UTF8String("t")); },
         {"set_font_face without face name", "show_text with undefined font face"},
         "set_font_face (\"\")\nshow_text (0.000000, 0.000000, \"t\")\n"},
        {[](IGraphicsPort& p) { p.set_font_size(0); }, {"set_font_size bad argument"}, "set_font_size (0.000000)\n"},
        {[](IGraphicsPort& p) { p.set_dashes({1, kNaNf, kNaNf}, kNaNf); },
         {"set_dash with Nan offset_points", "set_dash with Nan dashes_points element", "set_dash with Nan dashes_points element"},
         "set_dashes ({1, Nan, Nan}, nan)\n"},
    };
    for (const Case& c : cases) {
        // Answers each assertion box with retry, which lets the call continue. It is declared
        // outside the port's scope so that it also catches what the destructor reports.
        BoxRecorder boxes(platform::kAnswerRetry);
        StringLogGraphicsPort defaults, log;
        {
            OptimizingGraphicsPort port(&log);
            port.set_defaults();
            // Sends the defaults to a log of their own, so the expected text can be put together
            // without spelling out those lines.
            defaults.set_defaults();
            c.draw(port);
        }
        std::vector<std::string> expected;
        for (const std::string& r : c.reports) expected.push_back("Assert: " + r);
        // The text passed on serves as the label that tells which case failed.
        EXPECT_EQ(Reports(boxes), expected) << c.passed;
        EXPECT_EQ(log.GetLog().s, defaults.GetLog().s + c.passed);
    }
}

// Here set_defaults is left out on purpose. Each drawing call reports just the attributes it
// needs: a stroke wants colour, width and dashes, a fill only the colour, and text the colour,
// font face and size.
TEST(OptimizingGraphicsPort, DrawingWithAttributesNeverSetIsReported) {
    struct Case { std::function<void(IGraphicsPort&)> draw; std::vector<std::string> reports; };
    const Case cases[] = {
        {[](IGraphicsPort& p) { p.move_to(0, 0); p.line_to(1, 1); p.stroke(); },
         {"stroke with undefined color", "stroke with undefined line width", "stroke with undefined dash style"}},
        {[](IGraphicsPort& p) { p.set_source_rgba(0, 0, 0, 1); p.set_line_width(1); p.move_to(0, 0); p.stroke(); },
         {"stroke with undefined dash style"}},
        {[](IGraphicsPort& p) { p.move_to(0, 0); p.line_to(1, 1); p.fill(); }, {"stroke with undefined color"}},
        {[](IGraphicsPort& p) { p.show_text(0, 0, UTF8String("t")); },
         {"show_text with undefined color", "show_text with undefined font face", "show_text with undefined font size"}},
    };
    for (const Case& c : cases) {
        BoxRecorder boxes(platform::kAnswerRetry);
        StringLogGraphicsPort log;
        {
            OptimizingGraphicsPort port(&log);
            c.draw(port);
        }
        std::vector<std::string> expected;
        for (const std::string& r : c.reports) expected.push_back("Assert: " + r);
        EXPECT_EQ(Reports(boxes), expected);
    }
}

TEST(OptimizingGraphicsPort, DestructionReportsAnOpenPathAndUndrawnGroupsThenTheTrackersOwn) {
    BoxRecorder boxes(platform::kAnswerRetry);
    StringLogGraphicsPort log;
    {
        OptimizingGraphicsPort port(&log);
        // Passed on at once, whereas the path and the group below are held back. That is why
        // save() is the only line in the log.
        port.save();
        port.move_to(1, 1);
        port.begin_transparency_group(0.5f);
    }
    // The order matters: the first report comes from the call itself, the next two from the port's
    // destruction, and the tracker's checks of its nesting come last.
    EXPECT_EQ(Reports(boxes), (std::vector<std::string>{
                                  "Assert: begin_transparency_group with an active path",
                                  "Assert: Destroying a graphics port with an active path",
                                  "Assert: Destroying a graphics port with pending transparency groups",
                                  "Assert: GStateTracker: more begin_transparency_group()s than end_transparency_group()s",
                                  "Assert: GStateTracker: more save()s than restore()s"}));
    EXPECT_EQ(log.GetLog().s, "save()\n");
}

TEST(OptimizingGraphicsPort, TheTrackerRefusesBadNestingAfterTheTargetGotTheCall) {
    BoxRecorder boxes(platform::kAnswerRetry);
    StringLogGraphicsPort log;
    OptimizingGraphicsPort port(&log);
    // The target sees restore() before the tracker looks at its stack, so the call is already in
    // the log when the exception arrives. A box is reported as well as the exception.
    EXPECT_EQ(TextOf([&] { port.restore(); }), "GStateTracker restore() without matching save()");
    EXPECT_EQ(log.GetLog().s, "restore()\n");
    EXPECT_EQ(Reports(boxes), std::vector<std::string>{"Assert: save/restore stack underflow"});
}

// A target that maps every path point through the transformation it was given, so two call
// streams can be compared by where their points land.
class DevicePoints : public GStateTracker {
public:
    // The tracker needs a complete state from the start, since Current() is used for each point.
    // Initial is static because it runs before this object exists.
    DevicePoints() : GStateTracker(Initial()) {}
    std::vector<Vector2> points;
    // Uses the matrix in force at the moment of the call. Save, restore and transform are not
    // overridden, so the tracker underneath keeps that matrix up to date.
    void move_to(double x, double y) override { points.push_back(Vector2(x, y) * Current().matrix); }
    void line_to(double x, double y) override { points.push_back(Vector2(x, y) * Current().matrix); }
    void curve_to(double x1, double y1, double x2, double y2, double x3, double y3) override {
        // Control points are recorded like the end point, so one curve adds three points.
        for (Vector2 p : {Vector2(x1, y1), Vector2(x2, y2), Vector2(x3, y3)}) points.push_back(p * Current().matrix);
    }
    void show_text(double x, double y, const UTF8String&) override { points.push_back(Vector2(x, y) * Current().matrix); }

private:
    static State Initial() {
        State s;
        ResetState(s);
        return s;
    }
};

// Translations are folded into the coordinates, and the rest of each transform is passed on:
// whatever the mix of translations, turns, scales, shears and mirrors, every point must land
// where it would without the port.
TEST(OptimizingGraphicsPort, FoldedTranslationsLandEveryPointWhereTheDirectCallsDo) {
    // A fixed seed repeats the same run each time with a given standard library. The distributions
    // may yield other numbers elsewhere, which does no harm since nothing depends on particular
    // values.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> coordinate(-100, 100), unit(-2, 2), angle(-3.2, 3.2);
    for (int run = 0; run < 200; ++run) {
        DevicePoints direct, optimized;
        {
            OptimizingGraphicsPort port(&optimized);
            for (IGraphicsPort* p : {static_cast<IGraphicsPort*>(&port), static_cast<IGraphicsPort*>(&direct)}) p->set_defaults();
            int depth = 0;
            for (int step = 0; step < 40; ++step) {
                GraphicsMatrix m;
                // Values from 4 to 6 fall to the default, so about three in seven matrices are the
                // mirror that swaps x and y.
                const int kind = static_cast<int>(random() % 7);
                // Drawn once, before either port is called, so both get identical values.
                const double t = angle(random), tx = coordinate(random), ty = coordinate(random);
                switch (kind) {
                    case 0: m = GraphicsMatrix(1, 0, 0, 1, tx, ty); break;
                    case 1: m = GraphicsMatrix(std::cos(t), std::sin(t), -std::sin(t), std::cos(t), tx, ty); break;
                    case 2: m = GraphicsMatrix(unit(random), 0, 0, unit(random), tx, ty); break;
                    // The order in which these arguments are evaluated is not specified, but both
                    // ports receive the one finished matrix.
                    case 3: m = GraphicsMatrix(unit(random), unit(random), unit(random), unit(random), tx, ty); break;
                    default: m = GraphicsMatrix(0, 1, 1, 0, 0, 0); break;  // a mirror without translation
                }
                const int op = static_cast<int>(random() % 5);
                const Vector2 a(coordinate(random), coordinate(random)), b(coordinate(random), coordinate(random));
                for (IGraphicsPort* p : {static_cast<IGraphicsPort*>(&port), static_cast<IGraphicsPort*>(&direct)}) {
                    switch (op) {
                        // With a translation by (10, 20), a move_to(1, 2) lands directly on (11,
                        // 22). The port may instead pass move_to(11, 22) without the translation,
                        // and the point is the same.
                        case 0: p->transform(m); break;
                        case 1: if (depth < 8) p->save(); break;
                        case 2: if (depth > 0) p->restore(); break;
                        // The path is finished within the step, so no transform, save or restore
                        // can fall into an open path, which the port would report.
                        case 3: p->move_to(a.x, a.y); p->line_to(b.x, b.y); p->curve_to(a.x, b.y, b.x, a.y, a.x + 1, b.y); p->stroke(); break;
                        default: p->show_text(a.x, a.y, UTF8String("x")); break;
                    }
                }
                // Changed only after both ports have had the operation. Counting inside the loop
                // would let the second port see another depth, and at the limits one would save or
                // restore and the other would not.
                if (op == 1 && depth < 8) ++depth;
                if (op == 2 && depth > 0) --depth;
            }
            // Undoes the saves still open, so that neither tracker is destroyed with unbalanced
            // nesting.
            for (; depth > 0; --depth) {
                port.restore();
                direct.restore();
            }
        }
        // Stops here if a point was lost or added; the loop below indexes both lists with the same
        // number.
        ASSERT_EQ(optimized.points.size(), direct.points.size());
        for (std::size_t i = 0; i < direct.points.size(); ++i) {
            // Folding changes the order of the arithmetic, so the last digits may differ. The
            // tolerance grows with the coordinates: a point at (300, -699) gives a scale of 1000
            // and allows 1e-6.
            const double scale = 1 + std::abs(direct.points[i].x) + std::abs(direct.points[i].y);
            ASSERT_NEAR(optimized.points[i].x, direct.points[i].x, 1e-9 * scale) << "run " << run << " point " << i;
            ASSERT_NEAR(optimized.points[i].y, direct.points[i].y, 1e-9 * scale) << "run " << run << " point " << i;
        }
    }
}

}  // namespace
