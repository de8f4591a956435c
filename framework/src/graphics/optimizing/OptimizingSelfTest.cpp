// The optimizing port's self-test: call sequences made on an optimizing port in front of a string
// log, each compared with the log the target must receive.

#include "graphics/logging/LoggingGraphicsPort.h"
#include "graphics/optimizing/OptimizingGraphicsPort.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/selftest/UnitTests.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

// One scenario: the calls made on the optimizing port and the exact text its target must log for
// them. The comparison covers the whole string, so a call missing, extra or out of order fails the
// case, and so does a lost newline after the last one. A draw should end its paths and close its
// groups, since the port reports leftovers when it is destroyed.
struct Case {
    std::function<void(IGraphicsPort&)> draw;
    std::string expected;  // the target's log
};

// The five lines of set_defaults as they reach a target that had nothing set.
const std::string kDefaultsLog =
    "set_source_rgba (0.000000, 0.000000, 0.000000, 1.000000)\nset_line_width (1.000000)\n"
    "set_font_face (\"Helvetica\")\nset_font_size (10.000000)\nset_dashes ({}, 0.000000)\n";

// A one-float setting: 1, 1, 2, save, 2, 3, restore, 2. Repeats and values equal to the state
// in force (restored ones included) are dropped.
Case SameValueCase(void (IGraphicsPort::*set)(float), const std::string& name) {
    // The member pointer is captured by value because the closure is stored in kCases and runs
    // long after this function has returned.
    return {[set](IGraphicsPort& p) {
                for (float v : {1.f, 1.f, 2.f}) (p.*set)(v);
                p.save();
                for (float v : {2.f, 3.f}) (p.*set)(v);
                p.restore();
                (p.*set)(2);
            },
            name + " (1.000000)\n" + name + " (2.000000)\nsave()\n" + name + " (3.000000)\nrestore()\n"};
}

