#pragma once
// Measuring text for layout, from any thread: one shared cairo context (on a 1 x 1 image
// surface) behind a process-wide lock, with the last face and size kept selected, so measuring
// many texts in one font costs one extents query each. Measurements are unhinted, as drawing is.

#include "runtime/encoding/UTFString.h"

// A font to measure with: a PostScript name, a size in points and an extra advance after every
// character (tracking), in points.
struct FontSpec {
    UTF8String face{"Helvetica"};
    float size = 10;
    float tracking = 0;

    void SetSize(float value) { size = value; }
    void SetTracking(float value) { tracking = value; }
};

// Extents of a text in points, y up: fYBearing is the height of the ink's top above the
// baseline. Width and x advance include the tracking of every character, the last one too.
struct TextExtents {
    double fXBearing = 0;
    double fYBearing = 0;
    double fWidth = 0;
    double fHeight = 0;
    double fXAdvance = 0;
    double fYAdvance = 0;
};

namespace TextMeasurer {

// The extents of `text` (UTF-8) in `font`; the empty text measures all zero. Sizes above 1,024
// points are measured at 1,024 and scaled in proportion (within 1e-3 relative of the outlines). Formatting::Exception
// "Cannot create TextMeasurer cairo image surface" / "... cairo context" when cairo cannot make
// them, "Cairo error ^1: ^2" for a cairo error (the shared context is then made anew next time).
void Measure(const FontSpec& font, const UTF8String& text, TextExtents& extents);

}  // namespace TextMeasurer
