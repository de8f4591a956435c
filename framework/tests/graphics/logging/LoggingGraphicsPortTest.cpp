/*
 * Pins the text that the logging ports make of drawing calls. The port formats each operation as
 * one line and hands it to a callback; the string port collects the lines with a newline after
 * each, and the console port prints them. Other tests compare such lines literally, so a change of
 * format here breaks them as well.
 */
#include "graphics/logging/LoggingGraphicsPort.h"
#include "runtime/formatting/Formatting.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace {

TEST(LoggingGraphicsPort, EachOperationIsOneLine) {
    struct Case { std::function<void(IGraphicsPort&)> call; const char* line; };
    // Plain numbers have six decimals, so 1e-7 shows as 0.000000. Dash elements are rounded to
    // four decimals and drop trailing zeros: 0.12345 becomes 0.1235 and 3 stays 3. Quotes and
    // newlines inside text are not escaped, so one operation can spread over two physical lines.
    const Case cases[] = {
        {[](IGraphicsPort& p) { p.set_source_rgba(0.5f, 0.25f, 0.125f, 1); }, "set_source_rgba (0.500000, 0.250000, 0.125000, 1.000000)"},
        {[](IGraphicsPort& p) { p.set_line_width(0.1f); }, "set_line_width (0.100000)"},
        {[](IGraphicsPort& p) { p.move_to(1, -2.5); }, "move_to (1.000000, -2.500000)"},
        {[](IGraphicsPort& p) { p.line_to(1e6, 1e-7); }, "line_to (1000000.000000, 0.000000)"},
        {[](IGraphicsPort& p) { p.curve_to(1, 2, 3, 4, 5, 6); }, "curve_to (1.000000, 2.000000, 3.000000, 4.000000, 5.000000, 6.000000)"},
        {[](IGraphicsPort& p) { p.stroke(); }, "stroke()"},
        {[](IGraphicsPort& p) { p.transform(GraphicsMatrix(1, 2, 3, 4, 5, 6)); }, "transform(1.000000, 2.000000, 3.000000, 4.000000, 5.000000, 6.000000)"},
        {[](IGraphicsPort& p) { p.save(); }, "save()"},
        {[](IGraphicsPort& p) { p.restore(); }, "restore()"},
        {[](IGraphicsPort& p) { p.begin_transparency_group(0.75f); }, "begin_transparency_group (0.750000)"},
        {[](IGraphicsPort& p) { p.end_transparency_group(); }, "end_transparency_group()"},
        {[](IGraphicsPort& p) { p.show_text(7, 8, UTF8String("a \"quoted\"\nline")); }, "show_text (7.000000, 8.000000, \"a \"quoted\"\nline\")"},
        {[](IGraphicsPort& p) { p.set_font_face(UTF8String("Times-Bold")); }, "set_font_face (\"Times-Bold\")"},
        {[](IGraphicsPort& p) { p.set_font_size(12); }, "set_font_size (12.000000)"},
        {[](IGraphicsPort& p) { p.set_tracking(-0.5f); }, "set_tracking (-0.500000)"},
        {[](IGraphicsPort& p) { p.set_dashes({1, 2.5f}, 0); }, "set_dashes ({1, 2.5}, 0.000000)"},
        {[](IGraphicsPort& p) { p.set_dashes({}, 0); }, "set_dashes ({}, 0.000000)"},
        {[](IGraphicsPort& p) { p.set_dashes({0.12345f, 3}, 1.5f); }, "set_dashes ({0.1235, 3}, 1.500000)"},
        {[](IGraphicsPort& p) { p.fill(); }, "fill()"},
        {[](IGraphicsPort& p) { p.move_to(std::numeric_limits<double>::quiet_NaN(), 0); }, "move_to (nan, 0.000000)"},
    };
    for (const Case& c : cases) {
        StringLogGraphicsPort log;
        c.call(log);
        // The newline is added by the string port; a callback gets the line without it.
        EXPECT_EQ(log.GetLog().s, std::string(c.line) + "\n");
    }
}

TEST(LoggingGraphicsPort, TheCallbackGetsEachLineOnce) {
    std::vector<std::string> lines;
    LoggingGraphicsPort port([&](const UTF8String& line) { lines.push_back(line.s); });
    // Leaves no line of its own, only those of the five operations it is made of, in this order.
    port.set_defaults();
    EXPECT_EQ(lines, (std::vector<std::string>{"set_source_rgba (0.000000, 0.000000, 0.000000, 1.000000)",
                                               "set_line_width (1.000000)", "set_font_face (\"Helvetica\")",
                                               "set_font_size (10.000000)", "set_dashes ({}, 0.000000)"}));
}

TEST(LoggingGraphicsPort, AnEmptyCallbackThrowsOnEveryOperation) {
    // An empty std::function is accepted at construction and throws only when it is called, so the
    // mistake surfaces at the first drawing operation.
    LoggingGraphicsPort port{LoggingGraphicsPort::LineCallback()};
    EXPECT_THROW(port.stroke(), std::bad_function_call);
    EXPECT_THROW(port.move_to(1, 2), std::bad_function_call);
}

TEST(StringLogGraphicsPort, SameCallsSameLogAndClearingEmptiesIt) {
    StringLogGraphicsPort a, b;
    for (IGraphicsPort* p : {static_cast<IGraphicsPort*>(&a), static_cast<IGraphicsPort*>(&b)}) p->circle(1, 2, 3);
    EXPECT_EQ(a.GetLog(), b.GetLog());
    // Clearing empties the text but leaves the port usable: the next call starts a new log.
    a.ClearLog();
    EXPECT_EQ(a.GetLog(), UTF8String());
    a.stroke();
    EXPECT_EQ(a.GetLog().s, "stroke()\n");
}

TEST(LoggingGraphicsPort, FormatDashesSeparatesElementsOnly) {
    // The caller supplies the number format, here at most two decimals, so 0.126 comes out as
    // 0.13. The separator goes between elements, which leaves none after a single one and nothing
    // at all for an empty list.
    const auto two = [](double v) { return Formatting::Double(v, 2); };
    EXPECT_EQ(LoggingGraphicsPort::FormatDashes({}, two, UTF8String("; ")), UTF8String());
    EXPECT_EQ(LoggingGraphicsPort::FormatDashes({1.5f}, two, UTF8String("; ")), UTF8String("1.5"));
    EXPECT_EQ(LoggingGraphicsPort::FormatDashes({1.5f, 0.126f, 3}, two, UTF8String("; ")), UTF8String("1.5; 0.13; 3"));
}

TEST(ConsoleGraphicsPort, PrintsEachLine) {
    testing::internal::CaptureStdout();
    ConsoleGraphicsPort port;
    port.line_to(1, 2);
    port.fill();
    // Pushes out what stdio still buffers, so that the capture has both lines before it is read.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "line_to (1.000000, 2.000000)\nfill()\n");
}

}  // namespace
