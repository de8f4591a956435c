/*
 * Turns each kind of argument into text and supplies two places for finished lines to go: a string
 * held by the port, and standard output.
 */
#include "graphics/logging/LoggingGraphicsPort.h"

#include "runtime/formatting/Formatting.h"

#include <cstdio>

UTF8String LoggingGraphicsPort::FormatDashes(const std::vector<float>& dashes,
                                             const std::function<UTF8String(double)>& formatter,
                                             const UTF8String& separator) {
    return Formatting::List(dashes.begin(), dashes.end(), [&](float v) { return formatter(v); }, separator);
}

void LoggingGraphicsPort::Append(UTF8String& line, double value) { line.s += Formatting::Printf("%f", value).s; }

void LoggingGraphicsPort::Append(UTF8String& line, const UTF8String& text) {
    // Through "%.*s", as the C library prints it: a NUL inside the text ends it there.
    line.s += Formatting::Printf("\"%.*s\"", static_cast<int>(text.s.size()), text.s.data()).s;
}

// Not "%f" as for single numbers: a dash of 2.5 shows as 2.5, not 2.500000.
void LoggingGraphicsPort::Append(UTF8String& line, const std::vector<float>& dashes) {
    line.s += '{';
    line.s += FormatDashes(dashes, [](double v) { return Formatting::Double(v, 4); }, UTF8String(", ")).s;
    line.s += '}';
}

void LoggingGraphicsPort::Append(UTF8String& line, const GraphicsMatrix& m) {
    line.s += Formatting::Printf("%f, %f, %f, %f, %f, %f", m[0].x, m[0].y, m[1].x, m[1].y, m[2].x, m[2].y).s;
}

// The base is built before fLog, so the callback may only capture `this` at this point; it first
// touches the log when an operation runs, after construction.
StringLogGraphicsPort::StringLogGraphicsPort()
    : LoggingGraphicsPort([this](const UTF8String& line) {
          fLog.s += line.s;
          fLog.s += '\n';
      }) {}

ConsoleGraphicsPort::ConsoleGraphicsPort()
    : LoggingGraphicsPort([](const UTF8String& line) { std::printf("%s\n", line.c_str()); }) {}
