#pragma once
// Typeset labels: the toponyms of the map's active typesetting databases drawn as vector text over
// the rest of the computed layer. Each toponym stands at its projected position in layer
// coordinates (points, y up); its symbol is drawn centred there (a single backslash is a filled
// dot in the "Coverage/City" line style) and its name beside it as its placement digit says,
// laid out like a numeric keypad read with y up: 1-3 a line above the point, 4-6 beside it, 7-9 a
// line below; 1, 4, 7 to the left, 2, 5, 8 centred, 3, 6, 9 to the right; 0 and any other digit
// start at the point.

#include "graphics/cairo/TextMeasurer.h"
#include "map/settings/MapDescriptor.h"
#include "mapdata/typeset/TypesetDatabase.h"
#include "numerics/geometry/Vector2.h"

class IGraphicsPort;

namespace Render {

// The label colour of a stylesheet, RGB 0..1: its colour numbers q1..q4 (percentages) read as
// cyan q1, yellow q2, magenta q3, black q4, each times 655.35 truncated to 16 bits, through the
// fixed CMYK-to-RGB formula.
struct LabelColour {
    float red, green, blue;
};
LabelColour LabelColourOf(const Typeset::Style& style);

// The style a toponym gets when its database defines no stylesheet of its ID: Helvetica, 10
// points, black, no tracking.
const Typeset::Style& DefaultLabelStyle();

// Sets the font's face, size and tracking from the stylesheet and measures the text with them
// (width and x advance include the tracking once per character).
void MeasureLabel(FontSpec& font, const Typeset::Style& style, const UTF8String& text, TextExtents& extents);

// Draws one text at `anchor` (layer points): face, size and colour from the stylesheet; centred
// on the point with the given extents (a symbol), or placed by `placement` beside a symbol of
// extents `symbol`. The baseline lies half the text's ascent below the anchor's y, moved a text
// height up for placements 1-3 and down for 7-9. With tracking, each character is shown on its
// own, the next one a measured x advance further (the tracking counted once). `anchor.x` ends
// where the text was started.
void DrawLabel(IGraphicsPort& port, FontSpec& font, const Typeset::Style& style, Vector2& anchor, int placement,
               bool centred, const TextExtents& symbol, const UTF8String& text);

// Draws every active, findable typesetting database of the map, each in a transparency group of
// opacity 1, with the user-boundary range test on (toponyms outside the boundary are left out).
// Missing files and files of another format are skipped; Typeset::Error and the text measurer's
// errors pass to the caller, the range test restored.
void DrawTypesetLabels(const MapPageItemChurnDescriptor::Class& map, IGraphicsPort& port);

}  // namespace Render
