/*
 * Runs art text as a small stack machine: numbers are pushed, and an operator pops its operands
 * from the end of the stack and issues calls on the graphics port. Parse draws tokens from
 * ReadToken, which takes bytes from NextByte, which refills a chunk buffer from the file. The read
 * position, stack and current token live in the object, so a parser serves for one pass: after a
 * complete Parse, a second call finds no bytes and ends with the missing bounding box error.
 */
#include "document/art/AIParser.h"

#include "document/units/Units.h"
#include "runtime/settings/SpecialSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr std::size_t kArtReadChunk = 65536;

// Turns whatever std::exception the open throws into one fixed message, so callers need not tell
// the causes apart.
std::shared_ptr<File::IFileAccess> OpenArtFile(const UTF8String& path) {
    try {
        return File::Open(path, File::kRead);
    } catch (const std::exception&) {
        throw std::runtime_error("AIParser cannot open file");
    }
}

}  // namespace

AIParser::AIParser(const UTF8String& path) : AIParser(OpenArtFile(path)) {}

// Reading starts at the file's current pointer, not at its beginning: a 100-byte file positioned
// at 40 leaves 60 bytes. A pointer at or past the end gives 0 instead of wrapping round in the
// unsigned subtraction.
AIParser::AIParser(std::shared_ptr<File::IFileAccess> file) : fFile(std::move(file)) {
    if (!fFile) throw std::runtime_error("AIParser cannot open file");
    const std::uint64_t size = fFile->GetSize();
    const std::uint64_t position = fFile->GetPointer();
    fRemaining = size > position ? size - position : 0;
}

int AIParser::NextByte() {
    if (fBufferPos == fBuffer.size()) {
        if (fRemaining == 0) return -1;
        // With 100000 bytes left, the first refill takes 65536 and the next 34464. The minimum is
        // taken in 64 bits, before the narrowing to size_t.
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(fRemaining, kArtReadChunk));
        fBuffer.resize(count);
        fFile->Read(fBuffer.data(), count);
        fRemaining -= count;
        fBufferPos = 0;
    }
    // The unsigned cast keeps byte 0xFF as 255; as a signed char it could come out as -1 and be
    // mistaken for the end.
    return static_cast<unsigned char>(fBuffer[fBufferPos++]);
}

// The whitespace byte after a token is consumed with it, and a token cut short by the end of the
// file still counts. On true the token holds at least one byte, which Parse relies on when it
// looks at the first one.
bool AIParser::ReadToken() {
    fToken.clear();
    int byte = NextByte();
    while (byte >= 0 && IsWhitespace(byte)) byte = NextByte();
    if (byte < 0) return false;
    while (byte >= 0 && !IsWhitespace(byte)) {
        fToken.push_back(static_cast<char>(byte));
        byte = NextByte();
    }
    return true;
}

double AIParser::Pop() {
    if (fStack.empty()) throw std::runtime_error("AIParser stack underflow");
    const double value = fStack.back();
    fStack.pop_back();
    return value;
}

Vector2 AIParser::Transform(double x, double y) const { return GraphicsMatrix::Transform(Vector2(x, y), fMatrix); }

void AIParser::Parse(Rect2& bounds, const std::shared_ptr<IGraphicsPort>& port) {
    port->set_line_width(1.0f);
    port->set_source_rgba(0, 0, 0, 1);
    bool haveBounds = false;
    while (ReadToken()) {
        const unsigned char first = static_cast<unsigned char>(fToken[0]);
        if (first == '-' || first == '.' || (first >= '0' && first <= '9')) {
            double value = 0.0;
            std::sscanf(fToken.c_str(), "%lf", &value);
            fStack.push_back(value);
        } else if (fToken == "m") {
            // Operands come off in reverse, so "10 20 m" pops y = 20 and then x = 10. The order of
            // these declarators matters.
            const double y = Pop(), x = Pop();
            const Vector2 p = Transform(x, y);
            port->move_to(p.x, p.y);
        } else if (fToken == "l") {
            const double y = Pop(), x = Pop();
            const Vector2 p = Transform(x, y);
            port->line_to(p.x, p.y);
        } else if (fToken == "c") {
            const double y3 = Pop(), x3 = Pop(), y2 = Pop(), x2 = Pop(), y1 = Pop(), x1 = Pop();
            const Vector2 p1 = Transform(x1, y1), p2 = Transform(x2, y2), p3 = Transform(x3, y3);
            port->curve_to(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
        } else if (fToken == "S" || fToken == "s") {
            port->stroke();
        } else if (fToken == "w") {
            port->set_line_width(static_cast<float>(Pop()));
        } else if (fToken == "K") {
            // "0.2 0 0 0.5 K" gives red 1 - 0.7 = 0.3 and green and blue 0.5. The min keeps an ink
            // sum above 1 from producing a negative component.
            const double k = Pop(), y = Pop(), m = Pop(), c = Pop();
            port->set_source_rgba(static_cast<float>(1 - std::min(1.0, c + k)), static_cast<float>(1 - std::min(1.0, m + k)),
                                  static_cast<float>(1 - std::min(1.0, y + k)), 1.0f);
        } else if (fToken == "%%TileBox:") {
            const double ury = Pop(), urx = Pop(), lly = Pop(), llx = Pop();
            const Vector2 p = Transform(llx, lly), q = Transform(urx, ury);
            // "0 0 200 100 %%TileBox:" gives the corners (0, 100) and (200, 0), so y1 is below y0
            // and the sizes need fabs.
            const Rect2 box(p.x, q.y, q.x, p.y);
            if (!std::isfinite(box.x0) || !std::isfinite(box.y0) || !std::isfinite(box.x1) || !std::isfinite(box.y1))
                throw std::runtime_error("AIParser bounding box is not finite");
            const double width = std::fabs(box.x1 - box.x0), height = std::fabs(box.y1 - box.y0);
            const double limit = SpecialSettings::DocumentMaxLinearPoints();
            // Not finite differences of finite corners (1e308 - -1e308) fail the comparison too.
            if (!(width <= limit) || !(height <= limit))
                throw std::runtime_error("AIParser bounding box " + Formatting::UnitValue(width).s + " x " +
                                         Formatting::UnitValue(height).s +
                                         " points is larger than the largest document side of " +
                                         Formatting::UnitValue(limit).s + " points");
            // Assigned only after the checks, so a refused box leaves the caller's previous value
            // in place.
            bounds = box;
            haveBounds = true;
        }
    }
    if (!haveBounds) throw std::runtime_error("AIParser did not find bounding box just before %%TileBox:");
}