// Built during static initialisation from kDefaultsLog, which must stay defined above it: within
// one source file such objects are constructed in order of definition.
const Case kCases[] = {
    {[](IGraphicsPort& p) {
         p.set_source_rgba(0.1f, 0.2f, 0.3f, 0.4f);
         p.set_source_rgba(0.1f, 0.2f, 0.3f, 0.4f);
         // From here one component changes at a time, since a colour may be dropped only when all
         // four equal the state in force.
         p.set_source_rgba(0, 0.2f, 0.3f, 0.4f);
         p.set_source_rgba(0, 0, 0.3f, 0.4f);
         p.set_source_rgba(0, 0, 0, 0.4f);
         p.set_source_rgba(0, 0, 0, 0);
         p.save();
         p.set_source_rgba(0, 0, 0, 0);
         p.set_source_rgba(0.1f, 0.2f, 0.3f, 0.4f);
         p.restore();
         // Dropped because restore brought the zeros back; a comparison with the last colour sent,
         // 0.1 to 0.4, would wrongly pass it on.
         p.set_source_rgba(0, 0, 0, 0);
     },
     "set_source_rgba (0.100000, 0.200000, 0.300000, 0.400000)\n"
     "set_source_rgba (0.000000, 0.200000, 0.300000, 0.400000)\n"
     "set_source_rgba (0.000000, 0.000000, 0.300000, 0.400000)\n"
     "set_source_rgba (0.000000, 0.000000, 0.000000, 0.400000)\n"
     "set_source_rgba (0.000000, 0.000000, 0.000000, 0.000000)\n"
     "save()\n"
     "set_source_rgba (0.100000, 0.200000, 0.300000, 0.400000)\n"
     "restore()\n"},
    SameValueCase(&IGraphicsPort::set_line_width, "set_line_width"),
    {[](IGraphicsPort& p) {
         for (const char* f : {"Helvetica", "Helvetica", "Courier"}) p.set_font_face(UTF8String(f));
         p.save();
         for (const char* f : {"Courier", "Times"}) p.set_font_face(UTF8String(f));
         p.restore();
         p.set_font_face(UTF8String("Courier"));
     },
     "set_font_face (\"Helvetica\")\nset_font_face (\"Courier\")\nsave()\nset_font_face (\"Times\")\nrestore()\n"},
    SameValueCase(&IGraphicsPort::set_font_size, "set_font_size"),
    SameValueCase(&IGraphicsPort::set_tracking, "set_tracking"),
    {[](IGraphicsPort& p) {
         // Passed on although the pattern is empty: the offset of an undefined state is NaN, which
         // equals nothing, not even 0.
         p.set_dashes({}, 0);
         p.set_dashes({}, 0);
         p.set_dashes({}, 1);
         // Pattern and offset are compared together, so a change in either one alone resends both.
         p.set_dashes({1, 2}, 1);
         p.set_dashes({}, 1);
         p.set_dashes({}, 2);
         p.set_dashes({}, 2);
         p.save();
         p.set_dashes({}, 2);
         p.set_dashes({}, 0);
         p.restore();
         p.set_dashes({}, 2);
     },
     "set_dashes ({}, 0.000000)\nset_dashes ({}, 1.000000)\nset_dashes ({1, 2}, 1.000000)\n"
     "set_dashes ({}, 1.000000)\nset_dashes ({}, 2.000000)\nsave()\nset_dashes ({}, 0.000000)\nrestore()\n"},
    {[](IGraphicsPort& p) {
         p.save();
         // The target gets the linear part only. The offset kept for later coordinates is (5, 6)
         // times the inverse of that part: with determinant -2 it is (-1, 2), and (-1, 2) through
         // the matrix gives (5, 6) again.
         p.transform(GraphicsMatrix(1, 2, 3, 4, 5, 6));
         p.transform(GraphicsMatrix());
         p.restore();
     },
     "save()\ntransform(1.000000, 2.000000, 3.000000, 4.000000, 0.000000, 0.000000)\nrestore()\n"},
    {[](IGraphicsPort& p) {
         p.set_defaults();
         // The two translations add up to (10, 30) and reach the target only as shifted
         // coordinates.
         p.transform(GraphicsMatrix(1, 0, 0, 1, 4, 9));
         p.transform(GraphicsMatrix(1, 0, 0, 1, 6, 21));
         auto path = [&] {
             p.move_to(0, 0);
             p.line_to(2, 3);
             // Stroking also clears the current point; otherwise the transforms that follow would
             // be reported as made with an active path.
             p.stroke();
         };
         path();
         p.save();
         // The translation in force becomes (4 + 10, 6 + 30) = (14, 36), and undoing the scale (2,
         // -3) gives the offset (7, -12) seen in the log.
         p.transform(GraphicsMatrix(2, 0, 0, -3, 4, 6));
         path();
         p.restore();
         path();
         // A quarter turn after the translation (10, 30): the point (0, 0) of the turned space
         // still lies at (10, 30), so the target, turned by the linear part alone, gets (30, -10).
         p.transform(GraphicsMatrix(0, 1, -1, 0, 0, 0));
         path();
     },
     kDefaultsLog +
     "move_to (10.000000, 30.000000)\nline_to (12.000000, 33.000000)\nstroke()\n"
     "save()\ntransform(2.000000, 0.000000, 0.000000, -3.000000, 0.000000, 0.000000)\n"
     "move_to (7.000000, -12.000000)\nline_to (9.000000, -9.000000)\nstroke()\nrestore()\n"
     "move_to (10.000000, 30.000000)\nline_to (12.000000, 33.000000)\nstroke()\n"
     "transform(0.000000, 1.000000, -1.000000, 0.000000, 0.000000, 0.000000)\n"
     "move_to (30.000000, -10.000000)\nline_to (32.000000, -7.000000)\nstroke()\n"},
    {[](IGraphicsPort& p) {
         p.set_line_width(0.1f);
         p.begin_transparency_group(0.1f);
         p.end_transparency_group();
         p.set_line_width(0.2f);
     },
     "set_line_width (0.100000)\nset_line_width (0.200000)\n"},
    {[](IGraphicsPort& p) {
         p.begin_transparency_group(0.2f);
         // Settings release held groups too, not just painting, so that they land inside the group
         // they were made in.
         p.set_line_width(1);
         p.end_transparency_group();
     },
     "begin_transparency_group (0.200000)\nset_line_width (1.000000)\nend_transparency_group()\n"},
    {[](IGraphicsPort& p) {
         p.begin_transparency_group(0.3f);
         p.begin_transparency_group(0.4f);
         p.set_line_width(1);
         p.begin_transparency_group(0.5f);
         p.begin_transparency_group(0.6f);
         p.set_line_width(2);
         p.begin_transparency_group(0.7f);
         p.begin_transparency_group(0.8f);
         // The first two ends cancel the pending 0.8 and 0.7; the other four close the groups the
         // target has received.
         for (int i = 0; i < 6; ++i) p.end_transparency_group();
     },
     "begin_transparency_group (0.300000)\nbegin_transparency_group (0.400000)\nset_line_width (1.000000)\n"
     "begin_transparency_group (0.500000)\nbegin_transparency_group (0.600000)\nset_line_width (2.000000)\n"
     "end_transparency_group()\nend_transparency_group()\nend_transparency_group()\nend_transparency_group()\n"},
    {[](IGraphicsPort& p) {
         p.set_defaults();
         p.move_to(10, 10);
         p.move_to(10, 10);
         // Replaces the held move, so (10, 10) never reaches the target.
         p.move_to(20, 20);
         p.line_to(30, 30);
         p.line_to(30, 30);
         p.move_to(30, 30);
         p.curve_to(40, 40, 50, 50, 60, 60);
         p.line_to(60, 60);
         // Dropped despite its distant controls, because it ends at the current point (60, 60).
         p.curve_to(40, 40, 50, 50, 60, 60);
         p.stroke();
         p.stroke();
         // A held move and a zero-length line pass nothing on, so the stroke after them is dropped
         // as well.
         p.move_to(60, 60);
         p.line_to(60, 60);
         p.stroke();
         p.show_text(60, 60, UTF8String("Hello"));
         p.move_to(60, 60);
         p.move_to(70, 70);
         p.stroke();
         p.show_text(60, 60, UTF8String());
         p.circle(5, 5, 0);
         p.stroke();
     },
     kDefaultsLog +
     "move_to (20.000000, 20.000000)\nline_to (30.000000, 30.000000)\n"
     "curve_to (40.000000, 40.000000, 50.000000, 50.000000, 60.000000, 60.000000)\nstroke()\n"
     "show_text (60.000000, 60.000000, \"Hello\")\n"},
};

void TestOptimizingGraphicsPort() {
    for (const Case& c : kCases) {
        StringLogGraphicsPort log;
        {
            // A new port for each case starts with every setting undefined. The inner scope
            // destroys it, end-of-use checks included, while the log it points to still exists.
            OptimizingGraphicsPort port(&log);
            c.draw(port);
        }
        // The first mismatch prints both logs and throws, so later cases do not run.
        if (log.GetLog().s != c.expected) {
            std::printf("Result:\n%s\n", log.GetLog().c_str());
            std::printf("Expected:\n%s\n", c.expected.c_str());
            Formatting::ThrowException("TestOpimizingGraphicsPort mismatch.  See stdout for details");
        }
    }
}

UnitTests::Register gTestOptimizingGraphicsPort("TestOptimizingGraphicsPort", TestOptimizingGraphicsPort);

}  // namespace
