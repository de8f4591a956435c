#pragma once
// Reads the drawing of an art file (the PostScript subset that the previous generation's art
// exports use) into a graphics port, and its bounding box. Understood: numbers, and the tokens
//   x y m          move_to          x y l      line_to
//   x1 y1 x2 y2 x3 y3 c  curve_to   S, s       stroke (s does not close the path first)
//   w K            line width; CMYK stroke colour as (1 - min(1, c + k), ..., 1)
//   llx lly urx ury %%TileBox:      the bounding box (the four numbers last pushed)
// A token starting with "-", "." or a digit is a number ("%lf" of its longest leading number,
// 0 when none scans); every other token is skipped, numbers among them staying on the stack.
// Tokens are separated by tab, line feed, carriage return and space only.
//
// Bounds: with P = (llx, lly) and Q = (urx, ury) (mapped by the parser's matrix, the identity),
// first corner (P.x, Q.y), second (Q.x, P.y): the art's upper-left corner first, as an anchored
// display list maps a y-up drawing onto an image right side up. A later %%TileBox: replaces an
// earlier one.
//
// Sizes from the file are capped: a bounding box whose corners are not finite, or whose width or
// height exceeds the largest document side (the special setting "document/max_linear_points",
// default 27648 points), is refused when the %%TileBox: is read, so that nothing is made of it.
//
// Errors, all std::runtime_error: "AIParser cannot open file"; "AIParser stack underflow" (an
// operator short of numbers); "AIParser did not find bounding box just before %%TileBox:" (the
// file ends without one, after everything has been drawn); "AIParser bounding box is not
// finite" and "AIParser bounding box ^1 x ^2 points is larger than the largest document side of
// ^3 points". What was drawn before an error stays in the port.

#include "graphics/port/IGraphicsPort.h"

#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/Rect2.h"
#include "runtime/encoding/UTFString.h"
#include "runtime/files/FileAccess.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AIParser {
public:
    // Opens the file for reading.
    explicit AIParser(const UTF8String& path);
    // Reads an open file (tests and fuzzing read from memory).
    explicit AIParser(std::shared_ptr<File::IFileAccess> file);
    AIParser(const AIParser&) = delete;
    AIParser& operator=(const AIParser&) = delete;

    // Reads the file to its end, drawing into `port` (line width 1 and black first), and sets
    // `bounds`. Errors as above.
    void Parse(Rect2& bounds, const std::shared_ptr<IGraphicsPort>& port);

    // Tab, line feed, carriage return and space.
    static bool IsWhitespace(int byte) noexcept { return byte == 9 || byte == 10 || byte == 13 || byte == 32; }

private:
    // The next token into fToken; false when the file ends before one.
    bool ReadToken();
    // The next byte, or -1 at the end of the file.
    int NextByte();
    // The top number; "AIParser stack underflow" when there is none.
    double Pop();
    Vector2 Transform(double x, double y) const;

    std::shared_ptr<File::IFileAccess> fFile;
    std::uint64_t fRemaining = 0;
    std::vector<char> fBuffer;
    std::size_t fBufferPos = 0;
    std::vector<double> fStack;
    std::string fToken;
    GraphicsMatrix fMatrix;
};
