#pragma once
// Ports that turn every call into one line of text, so that tests can compare what reached a port
// with what was expected. Numbers are printed with "%f" (six decimals), texts as their bytes
// without escaping: "move_to (1.000000, 2.000000)", "stroke()", "transform(a, b, c, d, tx, ty)",
// "show_text (x, y, \"text\")", "set_dashes ({1, 2.5}, 0.000000)".

#include "graphics/port/ForwardingGraphicsPort.h"

#include <cstddef>
#include <functional>
#include <iterator>
#include <vector>

class LoggingGraphicsPort : public ForwardingGraphicsPort<LoggingGraphicsPort> {
public:
    using LineCallback = std::function<void(const UTF8String&)>;

    // Every operation hands its line to `callback`; an empty callback makes each operation throw
    // std::bad_function_call without logging.
    explicit LoggingGraphicsPort(LineCallback callback) : fCallback(std::move(callback)) {}

    // The elements as `formatter` writes them, with `separator` between consecutive ones; an
    // empty list gives the empty text (header 0).
    static UTF8String FormatDashes(const std::vector<float>& dashes,
                                   const std::function<UTF8String(double)>& formatter,
                                   const UTF8String& separator);

protected:
    void Line(const UTF8String& line) { fCallback(line); }

private:
    friend class ForwardingGraphicsPort<LoggingGraphicsPort>;

    // How each operation's line begins, by operation.
    static constexpr const char* kLineStarts[] = {
        "set_source_rgba (", "set_line_width (", "move_to (", "line_to (", "curve_to (", "stroke(", "transform(",
        "save(", "restore(", "begin_transparency_group (", "end_transparency_group(", "show_text (",
        "set_font_face (", "set_font_size (", "set_tracking (", "set_dashes (", "fill(",
    };
    static_assert(std::size(kLineStarts) == kGraphicsOperationCount);

    // The line: its start, the arguments in order separated by ", ", and ")".
    template <GraphicsOperation op, class... Arguments>
    void Forward(const Arguments&... arguments) {
        UTF8String line(kLineStarts[static_cast<std::size_t>(op)]);
        [[maybe_unused]] const char* separator = "";
        ((line.s += separator, Append(line, arguments), separator = ", "), ...);
        line.s += ')';
        Line(line);
    }

    // An argument as the line shows it: a number with "%f", a text in double quotes, the dashes
    // in braces, a matrix as its six numbers.
    static void Append(UTF8String& line, double value);
    static void Append(UTF8String& line, const UTF8String& text);
    static void Append(UTF8String& line, const std::vector<float>& dashes);
    static void Append(UTF8String& line, const GraphicsMatrix& matrix);

    LineCallback fCallback;
};

// Collects the lines, each followed by "\n", in one text.
class StringLogGraphicsPort : public LoggingGraphicsPort {
public:
    StringLogGraphicsPort();
    // Its callback points at this object's own log.
    StringLogGraphicsPort(const StringLogGraphicsPort&) = delete;
    StringLogGraphicsPort& operator=(const StringLogGraphicsPort&) = delete;
    const UTF8String& GetLog() const { return fLog; }
    void ClearLog() { fLog = UTF8String(); }

private:
    UTF8String fLog;
};

// Prints each line to standard output.
class ConsoleGraphicsPort : public LoggingGraphicsPort {
public:
    ConsoleGraphicsPort();
};
