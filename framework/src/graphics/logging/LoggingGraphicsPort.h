#pragma once
// Ports that turn every call into one line of text, so that tests can compare what reached a port
// with what was expected. Numbers are printed with "%f" (six decimals), texts as their bytes
// without escaping: "move_to (1.000000, 2.000000)", "stroke()", "transform(a, b, c, d, tx, ty)",
// "show_text (x, y, \"text\")", "set_dashes ({1, 2.5}, 0.000000)".

#include "graphics/port/IGraphicsPort.h"

#include <functional>

class LoggingGraphicsPort : public IGraphicsPort {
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

    void set_source_rgba(float red, float green, float blue, float alpha) override;
    void set_line_width(float width) override;
    void move_to(double x, double y) override;
    void line_to(double x, double y) override;
    void curve_to(double x1, double y1, double x2, double y2, double x3, double y3) override;
    void stroke() override;
    void transform(const GraphicsMatrix& matrix) override;
    void save() override;
    void restore() override;
    void begin_transparency_group(float alpha) override;
    void end_transparency_group() override;
    void show_text(double x, double y, const UTF8String& text) override;
    void set_font_face(const UTF8String& face) override;
    void set_font_size(float size) override;
    void set_tracking(float tracking) override;
    void set_dashes(const std::vector<float>& dashes_points, float offset_points) override;
    void fill() override;

protected:
    void Line(const UTF8String& line) { fCallback(line); }

private:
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
